/*
 * Runs the painting, hovering, menu and dialog handling of a ruler row whose items a subclass
 * supplies. Visible-time broadcasts rebuild the items, and painting and hit tests then address
 * them by index through the subclass's virtual methods. Painting needs the items ordered from left
 * to right. A right press holds the body until the menu's answer arrives in menuChosen(), which
 * releases it.
 */
#include "ui/pages/timeline/MetreChangesRow.h"

#include "foundation/resources/FontHolder.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/RulerComp.h"
#include "ui/pages/timeline/VisibleTime.h"
#include "widgets/lookandfeel/StyleColours.h"

MetreChangesRow::MetreChangesRow(Body& b, VisibleTime& time, const juce::String& name, int centreOffset)
    : body(b), visibleTime(time),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-1))), changeName(name),
      dialogCentreOffset(centreOffset)
{
    // Items cannot be built here: rebuildItems() is pure virtual and the subclass does not exist
    // yet.
    visibleTime.addListener(this);
}

MetreChangesRow::~MetreChangesRow()
{
    visibleTime.removeListener(this);
}

void MetreChangesRow::broadcasterChanged(Broadcaster&)
{
    rebuild();
}

void MetreChangesRow::rebuild()
{
    // The index belongs to the old items, so it has to go before they are replaced; setHovered()
    // would otherwise ask for the area of an item that may be gone.
    hovered.reset();
    rebuildItems();
    repaint();
}

std::optional<size_t> MetreChangesRow::itemAt(juce::Point<int> point) const
{
    for (size_t i = 0; i < itemCount(); ++i)
        if (areaOf(i).contains(point))
            return i;
    return std::nullopt;
}

void MetreChangesRow::setHovered(std::optional<size_t> item)
{
    if (item == hovered)
        return;

    // Only the item losing the highlight and the one gaining it are repainted.
    if (hovered)
        repaint(areaOf(*hovered));
    hovered = item;
    if (hovered)
        repaint(areaOf(*hovered));
}

void MetreChangesRow::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff101010));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
    g.setFont(font);
    int limit = getWidth();

    // Runs from the last item to the first, so each knows where its right neighbour starts.
    // Testing before the decrement ends the loop at 0 without wrapping the unsigned index.
    for (size_t i = itemCount(); i-- > 0;)
    {
        const auto area = areaOf(i);
        // Items outside the row are skipped before they can change the limit.
        if (area.getX() >= getWidth() || area.getRight() <= 0)
            continue;

        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(0, 0, std::max(limit, 0), getHeight());

        if (g.getClipBounds().intersects(area))
        {
            if (barOf(i) != 0)
            {
                g.setColour(juce::Colour(0xff101010));
                g.fillRect(area.getX(), 0, 1, area.getHeight());
            }

            g.setColour(getStyleColour(hovered == i ? 6 : 5));
            paintItem(g, i);
        }

        limit = area.getX() - 2;
    }
}

void MetreChangesRow::mouseMove(const juce::MouseEvent& e)
{
    setHovered(itemAt(e.getPosition()));
}

void MetreChangesRow::mouseExit(const juce::MouseEvent&)
{
    // repaint() only marks the row as dirty, so the later paint already sees the cleared hover.
    repaint();
    hovered.reset();
}

void MetreChangesRow::openDialog(int bar, int pressX)
{
    // With a centre offset of 60, a press at x = 200 puts the dialog's left edge at 140, 2 px
    // below the row.
    showDialog(bar, body.getLocalPoint(this, juce::Point<int>(pressX - dialogCentreOffset, getHeight() + 2)));
}

void MetreChangesRow::mouseDown(const juce::MouseEvent& e)
{
    const auto under = itemAt(e.getPosition());

    if (e.mods.isLeftButtonDown() && under)
    {
        openDialog(barOf(*under), e.x);
        return;
    }

    const auto tick = snappedTickAt(body, e.x);
    body.setCaretPosition(tick, false);

    if (!e.mods.isRightButtonDown())
        return;

    // The bar and position are copied because the menu answers after this event has ended.
    const MenuStruct menu{under ? barOf(*under) : body.getBarTimeline().barIndexAt(tick), e.getPosition()};
    body.hold();
    // The row may be deleted while the menu is open; the callback then does nothing.
    const juce::Component::SafePointer<MetreChangesRow> self(this);
    makeMenu(menu.bar).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                     [self, menu](int result)
                                     {
                                         if (auto* row = self.getComponent())
                                             row->menuChosen(result, menu);
                                     });
}

juce::PopupMenu MetreChangesRow::makeMenu(int bar) const
{
    juce::PopupMenu menu;
    // Bars count from 0 inside and from 1 on screen.
    menu.addSectionHeader("Bar " + juce::String(bar + 1));

    if (hasChangeAt(bar))
    {
        menu.addItem(editOrAddItem, "Edit " + changeName);
        if (bar != 0)
            menu.addItem(removeItem, "Remove " + changeName);
    }
    else
        menu.addItem(editOrAddItem, "Add " + changeName);

    return menu;
}

void MetreChangesRow::menuChosen(int result, MenuStruct menu)
{
    if (result == editOrAddItem)
        openDialog(menu.bar, menu.position.x);
    else if (result == removeItem && menu.bar != 0)
        removeChangeAt(menu.bar);

    // Reached for every answer, including 0 for a dismissed menu, to match the hold in mouseDown.
    body.release();
}

void MetreChangesRow::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    const auto under = itemAt(e.getPosition());
    // Off an item, the bar comes from the snapped tick, as it does for the menu.
    openDialog(under ? barOf(*under) : body.getBarTimeline().barIndexAt(snappedTickAt(body, e.x)), e.x);
}
