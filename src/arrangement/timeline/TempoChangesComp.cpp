/*
 * Shows the tempo marks in view as a row of labels and turns presses on it into caret moves, a
 * dialog or a menu. Each broadcast of the visible time refills the item list, and painting,
 * hovering and hit tests work from that list. The hovered mark is kept as an index into it, so the
 * two must change together. Removing a tempo is performed here as an action, while adding and
 * editing go through the dialog. The body is held from the opening of the menu until its answer
 * has been handled.
 */
#include "arrangement/timeline/TempoChangesComp.h"

#include "arrangement/timeline/ArrangeFrameOperations.h"

#include "arrangement/timeline/Body.h"
#include "arrangement/timeline/RulerComp.h"
#include "arrangement/timeline/TempoDialog.h"
#include "arrangement/timeline/VisibleTime.h"
#include "editor/window/UIEditor.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "widgets/lookandfeel/StyleColours.h"

TempoChangesComp::TempoChangesComp(Body& b, VisibleTime& time)
    : body(b), visibleTime(time),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-1)))
{
    visibleTime.addListener(this);
    // Without this the row would stay empty until the next broadcast.
    rebuild();
}

TempoChangesComp::~TempoChangesComp()
{
    visibleTime.removeListener(this);
}

void TempoChangesComp::broadcasterChanged(Broadcaster&)
{
    rebuild();
}

void TempoChangesComp::rebuild()
{
    // The index belongs to the old list and could point past the end of the new one.
    hovered.reset();
    items.clear();

    for (const auto& mark : visibleTime.getTempoMarks())
        items.push_back({mark.bar, mark.tick, mark.x, mark.label, font.getStringWidth(mark.label) + 4});

    repaint();
}

juce::Rectangle<int> TempoChangesComp::areaOf(const Item& item) const
{
    // The width is the text plus the 4 px before it: a 40 px label at x = 100 covers 100 to 143
    // and its text starts at 104.
    return {item.x, 0, item.width, getHeight()};
}

std::optional<size_t> TempoChangesComp::itemAt(juce::Point<int> point) const
{
    // Where the areas of close marks overlap, the lower index wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (areaOf(items[i]).contains(point))
            return i;
    return std::nullopt;
}

void TempoChangesComp::setHovered(std::optional<size_t> item)
{
    if (item == hovered)
        return;

    // The old area is looked up before the index changes, so both the mark losing the highlight
    // and the one gaining it are redrawn.
    if (hovered)
        repaint(areaOf(items[*hovered]));
    hovered = item;
    if (hovered)
        repaint(areaOf(items[*hovered]));
}

void TempoChangesComp::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff101010));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
    g.setFont(font);
    int limit = getWidth();

    // Runs from right to left because each mark is cut by its right neighbour: with marks at 100
    // and 140, the first may draw only up to x = 137. A mark skipped as out of view leaves the
    // limit as it was.
    for (size_t i = items.size(); i-- > 0;)
    {
        const auto& item = items[i];
        if (item.x >= getWidth() || item.x + item.width <= 0)
            continue;

        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(0, 0, std::max(limit, 0), getHeight());

        if (g.getClipBounds().intersects(areaOf(item)))
        {
            if (item.bar != 0)
            {
                g.setColour(juce::Colour(0xff101010));
                g.fillRect(item.x, 0, 1, getHeight());
            }

            g.setColour(getStyleColour(hovered == i ? 6 : 5));
            g.drawText(item.label, item.x + 4, 0, item.width, getHeight(), juce::Justification::centredLeft,
                       false);
        }

        limit = item.x - 2;
    }
}

void TempoChangesComp::mouseMove(const juce::MouseEvent& e)
{
    setHovered(itemAt(e.getPosition()));
}

void TempoChangesComp::mouseExit(const juce::MouseEvent&)
{
    // Painting happens later, not inside this call, so the row is drawn with the index already
    // cleared.
    repaint();
    hovered.reset();
}

void TempoChangesComp::openDialog(int bar, int pressX)
{
    // Shifted left by half the dialog's width and 2 px below the row: a press at x = 300 puts the
    // left edge at 169, and 262 px from there ends at 431.
    const auto point =
        body.getLocalPoint(this, juce::Point<int>(pressX - TempoDialog::centreOffset, getHeight() + 2));
    if (operations != nullptr)
        operations->showTempoDialog(bar, point);
    else
        TempoDialog::show(body, bar, point);
}

void TempoChangesComp::mouseDown(const juce::MouseEvent& e)
{
    const auto under = itemAt(e.getPosition());

    if (e.mods.isLeftButtonDown() && under)
    {
        openDialog(items[*under].bar, e.x);
        return;
    }

    const auto tick = snappedTickAt(body, e.x);
    body.setCaretPosition(tick, false);

    if (!e.mods.isRightButtonDown())
        return;

    // Copied by value into the callback, since the items may be rebuilt while the menu is open.
    // Off a mark, the bar comes from the same snapped tick the caret was set to.
    const MenuStruct menu{under ? items[*under].bar : body.getBarTimeline().barIndexAt(tick),
                          e.getPosition()};
    // Paired with the release at the end of menuChosen, which also runs for a dismissed menu.
    body.hold();
    const juce::Component::SafePointer<TempoChangesComp> self(this);
    makeMenu(menu.bar).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                     [self, menu](int result)
                                     {
                                         if (auto* row = self.getComponent())
                                             row->menuChosen(result, menu);
                                     });
}

juce::PopupMenu TempoChangesComp::makeMenu(int bar) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Bar " + juce::String(bar + 1));

    // Asks the metre itself, not the items, so the wording fits what is stored now.
    if (body.getEditor().getServices().metre.getTempos().count(bar) != 0)
    {
        menu.addItem(editOrAddItem, "Edit Tempo");
        if (bar != 0)
            menu.addItem(removeItem, "Remove Tempo");
    }
    else
        menu.addItem(editOrAddItem, "Add Tempo");

    return menu;
}

void TempoChangesComp::menuChosen(int result, MenuStruct menu)
{
    if (result == editOrAddItem)
        openDialog(menu.bar, menu.position.x);
    else if (result == removeItem && menu.bar != 0)
        body.getEditor().getActionHandler().performAction(
            metre::makeRemoveTempoAction(body.getEditor().getServices().metre, menu.bar), false);

    // Comes last: a dialog opened above through TempoDialog::show has taken its own hold by then,
    // so the body stays held throughout the change from menu to dialog.
    body.release();
}

void TempoChangesComp::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    const auto under = itemAt(e.getPosition());
    openDialog(under ? items[*under].bar : body.getBarTimeline().barIndexAt(snappedTickAt(body, e.x)), e.x);
}
