#include "ui/pages/mixer/MixerPage.h"

#include "ui/options/PluginsPageSettings.h"
#include "ui/window/SidebarContainer.h"
#include "ui/window/UIEditor.h"
#include "foundation/settings/Dictionary.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/PluginFileScan.h"

ui::PageMaker mixerpage::makeMaker(UIEditor& window, mixer::Selection& selection)
{
    ui::PageMaker maker;
    maker.make = [&window, &selection]() -> std::unique_ptr<juce::Component>
    {
        const auto& core = window.getServices();
        MixerFrame::Services services{
            window.getActionHandler(),
            window.getShortcuts(),
            core.layout.getGroup("mixer"),
            window.getSidebarContainer().getController(),
            window.getPropertiesSources(),
            window.getSheets(),
            window.getMixer(),
            selection,
            window.getMixerSettings(),
            window.getPatch(),
            window.getControllerMappings(),
            window.getClipboard(),
            window.getPerFrame(),
            window.getDpiUnawarePlugins(),
            window.getAudioPool(),
            [&window] { window.markModified(); },
            [&window]
            {
                if (window.getServices().openOptions)
                    window.getServices().openOptions(window, 3);
            },
            {},
            nullptr,
            &window.getLocalMappings(),
            [&window]
            {
                if (window.getServices().openOptions)
                    window.getServices().openOptions(window, 2);
            },
            [&window](juce::AudioPluginFormat& format, const juce::String& path,
                      std::function<void()> finished)
            {
                auto* scanner = window.getServices().pluginScanner;
                if (scanner == nullptr)
                    return false;
                const bool separate =
                    ui::PluginsPageSettings::read(window.getSettings(), {}).useSeparateProcess;
                return pluginfilescan::start(*scanner, format, path, separate, &window.getFileSystem(),
                                             window.getInstanceLog(), std::move(finished));
            }};
        return std::make_unique<MixerFrame>(services);
    };
    maker.chosen = [](juce::Component& page)
    {
        if (auto* frame = dynamic_cast<MixerFrame*>(&page))
            frame->showProperties();
    };
    maker.handedOut = [](juce::Component& page)
    {
        if (auto* frame = dynamic_cast<MixerFrame*>(&page))
            frame->resetMeters();
    };
    return maker;
}
