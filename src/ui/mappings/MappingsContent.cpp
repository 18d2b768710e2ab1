/*
 * Shows the grouped mappings as list rows and turns clicks, keys and menu choices into undoable
 * changes to the selected mappings. Row numbers are looked up in the model at each use, because
 * expanding a group or changing the mappings gives them a new meaning. Selection and the mapper's
 * target drive each other: selectedRowsChanged sets the target and broadcasterChanged selects
 * rows, with followTarget breaking the circle. Edits go through the editor's action handler, and
 * the model reports back through contentsChanged and mappingEnablementChanged.
 */
#include "ui/mappings/MappingsContent.h"

#include "core/document/UiState.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/resources/SvgResourceHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "mappings/ControllerMapper.h"
#include "mappings/base/SinkProvider.h"
#include "ui/mappings/MappingToolbar.h"
#include "ui/mappings/MappingsEditor.h"
#include "ui/mappings/MappingsPropertiesSource.h"
#include "ui/mappings/NewMappingDialog.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"

#include <algorithm>

namespace
{

std::unique_ptr<juce::Drawable> copyOf(const juce::String& path)
{
    // Without a holder the result is null, which drawStretched accepts by drawing nothing.
    if (auto* holder = SvgResourceHolder::getInstance())
        return holder->createCopy(path);
    return nullptr;
}

void drawStretched(juce::Graphics& g, juce::Drawable* image, juce::Rectangle<int> area)
{
    if (image != nullptr)
        image->drawWithin(g, area.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

} // namespace

MappingsContent::MappingsContent(MappingsEditor& e, MappingsPropertiesSource& s)
    : model(e.getControllerMappings()), editor(e),
      list(std::make_unique<ryn::ListBox>(juce::String(), nullptr)),
      regularFont(FontHolder::getInstance()->getDefaultFont()),
      headerFont(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-3))), source(s),
      enabledImage(copyOf("framework/checked.svg")), disabledImage(copyOf("framework/unchecked.svg")),
      showImage(loadIcon("framework/show.svg", getStyleColour(9))),
      hideImage(loadIcon("framework/hide.svg", getStyleColour(9)))
{
    // The tool bar's constructor calls getEditor(), which works here because the initialiser list
    // has already set editor.
    toolbar = std::make_unique<MappingToolbar>(*this);
    list->setColour(juce::ListBox::backgroundColourId, Theme::getInstance()->getColour(3));
    list->setRowHeight(rowHeight);
    list->setModel(this);
    list->setMultipleSelectionEnabled(true);
    list->updateContent();
    addAndMakeVisible(*list);

    const auto stored = editor.getUiState().getMappingsSelection();
    if (!stored.empty())
    {
        juce::SparseSet<int> rows;
        // Stored rows may no longer exist, so those out of range are dropped: with 5 rows, a
        // stored 1, 4 and 7 selects 1 and 4. Each row is added as a half-open range.
        for (auto row : stored)
            if (row >= 0 && row < model.getNumRows())
                rows.addRange({row, row + 1});
        list->setSelectedRows(rows, juce::sendNotification);
    }

    addAndMakeVisible(*toolbar);
    editor.getControllerMapper().addListener(this);
    model.addListener(this);
}

MappingsContent::~MappingsContent()
{
    model.removeListener(this);
    editor.getControllerMapper().removeListener(this);
    // Members declared after the list are destroyed before it, so the list must stop calling this
    // model first.
    list->setModel(nullptr);
}

juce::PopupMenu MappingsContent::makeMenu(bool forHeader) const
{
    auto& shortcuts = editor.getEditorBase().getShortcuts();
    juce::PopupMenu menu;

    // A header's menu offers only Delete, because enabling and disabling skip header rows. The
    // item ids must match the cases in menuChoice.
    if (!forHeader)
    {
        keyboard::addMenuItem(menu, 1, "Enable", shortcuts.getKeyDescription("edit--activate"), true, false);
        keyboard::addMenuItem(menu, 2, "Disable", shortcuts.getKeyDescription("edit--activate"), true, false);
        menu.addSeparator();
    }

    keyboard::addMenuItem(menu, 3, "Delete", shortcuts.getKeyDescription("edit--delete"), true, false);
    return menu;
}

