/*
 * Builds one radio button per present tab and keeps a single live page, replaced on each tab
 * choice. Selection runs from radioButtonSelected() through createOptionsPage() to makePage(),
 * which may return null and leave the right side empty. Pages work on objects reached through the
 * editor and the services, so the destructor releases the page before those members go. With a
 * live editor the destructor also applies a changed scale; if the editor is deleted first,
 * componentBeingDeleted() drops the page early and ends the modal state.
 */
#include "ui/options/OptionsDialog.h"

#include "core/WrapperType.h"
#include "foundation/resources/FontHolder.h"
#include "hosting/mixer/AudioEnabled.h"
#include "ui/options/AppearanceDialog.h"
#include "ui/options/AudioDeviceSelectorComponent.h"
#include "ui/options/AudioPoolAppSettingsDialog.h"
#include "ui/options/KeyBindingsDialog.h"
#include "ui/options/PluginsOptionsDialog.h"
#include "ui/sheets/pools/SyncDialog.h"
#include "widgets/lookandfeel/ShowModalDialog.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

namespace ui
{
namespace
{
constexpr int tabRadioGroup = 23;
constexpr int firstTab = devicesTab;
constexpr int lastTab = keyBindingsTab;

// Decides which buttons exist, and so which tabs the constructor can select. Devices and
// Synchronisation need the standalone program, audio export needs audio enabled, and an unknown
// index counts as absent.
bool isTabPresent(int index, bool standalone)
{
    switch (index)
    {
    case devicesTab:
    case synchronisationTab:
        return standalone;
    case audioExportTab:
        return mixer::isAudioEnabled();
    case pluginsTab:
    case appearanceTab:
    case keyBindingsTab:
        return true;
    default:
        return false;
    }
}
} // namespace

class OptionsDialog::Container : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(Theme::getInstance()->getColour(2).withMultipliedSaturation(0.85f));
    }
};

// The tab index serves as the button id, so radioButtonSelected() can pass the id straight on as a
// tab.
class OptionsDialog::TabButton : public mivo::RadioButton
{
public:
    TabButton(int index, juce::String labelText)
        : mivo::RadioButton(tabRadioGroup, index), label(std::move(labelText)),
          font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(1)))
    {
        setWantsKeyboardFocus(true);
    }

    void paint(juce::Graphics& g) override
    {
        juce::Colour text = getStyleColour(7);
        if (isSelected())
            text = getStyleColour(5);
        else if (getVisualState() == over || getVisualState() == pressed)
            text = getStyleColour(8);

        g.setColour(text);
        g.setFont(font);
        g.drawText(label,
                   juce::Rectangle<int>(0, 4, juce::jmax(getWidth(), 0), juce::jmax(getHeight() - 8, 0)),
                   juce::Justification::centredRight, false);

        // Focus takes precedence over selection for the bar's colour, and a tab with neither
        // returns before the bar is drawn. At a height of 28 the bar is 20 pixels tall.
        if (shouldDrawFocus())
            g.setColour(getStyleColour(3));
        else if (isSelected())
            g.setColour(getStyleColour(4));
        else
            return;
        g.fillRect(juce::Rectangle<float>(0.0f, 4.0f, 3.0f, (float)getHeight() - 8.0f));
    }

private:
    juce::String label;
    juce::Font font;
};

juce::String OptionsDialog::tabLabel(int index)
{
    // Indexed by OptionsTab, so the order must follow the enum and a new tab needs an entry here;
    // the range check below keeps other indices off the array.
    static const char* const labels[] = {"Devices",      "Synchronisation", "Plug-ins",
                                         "Audio Export", "Appearance",      "Key Bindings"};
    return index >= firstTab && index <= lastTab ? juce::String(labels[index]) : juce::String();
}

OptionsDialog::OptionsDialog(std::unique_ptr<OptionsEditor> editorToUse, const OptionsServices& servicesToUse,
                             int tab, bool standalone)
    : editor(std::move(editorToUse)), services(servicesToUse), container(std::make_unique<Container>()),
      pendingUiScale(editor->getUiScale())
{
    for (int index = firstTab; index <= lastTab; ++index)
        if (isTabPresent(index, standalone))
            tabs.emplace(index, std::make_unique<TabButton>(index, tabLabel(index)));

    // The map is ordered by index, so begin() is the lowest present tab: asking for Devices
    // without the standalone tabs selects Plug-ins (2).
    const int chosen = tabs.count(tab) != 0 ? tab : (tabs.empty() ? -1 : tabs.begin()->first);
    if (chosen >= 0)
        tabs.at(chosen)->setSelected(false);

    // Called directly because no listener is attached yet when the tab is selected above;
    // attaching them later keeps the first page from being built twice.
    createOptionsPage(chosen);

    for (auto& [index, button] : tabs)
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    addAndMakeVisible(*container);

    // The editor may go while the window is open (a host closing the plug-in's window): the pages hold
    // services of the editor, so they must go with it.
    editor->getComponent().addComponentListener(this);

    // Comes last because the size change calls resized(), which lays out the tabs, the container
    // and the page.
    setSize(width, height);
}

