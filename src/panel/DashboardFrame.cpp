/*
 * Shows the panel canvas, zoomed, in a scrolling viewport below a row of buttons, and turns key
 * presses into settings changes or canvas calls. Toolbar and keys do not update each other: both
 * write zoom, lock and snap to the shared settings, whose change message makes the toolbar reload
 * its widgets and the frame rescale the canvas. Selection moves go straight to the canvas, while
 * stacking changes are gathered per parent and performed as one action.
 */
#include "panel/DashboardFrame.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "mappings/LocalMappings.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/DashboardSettings.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/layout/RowLayoutComp.h"
#include "widgets/lookandfeel/Theme.h"

#include <set>

namespace panel
{
namespace
{
constexpr double zoomStep = 0.1;
constexpr int buttonSize = 22;

// Ties a button's tooltip to a shortcut. The command is the same id that keyPressed matches, so
// the two strings must stay equal or the tooltip would describe another key.
struct ButtonTip
{
    const char* command;
    const char* text;
};
constexpr ButtonTip lockTip{"view--toggle-lock", "Lock or unlock the graph"};
constexpr ButtonTip snapTip{"view--toggle-snap-to-grid", "Enable or disable snap to grid"};
constexpr ButtonTip parentTip{"dashboard--select-parent", "Move selection to parent"};
constexpr ButtonTip childTip{"dashboard--select-child", "Move selection to child"};
constexpr ButtonTip previousTip{"dashboard--select-prev-sibling", "Move selection to previous sibling"};
constexpr ButtonTip nextTip{"dashboard--select-next-sibling", "Move selection to next sibling"};
} // namespace

//==============================================================================
DashboardFrame::Toolbar::Toolbar(DashboardFrame& owner, const DashboardServices& s)
    : frame(owner), services(s), zoomGroup(std::make_unique<RowLayoutComp>()),
      zoomLeft(std::make_unique<SeperatorComp>()), zoomRight(std::make_unique<SeperatorComp>()),
      zoomIcon(component::makeSearchIcon()), zoom(component::makeFlatSlider(lexical::normalPercent(), 40)),
      lock(component::makeLockToggleButton()), snap(component::makeGridToggleButton()),
      parent(component::makeSvgPushButton("plugin/parent-arrow.svg")),
      child(component::makeSvgPushButton("plugin/child-arrow.svg")),
      previous(component::makeSvgPushButton("plugin/previous.svg")),
      next(component::makeSvgPushButton("plugin/next.svg"))
{
    // The range and interval are in place before followSettings loads the stored zoom into the
    // slider.
    zoom->setMinimum(DashboardSettings::minZoom, false);
    zoom->setMaximum(DashboardSettings::maxZoom, false);
    zoom->setInterval(zoomStep, false);
    zoom->setDefaultValue(1.0);
    zoom->setTooltip("Set the magnification level of the panel");
    followSettings();

    auto& group = zoomGroup->getLayout();
    group.setMargins(0);
    group.add(zoomLeft.get(), RowLayout::ItemSpec(1, 20).setGaps(0));
    group.add(zoomIcon.get(), RowLayout::ItemSpec(14, 14).setGapBefore(0).setGapAfter(2));
    group.add(zoomRight.get(), RowLayout::ItemSpec(1, 20).setGaps(0).setFromEnd(true));
    // Width 0 with stretch gives the slider whatever the icon, separators and gaps leave of the
    // group's width of 260.
    group.add(zoom.get(), RowLayout::ItemSpec(0, buttonSize).setStretch(true).setGapBefore(2).setGapAfter(0));
    for (auto* c :
         std::initializer_list<juce::Component*>{zoomLeft.get(), zoomIcon.get(), zoomRight.get(), zoom.get()})
        zoomGroup->addAndMakeVisible(c);

    row.setStartMargin(10);
    row.setEndMargin(8);
    const auto atEnd = [](int w, int h) { return RowLayout::ItemSpec(w, h).setGaps(6).setFromEnd(true); };
    row.add(lock.get(), atEnd(buttonSize, buttonSize));
    row.add(snap.get(), atEnd(buttonSize, buttonSize));
    row.add(zoomGroup.get(), atEnd(260, buttonSize));
    row.add(next.get(), atEnd(buttonSize, buttonSize));
    row.add(parent.get(), atEnd(buttonSize, buttonSize));
    row.add(child.get(), atEnd(buttonSize, buttonSize));
    row.add(previous.get(), atEnd(buttonSize, buttonSize));
    for (auto* c : std::initializer_list<juce::Component*>{
             lock.get(), snap.get(), zoomGroup.get(), next.get(), parent.get(), child.get(), previous.get()})
        addAndMakeVisible(c);

    setTooltips();
    lock->addListener(this);
    snap->addListener(this);
    for (auto* b : {parent.get(), child.get(), previous.get(), next.get()})
        b->addListener(this);
    zoom->addListener(this);
    services.settings.addListener(this);
    services.shortcuts.addListener(this);
}

DashboardFrame::Toolbar::~Toolbar()
{
    // The settings and shortcuts are reached through services, not owned here, and would otherwise
    // keep a pointer to a destroyed listener.
    services.shortcuts.removeListener(this);
    services.settings.removeListener(this);
    zoom->removeListener(this);
    for (auto* b : {parent.get(), child.get(), previous.get(), next.get()})
        b->removeListener(this);
    snap->removeListener(this);
    lock->removeListener(this);
}

// Edit mode 0 means locked, so the lock button is on for 0 and off for any other mode.
void DashboardFrame::Toolbar::followSettings()
{
    lock->setToggleState(services.settings.getEditMode() == 0, false);
    snap->setToggleState(services.settings.isSnapToGrid(), false);
    zoom->setValue(services.settings.getZoom(), false);
}

// Runs again whenever the shortcuts change, since each text includes a description of the key
// bound at that moment.
void DashboardFrame::Toolbar::setTooltips()
{
    const auto tip = [this](mivo::Button& b, const ButtonTip& t)
    { b.setTooltip(keyboard::appendKeyDescription(t.text, services.shortcuts, t.command)); };
    tip(*lock, lockTip);
    tip(*snap, snapTip);
    tip(*parent, parentTip);
    tip(*child, childTip);
    tip(*previous, previousTip);
    tip(*next, nextTip);
}

// The toolbar is registered with two broadcasters, so whatever is not the shortcuts must be the
// settings.
void DashboardFrame::Toolbar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.shortcuts)
        setTooltips();
    else
        followSettings();
}