void MappingsContent::menuChoice(int itemId)
{
    switch (itemId)
    {
    case 1:
        setSelectedEnablement(enable);
        break;
    case 2:
        setSelectedEnablement(disable);
        break;
    case 3:
        deleteSelected();
        break;
    // JUCE reports 0 when a menu is dismissed, which ends up here.
    default:
        break;
    }
}

std::vector<controller::Mapping*> MappingsContent::selectedMappings() const
{
    std::vector<controller::Mapping*> chosen;
    const auto rows = list->getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        if (auto row = model.getRow(rows[i]); row && !row->isHeader())
            chosen.push_back(row->mapping);

    return chosen;
}

void MappingsContent::setSelectedEnablement(Enablement mode)
{
    setEnablement(selectedMappings(), mode);
}

void MappingsContent::setEnablement(const std::vector<controller::Mapping*>& chosen, Enablement mode)
{
    // Toggle is settled once for the whole set: if at least one mapping is off, all go on,
    // otherwise all go off. Two on and one off become three on, and a second toggle turns all
    // three off.
    if (mode == toggle)
        mode = std::any_of(chosen.begin(), chosen.end(), [](auto* m) { return !m->isEnabled(); }) ? enable
                                                                                                  : disable;

    const bool wanted = mode == enable;
    auto& mappings = editor.getControllerMappings();
    auto compound = std::make_shared<CompoundAction>();

    // Only mappings whose state differs get an action, so enabling one that is on and two that are
    // off makes two actions. The index is looked up from the source and sink tags, and a mapping
    // that is not found is skipped.
    for (auto* mapping : chosen)
        if (mapping->isEnabled() != wanted)
            if (auto index = mappings.indexOf(mapping->getSourceTag(), mapping->getSinkTag()); index != -1)
                compound->add(mappings.makeSetEnablementAction(index, wanted));

    // An empty compound is not performed, so a choice that changes nothing adds no undo step.
    if (compound->size() > 0)
        editor.getEditorBase().getActionHandler().performAction(compound, false);
}

void MappingsContent::deleteSelected()
{
    std::vector<controller::Mapping*> chosen;
    auto& mappings = editor.getControllerMappings();
    const auto rows = list->getSelectedRows();

    // A mapping can be reached twice, through its own row and through its group's header, but must
    // be passed on once.
    auto choose = [&chosen](controller::Mapping* m)
    {
        if (std::find(chosen.begin(), chosen.end(), m) == chosen.end())
            chosen.push_back(m);
    };

    for (int i = 0; i < rows.size(); ++i)
    {
        auto row = model.getRow(rows[i]);
        if (!row)
            continue;

        // A header stands for every mapping with its provider, compared by address. The search
        // runs over all mappings rather than rows, so a collapsed group is covered too.
        if (!row->isHeader())
            choose(row->mapping);
        else
            for (int m = 0; m < mappings.getNumMappings(); ++m)
                if (auto* mapping = mappings.getMapping(m);
                    &mapping->getSinkProvider() == row->group->provider)
                    choose(mapping);
    }

    mappings.removeMappings(chosen, editor.getEditorBase().getActionHandler());
    // After the removal the old row numbers would point at other rows.
    list->deselectAllRows();
}

int MappingsContent::getNumRows()
{
    return model.getNumRows();
}

void MappingsContent::paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height, bool selected)
{
    auto row = model.getRow(rowNumber);
    if (!row)
        return;

    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height - 1).toFloat(),
                              list->hasKeyboardFocus(true));

    if (!row->isHeader())
    {
        // The box spans x 18 to 36, inside the 14 to 39 that listBoxItemClicked accepts; move both
        // together. The triangle below spans 6 to 14, within its limit of 19.
        drawStretched(g, row->mapping->isEnabled() ? enabledImage.get() : disabledImage.get(),
                      {18, 2, 18, 18});
        g.setColour(getStyleColour(5));
        g.setFont(regularFont);
        g.drawText(row->entry->text, 42, 3, width - 40, height - 8, juce::Justification::centredLeft, true);
    }
    else
    {
        drawStretched(g, row->group->expanded ? hideImage.get() : showImage.get(), {6, 8, 8, 8});
        g.setColour(juce::Colour(0xffb0b0b0));
        g.setFont(headerFont);
        g.drawText(row->group->name.toUpperCase(), 20, 3, width - 22, height - 8,
                   juce::Justification::bottomLeft, true);
    }
}

void MappingsContent::flipGroup(GroupedContents::Group& group)
{
    group.expanded = !group.expanded;
    // The list asks getNumRows again here, since the flip changes how many rows there are.
    list->updateContent();
    list->repaint();
}