OptionsDialog::~OptionsDialog()
{
    // With the editor gone, its component must not be touched and there is nothing left to scale.
    if (editor->isAlive())
    {
        editor->getComponent().removeComponentListener(this);
        // An unordered comparison (a NaN) counts as a change.
        if (!(pendingUiScale == editor->getUiScale()))
            editor->setUiScaleAndResize(pendingUiScale);
    }

    for (auto& [index, button] : tabs)
        button->removeListener(this);
    page.reset();
    container.reset();
    tabs.clear();
}

mivo::RadioButton* OptionsDialog::getTab(int index) const
{
    auto found = tabs.find(index);
    return found != tabs.end() ? found->second.get() : nullptr;
}

std::unique_ptr<juce::Component> OptionsDialog::makePage(int tab)
{
    if (!editor->isAlive())
        return nullptr;
    auto* e = editor.get();

    switch (tab)
    {
    case devicesTab:
        if (services.deviceManager == nullptr)
            return nullptr;
        return std::make_unique<ryn::AudioDeviceSelectorComponent>(
            *services.deviceManager, 0, services.numInputChannels, 0, services.numOutputChannels, true, false,
            true, false);
    case synchronisationTab:
        if (services.syncSources == nullptr)
            return nullptr;
        return midi::createSyncDialog(*services.syncSources);
    case pluginsTab:
        return std::unique_ptr<juce::Component>(
            createPluginsOptionsDialog(services.formatManager, services.knownPlugins, e->getSettings(),
                                       services.scanner, e->getPerFrame(), e->getFileSystem(),
                                       e->getInstanceLog(), e->getShortcuts(), services.processing));
    case audioExportTab:
        return std::make_unique<AudioPoolAppSettingsDialog>(services.recording);
    case appearanceTab:
        return std::make_unique<AppearanceDialog>(*e, pendingUiScale);
    case keyBindingsTab:
        return std::make_unique<KeyBindingsDialog>(e->getShortcuts());
    default:
        return nullptr;
    }
}

void OptionsDialog::createOptionsPage(int tab)
{
    // The new page first, then the old one goes: a page may write its settings when deleted, and the
    // new one has read them already, as the user saw them.
    auto next = makePage(tab);
    page.reset();
    page = std::move(next);
    // Recorded even when makePage() gave null, so getSelectedTab() can name a tab that has no
    // page.
    selectedTab = tab;
    if (page != nullptr)
        container->addAndMakeVisible(*page);
}

void OptionsDialog::radioButtonSelected(mivo::RadioButton*, int, int buttonId)
{
    createOptionsPage(buttonId);
    // The new page has no bounds until this layout runs, and it can take the keyboard focus only
    // while the dialog is on screen.
    resized();
    if (page != nullptr && isShowing())
        page->grabKeyboardFocus();
}

void OptionsDialog::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    // The editor's members are gone already: the plug-in page must not leave its frame ticks.
    if (auto* plugins = dynamic_cast<PluginsOptionsDialog*>(page.get()))
        plugins->forgetFrameTicks();
    // Released here because the dialog itself may be deleted only later, after the modal state has
    // ended.
    page.reset();

    // A dialog shown without a window is its own top level and is left alone. Passing false also
    // accepts a window that has another modal component in front of it.
    if (auto* window = getTopLevelComponent();
        window != nullptr && window != this && window->isCurrentlyModal(false))
        window->exitModalState(0);
}

void OptionsDialog::resized()
{
    int k = 0;
    // The counter follows the present tabs, not their indices, so absent ones leave no gap: the
    // first three sit at y 4, 32 and 60.
    for (auto& [index, button] : tabs)
        button->setBounds(0, 4 + tabHeight * k++, tabWidth, tabHeight);

    container->setBounds(pageX, 0, getWidth() - pageX, getHeight());
    if (page != nullptr)
        page->setBounds(container->getLocalBounds());
}

void openOptionsDialog(std::unique_ptr<OptionsEditor> editor, const OptionsServices& services, int tab)
{
    // Owner and scale are read before the editor is moved into the dialog, after which this
    // pointer is null.
    auto& owner = editor->getComponent();
    const double scale = editor->getUiScale();
    auto* dialog = new OptionsDialog(std::move(editor), services, tab, isStandaloneWrapper());
    showModalDialog("Options", dialog, &owner, scale, nullptr, true, false, false,
                    juce::DocumentWindow::closeButton);
}
} // namespace ui
