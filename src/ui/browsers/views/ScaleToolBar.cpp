/*
 * Shows a row of five icon buttons and passes each click to the scales window, which does the
 * work. The constructor puts the buttons in their enum slots, lays them into `row` and subscribes
 * to the buttons and the shortcuts, whose changes rebuild the tooltips; the destructor ends these
 * subscriptions.
 */
#include "ui/browsers/views/ScaleToolBar.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/browsers/views/ScalesUi.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

namespace scale
{
// Runs while the window is still building its contents, so it may store `window` but must not call
// getList(), which needs them finished.
ToolBar::ToolBar(ScalesUi& w, keyboard::Shortcuts& keys) : window(w), shortcuts(keys)
{
    buttons[addButton] = component::makeFullAddButton();
    buttons[deleteButton] = component::makeRemoveButton();
    buttons[editButton] = component::makeSvgPushButton("plugin/edit.svg");
    buttons[exportButton] = component::makeSvgPushButton("plugin/export.svg");
    buttons[duplicateButton] = component::makeSvgPushButton("plugin/duplicate.svg");

    row.setMargins(8);

    // Each slot must be filled by now, since the loop dereferences all of them: a new enum value
    // needs a button above.
    for (auto& button : buttons)
    {
        row.add(button.get(), RowLayout::ItemSpec(22, 22));
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    updateTooltips();
    shortcuts.addListener(this);
}

ToolBar::~ToolBar()
{
    shortcuts.removeListener(this);

    for (auto& button : buttons)
        button->removeListener(this);
}

void ToolBar::updateTooltips()
{
    buttons[addButton]->setTooltip("Add a scale");
    buttons[deleteButton]->setTooltip(
        keyboard::appendKeyDescription("Delete the selected scale(s)", shortcuts, "edit--delete"));
    buttons[editButton]->setTooltip(
        keyboard::appendKeyDescription("Edit the selected scale", shortcuts, "edit--activate"));
    buttons[exportButton]->setTooltip(
        keyboard::appendKeyDescription("Export the selected scale", shortcuts, "file--export"));
    buttons[duplicateButton]->setTooltip(
        keyboard::appendKeyDescription("Duplicate the selected scales", shortcuts, "edit--duplicate"));
}

void ToolBar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

void ToolBar::resized()
{
    row.layOut(getLocalBounds());
}

// Delete and duplicate work on the whole selection, edit and export on the last selected row. With
// nothing selected that row is -1, which editScale() and exportScale() ignore.
void ToolBar::pushButtonClicked(mivo::PushButton* button)
{
    auto& list = window.getList();

    if (button == buttons[addButton].get())
        window.showAddMenu(button);
    else if (button == buttons[deleteButton].get())
        window.deleteSelected();
    else if (button == buttons[editButton].get())
        window.editScale(list.getLastRowSelected());
    else if (button == buttons[exportButton].get())
        window.exportScale(list.getLastRowSelected());
    else if (button == buttons[duplicateButton].get())
        window.duplicateSelected();
}
} // namespace scale
