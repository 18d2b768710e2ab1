#pragma once

#include "widgets/layout/TitleContainerComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MappingsContent;
class MappingsEditor;
class MappingsPropertiesSource;
class PropertiesDisplayController;
class PropertiesSourceList;

/**
    The sidebar's mappings page, "Remote" / "Mappings": the list of mappings
    with its tool bar under a title bar. Its properties source is in the
    editor's list while the page lives; a press anywhere on the page but the
    tool bar makes the sidebar show it. Message thread.
*/
class MappingsComponent : public juce::Component
{
public:
    static constexpr juce::uint32 titleColour = 0xffa788ff;

    /** Everything is borrowed and must outlive the page. */
    MappingsComponent(MappingsEditor& editor, PropertiesDisplayController& propertiesDisplay,
                      PropertiesSourceList& propertiesSources);
    ~MappingsComponent() override;

    MappingsContent& getContent() const noexcept { return *content; }
    MappingsPropertiesSource& getSource() const noexcept { return *source; }
    TitleContainerComp& getFrame() const noexcept { return *frame; }

    /** The sidebar shows this page's source. */
    void showProperties();

    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    PropertiesDisplayController& propertiesDisplay;
    PropertiesSourceList& propertiesSources;
    std::unique_ptr<MappingsPropertiesSource> source;
    std::unique_ptr<TitleContainerComp> frame;
    MappingsContent* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE(MappingsComponent)
};