// The inverse of followSettings: lock on stores edit mode 0, lock off stores 1.
void DashboardFrame::Toolbar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == lock.get())
        services.settings.setEditMode(on ? 0 : 1);
    else if (button == snap.get())
        services.settings.setSnapToGrid(on);
}

// The results of the selection calls are dropped here, whereas keyPressed returns them to tell
// whether the key was used.
void DashboardFrame::Toolbar::pushButtonClicked(mivo::PushButton* button)
{
    auto& canvas = frame.getDashboard();
    if (button == previous.get())
        canvas.selectPreviousSibling();
    else if (button == next.get())
        canvas.selectNextSibling();
    else if (button == parent.get())
        canvas.selectParent();
    else if (button == child.get())
        canvas.selectChild();
}

// The zoom slider is the one rotary listened to, so the source needs no check. The canvas is
// rescaled by the frame's own settings listener, not from here.
void DashboardFrame::Toolbar::rotaryValueChanged(AbstractRotary*, double value)
{
    services.settings.setZoom(value);
}

void DashboardFrame::Toolbar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(15));
}

void DashboardFrame::Toolbar::resized()
{
    row.layOut(getLocalBounds());
}

//==============================================================================
DashboardFrame::DashboardFrame(const DashboardServices& s)
    : services(s), dashboard(std::make_unique<Dashboard>(s))
{
    container.addAndMakeVisible(*dashboard);
    toolbar = std::make_unique<Toolbar>(*this, services);
    // Passing false keeps ownership here: the container is a plain member, so the viewport must
    // not delete it.
    viewport.setViewedComponent(&container, false);
    addAndMakeVisible(*toolbar);
    addAndMakeVisible(viewport);
    // The stored zoom is applied by hand once, because the listener added below hears later
    // changes only.
    applyZoom();
    services.settings.addListener(this);
}

DashboardFrame::~DashboardFrame()
{
    services.settings.removeListener(this);
    // Members die in reverse order, the container before both the canvas and the viewport, so its
    // links to them are cut while all three still exist.
    viewport.setViewedComponent(nullptr, false);
    container.removeChildComponent(dashboard.get());
}

// The transform scales only how the canvas is drawn and hit, so the container has to be resized to
// match. If updateSize then changes the canvas bounds, the container's childBoundsChanged calls
// fitContainer again.
void DashboardFrame::applyZoom()
{
    dashboard->setTransform(juce::AffineTransform::scale((float)services.settings.getZoom()));
    fitContainer();
    dashboard->updateSize();
}

// The canvas reports its unscaled size, hence the multiplication: 400 by 300 at zoom 1.5 makes the
// container 600 by 450. Fractions of a pixel are cut off.
void DashboardFrame::fitContainer()
{
    const double zoom = services.settings.getZoom();
    container.setSize((int)(zoom * dashboard->getWidth()), (int)(zoom * dashboard->getHeight()));
}

