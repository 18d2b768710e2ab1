/*
 * Keeps a row of stacked time signatures in step with the visible time and lets the user edit
 * them. A broadcast rebuilds the items, which then serve painting, hovering and hit tests until
 * the next one. A press either opens the dialog for the signature under it or moves the caret,
 * with a menu following on the right button. Both the menu and the double click settle on a bar
 * first, taken from the signature hit or else from the snapped tick. Changes reach the metre as
 * actions, and the row sees them only through the visible time.
 */
#include "arrangement/timeline/TimeSigChangesComp.h"

#include "arrangement/timeline/ArrangeFrameOperations.h"

#include "arrangement/timeline/Body.h"
#include "arrangement/timeline/RulerComp.h"
#include "arrangement/timeline/TimeSignatureDialog.h"
#include "arrangement/timeline/VisibleTime.h"
#include "editor/window/UIEditor.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "widgets/lookandfeel/StyleColours.h"

TimeSigChangesComp::TimeSigChangesComp(Body& b, VisibleTime& time)
    : body(b), visibleTime(time),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-1)))
{
    visibleTime.addListener(this);
    // Takes over the marks that exist already; later ones arrive through the broadcast.
    rebuild();
}

TimeSigChangesComp::~TimeSigChangesComp()
{
    // The visible time would otherwise go on notifying a row that no longer exists.
    visibleTime.removeListener(this);
}

void TimeSigChangesComp::broadcasterChanged(Broadcaster&)
{
    rebuild();
}

void TimeSigChangesComp::rebuild()
{
    // Cleared along with the items, because setHovered and paint use the index without checking it
    // against the list's size.
    hovered.reset();
    items.clear();

    // The wider number sets the width: for 12/8 with "12" at 14 px and "8" at 7 px it is 14, and
    // the area becomes 22 px wide.
    for (const auto& mark : visibleTime.getSignatureMarks())
        items.push_back({mark.bar, mark.tick, mark.x, mark.numerator, mark.denominator,
                         std::max(font.getStringWidth(juce::String(mark.numerator)),
                                  font.getStringWidth(juce::String(mark.denominator)))});

    repaint();
}

juce::Rectangle<int> TimeSigChangesComp::areaOf(const Item& item) const
{
    // The extra 8 px must match the test in paint that skips signatures left of the row, or one
    // still partly in view could vanish.
    return {item.x, 0, item.width + 8, getHeight() - 1};
}

std::optional<size_t> TimeSigChangesComp::itemAt(juce::Point<int> point) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (areaOf(items[i]).contains(point))
            return i;
    return std::nullopt;
}

void TimeSigChangesComp::setHovered(std::optional<size_t> item)
{
    // Mouse moves within one signature end here and cause no repaint.
    if (item == hovered)
        return;

    if (hovered)
        repaint(areaOf(items[*hovered]));
    hovered = item;
    if (hovered)
        repaint(areaOf(items[*hovered]));
}

void TimeSigChangesComp::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff101010));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
    g.setFont(font);
    int limit = getWidth();

    // The last signature is drawn first, as each one sets the limit for the one before it. With
    // signatures at 50 and 70, the earlier is clipped to x below 68.
    for (size_t i = items.size(); i-- > 0;)
    {
        const auto& item = items[i];
        if (item.x >= getWidth() || item.x + item.width + 8 <= 0)
            continue;

        juce::Graphics::ScopedSaveState state(g);
        // A neighbour at x = 0 or 1 makes the limit negative; the clip width then stays at 0 and
        // nothing is drawn.
        g.reduceClipRegion(0, 0, std::max(limit, 0), getHeight());

        // Skips the drawing of signatures outside the region being repainted, but the limit below
        // is still updated for the next pass.
        if (g.getClipBounds().intersects(areaOf(item)))
        {
            if (item.bar != 0)
            {
                g.setColour(juce::Colour(0xff101010));
                g.fillRect(item.x, 0, 1, getHeight() - 1);
            }

            // At a height of 32 the numerator gets rows 2 to 17 and the denominator 16 to 29,
            // which keeps it off the bottom line.
            const int half = getHeight() / 2;
            g.setColour(getStyleColour(hovered == i ? 6 : 5));
            g.drawText(juce::String(item.numerator), item.x + 4, 2, item.width + 6, half,
                       juce::Justification::centredLeft, false);
            g.drawText(juce::String(item.denominator), item.x + 4, half, item.width + 6, half - 2,
                       juce::Justification::centredLeft, false);
        }

        limit = item.x - 2;
    }
}

