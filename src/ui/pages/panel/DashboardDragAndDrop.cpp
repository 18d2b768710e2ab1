/*
 * Carries a library block from the drag to its creation in the patch. Being asked about a drag
 * makes the helper, each move places a ghost and picks the macro under the pointer, and a drop
 * creates the block at the ghost's position in that target. The helper holds the whole state of
 * one drag, so discarding it on exit or after the drop also takes away ghost and highlight. Drop
 * relies on the target and position left by the last move.
 */
#include "ui/pages/panel/DashboardDragAndDrop.h"

#include "library/FragmentImport.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/DashboardSettings.h"
#include "ui/pages/panel/DashboardOverlay.h"
#include "widgets/controls/DropIndicator.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

namespace panel
{

// The snap setting is read once, so changing it during a drag has no effect on that drag. Without
// a library the item stays null.
Dashboard::DragAndDropHelper::DragAndDropHelper(Dashboard& c, const juce::String& text)
    : canvas(c), description(text), snap(c.services.settings.isSnapToGrid())
{
    if (c.services.library != nullptr)
        item = library::findFragment(*c.services.library, description);
    if (item != nullptr && item->hasPanel())
    {
        const auto size = item->getPanelSize();
        panelSize = {size.width, size.height};
    }
}

Dashboard::DragAndDropHelper::~DragAndDropHelper()
{
    // Runs before the members are destroyed, while the ghost's bounds can still be read.
    repaintGhostArea();
}

void Dashboard::DragAndDropHelper::repaintGhostArea()
{
    if (ghost != nullptr)
        canvas.repaint(ghost->getBounds().expanded(2));
}

void Dashboard::DragAndDropHelper::move(juce::Point<int> p)
{
    // Made on the first move, so merely asking whether the drag is of interest shows nothing.
    if (ghost == nullptr)
    {
        ghost = component::makeDestinationComponent();
        // Lets the pointer reach what lies under the ghost.
        ghost->setInterceptsMouseClicks(false, false);
        ghost->setSize(panelSize.x, panelSize.y);
        canvas.addAndMakeVisible(*ghost);
    }

    juce::Point<int> origin;
    targetParent = 0;
    // Finds the innermost macro under the pointer; 0 means the canvas itself is the target.
    const int macro = canvas.findObjectAt(p, 0, true);
    if (auto* holder = macro > 0 ? canvas.getHolder(macro) : nullptr;
        holder != nullptr && holder->getWidget())
    {
        if (highlight == nullptr)
        {
            highlight = std::make_unique<MacroHighlight>();
            canvas.addAndMakeVisible(*highlight);
        }
        const auto area = canvas.getBoundsInCanvas(*holder);
        highlight->setBounds(area);
        targetParent = macro;
        origin = area.getPosition();
    }
    else
        highlight.reset();

    // On the grid of the macro it would go into, not on the canvas's.
    auto at = p;
    // With a macro at x = 33 and the pointer at 78, the offset 45 snaps to 50 and the ghost goes
    // to 83.
    if (snap)
        at = origin + juce::Point<int>(snapToPanelGrid(p.x - origin.x), snapToPanelGrid(p.y - origin.y));

    const juce::Rectangle<int> wanted(at.x, at.y, panelSize.x, panelSize.y);
    if (wanted != ghost->getBounds())
    {
        // Clears the old place, including the 2 px around it, before the ghost leaves it.
        repaintGhostArea();
        ghost->setBounds(wanted);
    }
    // Ghost and highlight are siblings of the overlay, which has to stay above them.
    if (canvas.overlay != nullptr)
        canvas.overlay->toFront(false);

    if (auto* viewport = canvas.findParentComponentOfClass<juce::Viewport>())
    {
        const auto inViewport = viewport->getLocalPoint(&canvas, p);
        // Within 20 px of the viewport's edge the view scrolls, by at most 10 px at a time. The
        // auto-repeat sends further drag events every 30 ms, so scrolling goes on while the mouse
        // is held still.
        if (viewport->autoScroll(inViewport.x, inViewport.y, 20, 10))
            juce::Desktop::getInstance().beginDragAutoRepeat(30);
    }
}

bool Dashboard::DragAndDropHelper::drop()
{
    highlight.reset();
    if (!isUsable() || ghost == nullptr || !item->canCreateIn(targetParent))
        return false;

    // The ghost is placed in canvas coordinates, but a macro's objects are placed relative to its
    // widget: a ghost at (83, 40) over a macro at (33, 20) gives (50, 20).
    auto at = ghost->getPosition();
    if (targetParent != 0)
        if (auto* holder = canvas.getHolder(targetParent);
            holder != nullptr && holder->getWidget() != nullptr)
            at = holder->getWidget()->getLocalPoint(&canvas, at);

    const auto& services = canvas.services;
    module::Placement placement;
    placement.onPanel = true;
    placement.panelX = at.x;
    placement.panelY = at.y;
    const auto result =
        library::instantiateFragment(item, placement, services.patch, services.lanes, services.playlist,
                                     targetParent, services.actions, services.selection, services.cables);
    if (result.inserted && result.hasPanelArea)
        canvas.scrollToShow(targetParent, result.panelArea);
    // Lets the arrow keys reach the canvas straight after the drop.
    canvas.grabKeyboardFocus();
    return result.inserted;
}

void Dashboard::DragAndDropHelper::MacroHighlight::paint(juce::Graphics& g)
{
    g.setColour(Theme::getInstance()->getColour(13));
    g.drawRect(getLocalBounds(), 2);
}

//==============================================================================
bool Dashboard::isInterestedInDragSource(const SourceDetails& details)
{
    if (!isEditing())
        return false;
    const auto text = details.description.toString();
    // The question can come repeatedly during one drag, so the helper is reused while the
    // description stays the same and replaced when another block is dragged.
    if (drag != nullptr && drag->getDescription() != text)
        drag.reset();
    if (drag == nullptr)
        drag = std::make_unique<DragAndDropHelper>(*this, text);
    return drag->isUsable();
}

void Dashboard::itemDragEnter(const SourceDetails& details)
{
    services.selection.clear();
    itemDragMove(details);
}

void Dashboard::itemDragMove(const SourceDetails& details)
{
    if (drag != nullptr)
        drag->move(details.localPosition.toInt());
}

void Dashboard::itemDragExit(const SourceDetails&)
{
    // Coming back over the canvas starts with a new helper from isInterestedInDragSource.
    drag.reset();
}

void Dashboard::itemDropped(const SourceDetails&)
{
    if (drag != nullptr)
        drag->drop();
    // Needed whether or not the drop created anything, as the ghost would otherwise stay on the
    // canvas.
    drag.reset();
}

juce::Component* Dashboard::getDragGhost() const
{
    return drag != nullptr ? drag->getGhost() : nullptr;
}

} // namespace panel
