#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertiesSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Operator;
class PropertiesDisplayController;
class PropertiesSourceList;
class SheetLookup;
class SubComponentFactory;

namespace ui
{
class OpenModule;
}

/**
    The context page (page 6): the full editor of the open module, a step
    sequencer (types 1 to 4) or the arpeggiator (5), built by the window's
    sub-component factory and rebuilt on every change of the open module; grey
    (0xff555555) while there is none or the factory makes no editor.

    It offers the open module's sheet to the sidebar through its source named
    "context", which the sidebar follows from the moment the page is chosen or
    pressed anywhere (also inside the editor it shows). The source keeps
    following the open module while another page's source is active.

    Everything is borrowed and must outlive the page; the page adds its source
    to the list for its own life. Message thread.
*/
class ContextTab : public juce::Component, private Broadcaster::Listener
{
public:
    static constexpr juce::uint32 emptyColour = 0xff555555;

    /** The open module, and the module's provider through the sheet lookup, as the sidebar sees them. */
    class ContextPropertiesSource : public PropertiesSource, private Broadcaster::Listener
    {
    public:
        static constexpr const char* sourceName = "context";

        /** Takes the current open module and follows it. */
        ContextPropertiesSource(ui::OpenModule& openModule, SheetLookup& sheets);
        ~ContextPropertiesSource() override;

        std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }

        /** The module the provider stands for; null when there is no open module. */
        Operator* getModule() const noexcept { return module; }

    private:
        void broadcasterChanged(Broadcaster&) override;
        void take(Operator* m);

        ui::OpenModule& openModule;
        SheetLookup& sheets;
        Operator* module = nullptr;
        std::shared_ptr<PropertiesProvider> provider;

        JUCE_DECLARE_NON_COPYABLE(ContextPropertiesSource)
    };

    ContextTab(SubComponentFactory& factory, PropertiesDisplayController& propertiesController,
               PropertiesSourceList& sources, ui::OpenModule& openModule, SheetLookup& sheets);
    ~ContextTab() override;

    /** Points the sidebar at this page's source; the pages container calls it each time page 6 is chosen. */
    void selectPropertiesSource();

    ContextPropertiesSource& getSource() noexcept { return *source; }
    /** The editor shown, or null while the page is empty. */
    juce::Component* getContentEditor() const noexcept;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class Content;

    void broadcasterChanged(Broadcaster&) override;
    void updateContent();

    SubComponentFactory& factory;
    PropertiesDisplayController& propertiesController;
    PropertiesSourceList& sources;
    std::unique_ptr<ContextPropertiesSource> source;
    ui::OpenModule& openModule;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE(ContextTab)
};