void TimeSigChangesComp::mouseMove(const juce::MouseEvent& e)
{
    setHovered(itemAt(e.getPosition()));
}

void TimeSigChangesComp::mouseExit(const juce::MouseEvent&)
{
    repaint();
    hovered.reset();
}

void TimeSigChangesComp::openDialog(int bar, int pressX)
{
    // The press is in the row's coordinates and the dialog wants the body's. A press at x = 300
    // gives a left edge of 184, so the 232 px dialog is centred on it.
    const auto point = body.getLocalPoint(
        this, juce::Point<int>(pressX - TimeSignatureDialog::centreOffset, getHeight() + 2));
    if (operations != nullptr)
        operations->showTimeSignatureDialog(bar, point);
    else
        TimeSignatureDialog::show(body, bar, point);
}

void TimeSigChangesComp::mouseDown(const juce::MouseEvent& e)
{
    const auto under = itemAt(e.getPosition());

    if (e.mods.isLeftButtonDown() && under)
    {
        openDialog(items[*under].bar, e.x);
        return;
    }

    const auto tick = snappedTickAt(body, e.x);
    // A right press moves the caret too, before its menu opens.
    body.setCaretPosition(tick, false);

    if (!e.mods.isRightButtonDown())
        return;

    const MenuStruct menu{under ? items[*under].bar : body.getBarTimeline().barIndexAt(tick),
                          e.getPosition()};
    // The menu answers later, so the body is held across the wait and released by menuChosen.
    body.hold();
    // The row may be deleted while the menu is open; the callback then does nothing.
    const juce::Component::SafePointer<TimeSigChangesComp> self(this);
    makeMenu(menu.bar).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                     [self, menu](int result)
                                     {
                                         if (auto* row = self.getComponent())
                                             row->menuChosen(result, menu);
                                     });
}

juce::PopupMenu TimeSigChangesComp::makeMenu(int bar) const
{
    juce::PopupMenu menu;
    // Bars count from 0 in the code and from 1 on screen.
    menu.addSectionHeader("Bar " + juce::String(bar + 1));

    if (body.getEditor().getServices().metre.getTimeSignatures().count(bar) != 0)
    {
        menu.addItem(editOrAddItem, "Edit Time Signature");
        if (bar != 0)
            menu.addItem(removeItem, "Remove Time Signature");
    }
    else
        menu.addItem(editOrAddItem, "Add Time Signature");

    return menu;
}

void TimeSigChangesComp::menuChosen(int result, MenuStruct menu)
{
    // The bar test repeats the menu's own rule, so a remove answer for bar 0 changes nothing even
    // if it comes from elsewhere.
    if (result == editOrAddItem)
        openDialog(menu.bar, menu.position.x);
    else if (result == removeItem && menu.bar != 0)
        body.getEditor().getActionHandler().performAction(
            metre::makeRemoveTimeSigAction(body.getEditor().getServices().metre, menu.bar), false);

    body.release();
}

void TimeSigChangesComp::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    // Off a signature this is the way to add one: the dialog opens for the bar at the snapped
    // tick.
    const auto under = itemAt(e.getPosition());
    openDialog(under ? items[*under].bar : body.getBarTimeline().barIndexAt(snappedTickAt(body, e.x)), e.x);
}