// Only the panel settings are listened to. The zoom is applied again whichever setting changed.
void DashboardFrame::broadcasterChanged(Broadcaster&)
{
    applyZoom();
}

void DashboardFrame::resized()
{
    const auto area = getLocalBounds();
    // In a frame lower than the toolbar, the toolbar shrinks and the viewport gets no height: at
    // height 20 they get 20 and 0.
    const int top = std::min(area.getHeight(), toolbarHeight);
    toolbar->setBounds(area.withHeight(top));
    viewport.setBounds(area.withTrimmedTop(top));
    dashboard->updateSize();
}

// Unlocking is not enough: mapping mode also blocks edits, whatever the lock says.
bool DashboardFrame::isEditable() const
{
    return services.settings.getEditMode() != 0 && !services.mappings.isMappingMode();
}

// The order of the branches matters. Those above the isEditable test also work while the panel is
// locked or in mapping mode, so a command that alters the patch belongs below it. Returning false
// lets the key travel on to the parent component, which also happens when a selection move reports
// false.
bool DashboardFrame::keyPressed(const juce::KeyPress& key)
{
    auto& keys = services.shortcuts;
    auto& settings = services.settings;
    auto& canvas = *dashboard;

    if (keys.matches("view--toggle-lock", key))
        settings.setEditMode(settings.getEditMode() == 1 ? 0 : 1);
    else if (keys.matches("view--toggle-snap-to-grid", key))
        settings.setSnapToGrid(!settings.isSnapToGrid());
    else if (keys.matches("view--zoom-default", key))
        settings.setZoom(1.0);
    else if (keys.matches("view--zoom-in", key))
        settings.setZoom(settings.getZoom() + zoomStep);
    else if (keys.matches("view--zoom-out", key))
        settings.setZoom(settings.getZoom() - zoomStep);
    else if (keys.matches("edit--copy", key))
        canvas.copy();
    else if (keys.matches("edit--select-all", key))
        canvas.selectAll();
    else if (keys.matches("dashboard--select-parent", key))
        return canvas.selectParent();
    else if (keys.matches("dashboard--select-child", key))
        return canvas.selectChild();
    else if (keys.matches("dashboard--select-prev-sibling", key))
        return canvas.selectPreviousSibling();
    else if (keys.matches("dashboard--select-next-sibling", key))
        return canvas.selectNextSibling();
    else if (!isEditable())
        return false;
    else if (keys.matches("edit--paste", key))
        canvas.paste();
    else if (keys.matches("edit--cut", key))
    {
        // Copying comes first, while the selected objects are still in the panel.
        canvas.copy();
        canvas.removeFromPanel();
    }
    else if (keys.matches("edit--duplicate", key))
        canvas.duplicate();
    else if (keys.matches("edit--delete", key))
        canvas.removeFromPanel();
    else if (keys.matches("modules--bring-to-front", key))
        setStackingOrder(true);
    else if (keys.matches("modules--send-to-back", key))
        setStackingOrder(false);
    else
        return false;
    return true;
}

// Only a release on the frame itself clears the selection; events passed on from another component
// leave it alone.
void DashboardFrame::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        services.selection.clear();
}

// Works list by list, since objects are stacked among the children of one parent. With 3 selected
// at the top level and 7 and 9 inside operator 5, the compound holds two actions, one for parent 0
// and one for parent 5.
void DashboardFrame::setStackingOrder(bool toFront)
{
    const auto& ids = services.selection.getSelectionSubject();
    if (ids.empty())
        return;

    std::set<int> parents;
    // Ids that no longer resolve to an operator are skipped, and the set keeps each parent once
    // however many of its children are selected.
    for (const int id : ids)
        if (auto* op = services.patch.findOperator(id))
            parents.insert(op->getParentId());

    auto compound = std::make_shared<CompoundAction>();
    for (const int parentId : parents)
    {
        // Parent 0 is the top level and has no operator to look up; any other parent must still
        // exist before its list is fetched.
        if (parentId != 0 && services.patch.findOperator(parentId) == nullptr)
            continue;
        auto& level = services.patch.getOperatorsIn(parentId);
        std::set<int> chosen;
        for (auto* op : level)
            if (services.selection.contains(op->getId()))
                chosen.insert(op->getId());
        // The last argument is the target index: in a list of four, 4 for the front and 0 for the
        // back.
        if (!chosen.empty())
            compound->add(makeSetOpsZAction(services.patch, chosen, parentId, toFront ? level.size() : 0));
    }
    // With nothing to move, no empty step is performed. The wrapper ties the whole compound to the
    // patch's z-order broadcaster, rather than each list separately.
    if (compound->size() > 0)
        services.actions.performAction(makeNotifyAction(services.patch.getZOrderBroadcaster(), compound),
                                       false);
}

} // namespace panel
