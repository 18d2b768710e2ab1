/*
 * Ties the mappings list to the properties sidebar: one source is registered with the sidebar's
 * list, filled by the content as its selection changes, and shown on request or on a press.
 */
#include "ui/mappings/MappingsComponent.h"

#include "ui/mappings/MappingToolbar.h"
#include "ui/mappings/MappingsContent.h"
#include "ui/mappings/MappingsEditor.h"
#include "ui/mappings/MappingsPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/properties/PropertiesSourceList.h"

MappingsComponent::MappingsComponent(MappingsEditor& editor, PropertiesDisplayController& display,
                                     PropertiesSourceList& sources)
    : propertiesDisplay(display), propertiesSources(sources),
      source(std::make_unique<MappingsPropertiesSource>(editor.getControllerMappings()))
{
    propertiesSources.add(source.get());
    auto made = std::make_unique<MappingsContent>(editor, *source);
    // The frame takes over the released pointer, so content is only a plain pointer that is valid
    // while the frame lives.
    content = made.get();
    frame = std::make_unique<TitleContainerComp>(made.release());
    frame->getTitle()->setTitle("Remote");
    frame->getTitle()->setSubtitle("Mappings");
    frame->getTitle()->setTitleColour(juce::Colour(titleColour));
    addAndMakeVisible(*frame);
    addMouseListener(this, true);
}

MappingsComponent::~MappingsComponent()
{
    removeMouseListener(this);
    // Another page's source may be showing by now, and that one is left alone.
    if (propertiesDisplay.getSource() == source.get())
        propertiesDisplay.setSource(nullptr);
    propertiesSources.remove(source.get());
    // The content inside the frame holds a reference to the source, so the frame must go first.
    frame.reset();
    source.reset();
}

void MappingsComponent::showProperties()
{
    propertiesDisplay.setSource(source.get());
}

void MappingsComponent::resized()
{
    frame->setBounds(getLocalBounds());
}

void MappingsComponent::mouseDown(const juce::MouseEvent& e)
{
    auto* toolbar = &content->getToolbar();
    // Only the bar and its direct children match; a component nested deeper would count as the
    // page.
    if (e.eventComponent == toolbar || e.eventComponent->getParentComponent() == toolbar)
        return;

    propertiesDisplay.setSource(source.get());
}
