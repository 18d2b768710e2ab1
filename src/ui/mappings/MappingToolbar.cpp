/*
 * Passes button presses on to the mappings content and the controller mapper, and keeps the
 * auto-map toggle and the tooltips in step with them. Data runs both ways: a click goes out
 * through pushButtonClicked or toggleStateChanged, while changes in the mapper or the key bindings
 * come back through broadcasterChanged. The bar reaches the mapper and the shortcuts through the
 * content's editor, so the content must have its editor set before it makes the bar.
 */
#include "ui/mappings/MappingToolbar.h"

#include "foundation/settings/Shortcuts.h"
#include "mappings/ControllerMapper.h"
#include "ui/mappings/MappingsContent.h"
#include "ui/mappings/MappingsEditor.h"
#include "ui/mappings/NewMappingDialog.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"

MappingToolbar::MappingToolbar(MappingsContent& c)
    : content(c), addButton(component::makeFullAddButton()), removeButton(component::makeRemoveButton()),
      enableButton(component::makeSvgPushButton("plugin/power.svg")),
      disableButton(component::makeSvgPushButton("plugin/clean.svg")),
      autoMapButton(
          component::makeSvgToggleButton("plugin/wand.svg", juce::Colour(0xffa788ff), getStyleColour(11)))
{
    setOpaque(true);
    autoMapButton->setInset(1.0f);

    layout.setMargins(8);
    // Items follow one another from the left in the order they are added, with a gap of 24 parting
    // the enabling pair from add and remove; auto-map is set from the opposite end.
    layout.add(enableButton.get(), RowLayout::ItemSpec(22, 22));
    layout.add(disableButton.get(), RowLayout::ItemSpec(22, 22).setGapAfter(24));
    layout.add(addButton.get(), RowLayout::ItemSpec(22, 22));
    layout.add(removeButton.get(), RowLayout::ItemSpec(22, 22));
    layout.add(autoMapButton.get(), RowLayout::ItemSpec(22, 22).setFromEnd(true));

    for (auto* button : {addButton.get(), removeButton.get(), enableButton.get(), disableButton.get()})
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // The toggle stays out of the loop above because it is another button type and reports through
    // toggleStateChanged.
    autoMapButton->addListener(this);
    addAndMakeVisible(*autoMapButton);

    auto& mapper = content.getEditor().getControllerMapper();
    // The starting state is read here, since broadcasterChanged only runs on later changes.
    autoMapButton->setToggleState(mapper.isAutoMapping(), false);
    mapper.addListener(this);
    content.getEditor().getEditorBase().getShortcuts().addListener(this);
    updateTooltips();
}

MappingToolbar::~MappingToolbar()
{
    // The mapper and the shortcuts belong to the editor and live on after the bar, so both must
    // forget it before it goes.
    content.getEditor().getEditorBase().getShortcuts().removeListener(this);
    content.getEditor().getControllerMapper().removeListener(this);
    autoMapButton->removeListener(this);
    for (auto* button : {addButton.get(), removeButton.get(), enableButton.get(), disableButton.get()})
        button->removeListener(this);
}

void MappingToolbar::updateTooltips()
{
    // The key descriptions become part of the tooltip text, so the whole set is built again when a
    // binding changes.
    auto& shortcuts = content.getEditor().getEditorBase().getShortcuts();
    auto tip = [&shortcuts](const char* text, const char* command)
    { return keyboard::appendKeyDescription(text, shortcuts, command); };

    // Enable and disable name the same command and therefore show the same key.
    enableButton->setTooltip(tip("Enables the selected mappings", "edit--activate"));
    disableButton->setTooltip(tip("Disables the selected mappings", "edit--activate"));
    addButton->setTooltip(tip("Adds a mapping to the selected target", "mapping--new-mapping"));
    removeButton->setTooltip(tip("Deletes the selected mapping(s)", "edit--delete"));
    autoMapButton->setTooltip(
        tip("%BOLD%Enable or disable auto-mapping\n\n%NORMAL%When auto-mapping is enabled, the "
            "selected destination will automatically be mapped to any source which sends an "
            "event.",
            "mapping--toggle-auto-mapping"));
}

void MappingToolbar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

void MappingToolbar::resized()
{
    layout.layOut(getLocalBounds());
}

void MappingToolbar::pushButtonClicked(mivo::PushButton* button)
{
    // The sender is told apart by address; a button that matches none of the four does nothing.
    if (button == removeButton.get())
        content.deleteSelected();
    else if (button == addButton.get())
        showNewMappingDialogForTarget(content.getEditor());
    else if (button == enableButton.get())
        content.setSelectedEnablement(MappingsContent::enable);
    else if (button == disableButton.get())
        content.setSelectedEnablement(MappingsContent::disable);
}

void MappingToolbar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == autoMapButton.get())
        content.getEditor().getControllerMapper().setAutoMapping(on);
}

void MappingToolbar::broadcasterChanged(Broadcaster& changed)
{
    auto& mapper = content.getEditor().getControllerMapper();

    // The bar listens to two broadcasters, so whatever is not the mapper is taken to be the
    // shortcuts. A third one would need its own test here.
    if (&changed == &mapper)
        autoMapButton->setToggleState(mapper.isAutoMapping(), false);
    else
        updateTooltips();
}