void MappingsContent::listBoxItemClicked(int rowNumber, const juce::MouseEvent& e)
{
    auto row = model.getRow(rowNumber);
    if (!row)
        return;

    if (e.mods.isPopupMenu())
    {
        // The menu returns at once and the choice comes later, by which time this component may be
        // gone; the safe pointer is then null.
        juce::Component::SafePointer<MappingsContent> alive(this);
        makeMenu(row->isHeader())
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                           [alive](int itemId)
                           {
                               if (alive != nullptr)
                                   alive->menuChoice(itemId);
                           });
        return;
    }

    // The check box acts on the clicked mapping alone, even when more rows are selected. A click
    // at x 25 toggles a mapping but does nothing on a header.
    if (!row->isHeader() && e.x >= 14 && e.x <= 39)
        setEnablement({row->mapping}, toggle);
    else if (row->isHeader() && e.x <= 19)
        flipGroup(*row->group);
}

void MappingsContent::selectedRowsChanged(int)
{
    const auto rows = list->getSelectedRows();
    std::vector<int> stored;
    for (int i = 0; i < rows.size(); ++i)
        stored.push_back(rows[i]);
    editor.getUiState().setMappingsSelection(stored);

    // Only a single selected mapping has a sheet to show; none, several or a header clear the
    // source and leave the mapper's target as it was.
    auto row = rows.size() == 1 ? model.getRow(rows[0]) : std::nullopt;

    if (!row || row->isHeader())
    {
        source.setMapping(nullptr);
        return;
    }

    source.setMapping(row->mapping);
    auto& mapper = editor.getControllerMapper();

    if (row->mapping->getSinkTag() != mapper.getTarget())
    {
        // Without this guard, a broadcast during setTarget would make broadcasterChanged select
        // every row with that sink, so clicking one of two mappings on a sink would select both.
        followTarget = false;
        mapper.setTarget(row->mapping->getSinkTag());
        followTarget = true;
    }
}

void MappingsContent::returnKeyPressed(int lastRowSelected)
{
    auto row = model.getRow(lastRowSelected);
    if (!row)
        return;

    // Return flips just the last selected header, but on a mapping it toggles the whole selection.
    if (row->isHeader())
        flipGroup(*row->group);
    else
        setSelectedEnablement(toggle);
}

void MappingsContent::deleteKeyPressed(int)
{
    deleteSelected();
}

bool MappingsContent::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent component.
    if (!editor.getEditorBase().getShortcuts().matches("mapping--new-mapping", key))
        return false;

    showNewMappingDialogForTarget(editor);
    return true;
}

void MappingsContent::resized()
{
    auto bounds = getLocalBounds();
    // The bar takes its height first and is capped by what there is: a height of 200 leaves 172
    // for the list, a height of 20 leaves none.
    toolbar->setBounds(bounds.removeFromBottom(std::min(toolbarHeight, bounds.getHeight())));
    list->setBounds(bounds);
}

void MappingsContent::broadcasterChanged(Broadcaster&)
{
    if (!followTarget)
        return;

    const auto target = editor.getControllerMapper().getTarget();
    juce::SparseSet<int> rows;

    // A sink may have several mappings, so all matching rows are gathered. Only present rows are
    // searched, which leaves out mappings in collapsed groups.
    for (int r = 0; r < model.getNumRows(); ++r)
        if (auto row = model.getRow(r); row && !row->isHeader() && row->mapping->getSinkTag() == target)
            rows.addRange({r, r + 1});

    // With no match the selection stays. Otherwise the notification runs selectedRowsChanged,
    // which finds the target already equal and does not set it again.
    if (!rows.isEmpty())
        list->setSelectedRows(rows, juce::sendNotification);
}

void MappingsContent::contentsChanged()
{
    // Deselecting comes before the update because the old row numbers may now name other mappings.
    // It also runs selectedRowsChanged if rows were selected, so the source lets go of a mapping
    // that may have been removed.
    list->deselectAllRows();
    list->updateContent();
    list->repaint();
}

void MappingsContent::mappingEnablementChanged(controller::Mapping* mapping)
{
    // A negative row means the mapping is not in the list at present, so there is nothing to
    // repaint.
    if (auto row = model.findRow(mapping); row >= 0)
        list->repaintRow(row);
}
