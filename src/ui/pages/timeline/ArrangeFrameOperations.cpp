/*
 * Turns the timeline page's key presses and calls into caret moves, selection changes and undoable
 * edits. An edit is gathered as a CompoundAction and handed to the action handler, and methods
 * that add something with a lane look that lane up only after the handler reports success, because
 * the action itself creates it. The lane model, lane selection and settings are shared with the
 * page through the context, while the Body pointer starts null and is tested before use. Revealing
 * a lane goes out to listeners, which may unregister in the middle of a notification.
 */
#include "ui/pages/timeline/ArrangeFrameOperations.h"

#include "arrangement/AddNewCurveAction.h"
#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/CurveActions.h"
#include "arrangement/CurveSinkProvider.h"
#include "arrangement/EnablementProxy.h"
#include "arrangement/Lanes.h"
#include "core/WrapperType.h"
#include "core/document/UiState.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/FragmentImport.h"
#include "library/LaneActions.h"
#include "library/ModuleActions.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Mapping.h"
#include "patch/Patch.h"
#include "patch/clips/Clip.h"
#include "patch/operators/Initialiser.h"
#include "patch/operators/Operator.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/RackSettings.h"
#include "patch/settings/TransportSettings.h"
#include "ui/pages/timeline/AutomationCurveLaneComp.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "ui/pages/timeline/TempoDialog.h"
#include "ui/pages/timeline/TimeSignatureDialog.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/PodAttrBase.h"

namespace
{
constexpr int timelineConduct = 2; // "patternConduct": the sequencer plays what the timeline says
// Type id by which deleteLanes recognises the operators whose "curveId" may name a curve that is
// going.
constexpr operators::TypeId automationOperator = 60;

template <typename T>
std::shared_ptr<AbstractAction> makeSetAttribute(Patch& patch, int operatorId, const juce::String& name,
                                                 typename T::ValueType oldValue,
                                                 typename T::ValueType newValue)
{
    // The accessor is given the patch, operator id and attribute name, not the attribute's
    // address. The caller supplies the old value, so it must be read before the action is
    // performed.
    auto accessor =
        std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<T>>(patch, operatorId, name);
    return std::make_shared<attribute::SetValueAction<T>>(oldValue, newValue, accessor);
}
} // namespace

// The context is held by reference, and the other members are shortcuts into it. The body stays
// null until setBody is called, so methods that need it return early or do nothing before then.
ArrangeFrame::Operations::Operations(const TimelineContext& c)
    : context(c), uiState(c.uiState), actions(c.actions), lanes(c.lanes), laneSelection(c.laneSelection)
{
}

ArrangeFrame::Operations::~Operations()
{
    // A slot nulled by removeListener counts as unregistered, so only a listener that never left
    // trips this.
    jassert(std::all_of(listeners.begin(), listeners.end(), [](Events* l) { return l == nullptr; }));
}

void ArrangeFrame::Operations::addListener(Events* listener)
{
    listeners.push_back(listener);
}

void ArrangeFrame::Operations::removeListener(Events* listener)
{
    for (auto& slot : listeners)
        if (slot == listener)
        {
            // The slot is emptied, not erased, because reveal may be walking the vector by index.
            // With listeners A, B, C, erasing A during its own call would move B to index 0 while
            // the loop goes on to 1, and B would be missed.
            slot = nullptr;
            compact = true;
            break;
        }

    if (notifying == 0 && compact)
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        compact = false;
    }
}

void ArrangeFrame::Operations::reveal(arrange::Lane* lane)
{
    ++notifying;
    // An index and a fresh size() are used because a listener may register another from its
    // callback: push_back can move the storage, which would break iterators. The newcomer is told
    // in the same round.
    for (size_t i = 0; i < listeners.size(); ++i)
        if (auto* listener = listeners[i])
            listener->revealLane(lane);

    // Only the outermost notification compacts, since a nested reveal ends while an outer loop
    // still holds an index.
    if (--notifying == 0 && compact)
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        compact = false;
    }
}

bool ArrangeFrame::Operations::keyPressed(const juce::KeyPress& key)
{
    auto& shortcuts = context.shortcuts;
    const bool shift = key.getModifiers().isShiftDown();

    // The first match wins, so the order decides when two commands share a key. A return of false
    // leaves the key to whoever else handles it, as when the body or a usable clipboard is
    // lacking.
    if (shortcuts.matches("modules--add-mono-seq", key))
        addSequencerLane(operators::types::monoStepSequencer);
    else if (shortcuts.matches("modules--add-poly-seq", key))
        addSequencerLane(operators::types::polyStepSequencer);
    else if (shortcuts.matches("modules--add-grid-seq", key))
        addSequencerLane(operators::types::gridStepSequencer);
    else if (shortcuts.matches("modules--add-aux-seq", key))
        addSequencerLane(operators::types::auxStepSequencer);
    else if (shortcuts.matches("arrangement--add-automation", key))
        addAutomationLane();
    else if (keyboard::isUpKey(key))
        navigateLanes(true, shift);
    else if (keyboard::isDownKey(key))
        navigateLanes(false, shift);
    else if (shortcuts.matches("arrangement--toggle-power", key))
        togglePower();
    else if (shortcuts.matches("arrangement--toggle-auto-scroll", key))
        setFollow(!context.arrangerSettings.isFollow());
    else if (shortcuts.matches("edit--paste", key))
    {
        if (body == nullptr || !clipboard::hasKind(context.clipboard, "ARRANGE//"))
            return false;
        timeline::pasteAt(*body, body->getCaretPosition());
    }
    else if (shortcuts.matches("arrangement--convert-alias-to-new-pattern", key))
    {
        if (body == nullptr)
            return false;
        timeline::convertAliasesToNewPatterns(*body);
    }
    else if (shortcuts.matches("arrangement--new-pattern", key))
    {
        // The lane selected last decides where the pattern goes. The key counts as taken even when
        // nothing is selected or the lane is not a sequencer's.
        auto* lane = laneSelection.isEmpty() ? nullptr : laneSelection.get(laneSelection.size() - 1);
        auto* comp = (body != nullptr && lane != nullptr) ? body->getLaneComponent(lane) : nullptr;
        if (auto* sequencerLane = comp != nullptr ? comp->asStepSeqLaneComp() : nullptr)
            timeline::newPatternAt(*body, *sequencerLane, body->getCaretPosition());
    }
    else if (shortcuts.matches("edit--activate", key))
        uiState.showPageBeside(ui::timelinePage, ui::contextPage);
    else if (keyboard::isLeftKey(key))
        moveCaret(true, shift);
    else if (keyboard::isRightKey(key))
        moveCaret(false, shift);
    else if (shortcuts.matches("arrangement--add-tempo", key))
    {
        if (body == nullptr || !isStandaloneWrapper())
            return false;
        const auto centre = body->getLocalBounds().getCentre();
        showTempoDialog(body->getBarTimeline().barIndexAt(body->getCaretPosition()),
                        centre - juce::Point<int>(TempoDialog::centreOffset, 55));
    }
    else if (shortcuts.matches("arrangement--add-time-sig", key))
    {
        // Looser than the tempo command: a plug-in may also edit time signatures while it runs on
        // internal sync, the same condition under which Body takes its bars from the document and
        // not from the host.
        if (body == nullptr || !(isStandaloneWrapper() || context.transportSettings.isInternalSync()))
            return false;
        const auto centre = body->getLocalBounds().getCentre();
        showTimeSignatureDialog(body->getBarTimeline().barIndexAt(body->getCaretPosition()),
                                centre - juce::Point<int>(TimeSignatureDialog::centreOffset, 70));
    }
    else
        return false;

    return true;
}

void ArrangeFrame::Operations::navigateLanes(bool up, bool extend)
{
    const int n = lanes.size();
    if (n == 0)
        return;

    // The lane selected last is the starting point; -1 means there is none, or that it is no
    // longer in the list.
    int i = -1;
    if (!laneSelection.isEmpty())
        for (int k = 0; k < n; ++k)
            if (lanes.getLane(k) == laneSelection.get(laneSelection.size() - 1))
                i = k;

    // With five lanes and no starting point, up goes to lane 4 and down to lane 0. From lane 0, up
    // stays at 0, so the ends do not wrap round.
    if (up)
        i = (i == -1) ? n - 1 : std::max(0, i - 1);
    else
        i = (i == -1) ? 0 : std::min(n - 1, i + 1);

    auto* lane = lanes.getLane(i);
    laneSelection.select(lane, !extend);
    reveal(lane);
}

void ArrangeFrame::Operations::moveCaret(bool left, bool extend)
{
    if (body == nullptr)
        return;

    const auto& bars = body->getBarTimeline();
    const auto old = body->getCaretPosition();
    const int division = body->getGridDivision();
    const auto next = left ? bars.previousDivision(old, division)
                           : std::max<std::int64_t>(0, bars.nextDivision(old, division));

    // The old position was read before this call because extendRangeSelection needs it as the
    // anchor. A move without shift drops the anchor, so the next shifted move starts a new range.
    body->setCaretPosition(next, true);

    if (extend)
        extendRangeSelection(old, next);
    else
        body->clearRangeAnchor();
}

void ArrangeFrame::Operations::extendRangeSelection(std::int64_t oldCaret, std::int64_t newCaret)
{
    if (body == nullptr)
        return;

    auto& selection = body->getObjectSelection();

    // The first extended step pins the anchor where the caret stood and empties both selection and
    // base. Later steps keep the anchor, so the range can shrink again or flip to its other side.
    if (!body->hasRangeAnchor())
    {
        body->setRangeAnchor(oldCaret);
        selection.setSelection({}, {});
        selection.setBase({}, {});
    }

    const auto start = std::min(body->getRangeAnchor(), newCaret);
    const auto end = std::max(body->getRangeAnchor(), newCaret);
    arrange::ArrObjectSelection::CurveElements elements;
    arrange::ArrObjectSelection::ClipBlocks clips;

    for (auto* comp : body->getLaneComponents())
    {
        if (auto* sequencerLane = comp->asStepSeqLaneComp())
        {
            // Both ends are inclusive: for a range of 960 to 1920, a clip from 0 to 960 is taken
            // because it touches the start.
            for (auto* block : sequencerLane->getBlocks())
                if (block->getClip().getEnd() >= start && block->getClip().getStart() <= end)
                    clips.insert(block);
        }
        else if (auto* curveLane = comp->asCurveLaneComp())
        {
            auto& curve = curveLane->getCurve();
            if (curve.getNumSegments() == 0)
                continue;

            // Segments from first to last go in whole, but the first one's point only if its own
            // tick is in range. If the range is 480 to 1200 and the segments found start at 0 and
            // 960, both segments are selected but only the point at 960. An empty curve was passed
            // over above, having no segment to find.
            const int first = curve.findSegment(start), last = curve.findSegment(end);
            for (int i = first; i <= last; ++i)
            {
                elements.insert({curve.getId(), arrange::ArrObjectSelection::CurveElement::segment, i});
                const auto tick = curve.getSegmentTick(i);
                if (i > first || (tick >= start && tick <= end))
                    elements.insert({curve.getId(), arrange::ArrObjectSelection::CurveElement::point, i});
            }
        }
    }

    selection.combineWithBase(elements, clips);
}

void ArrangeFrame::Operations::addSequencerLane(int operatorType)
{
    auto& patch = context.patch;
    auto& laneSection = context.laneSection;
    // The id is fixed before anything is performed, because the module and its lane must carry the
    // same one. The module is created first, since Body can build a lane's component only if it
    // finds a sequencer with the lane's id.
    const int id = patch.nextFreeId();

    auto compound = std::make_shared<CompoundAction>();
    std::shared_ptr<const module::Initialiser> conduct = module::makeSeqConductInitialiser(timelineConduct);
    compound->add(module::makeCreateModuleAction(id, operatorType, patch, context.rackSettings.getLayer(),
                                                 module::Placement{}, conduct));
    compound->add(makeNotifyAction(
        laneSection, module::makeAddLaneAction(laneSection, arrange::Lane::sequencerLane, id, -1)));

    if (!actions.performAction(compound, false))
        return;

    if (auto* lane = lanes.findSequencerLane(id))
    {
        laneSelection.select(lane, true);
        reveal(lane);
    }
}

void ArrangeFrame::Operations::addLaneForSequencer(Operator& sequencer)
{
    auto& patch = context.patch;
    auto& laneSection = context.laneSection;
    // The cast gives null if the attribute is absent or of another kind; the sequencer then gets
    // its lane and its playing mode is left alone. Otherwise both changes share one compound and
    // are undone together.
    auto* conduct = dynamic_cast<AttrEnum*>(sequencer.findPersistable("patternConduct"));

    auto compound = std::make_shared<CompoundAction>();
    if (conduct != nullptr)
        compound->add(makeSetAttribute<AttrEnum>(patch, sequencer.getId(), "patternConduct",
                                                 conduct->getValue(), timelineConduct));
    compound->add(
        module::makeAddLaneAction(laneSection, arrange::Lane::sequencerLane, sequencer.getId(), -1));
    actions.performAction(makeNotifyAction(laneSection, compound), false);
}

void ArrangeFrame::Operations::addAutomationLane()
{
    auto& curves = context.curves;
    auto& laneSection = context.laneSection;
    // As with a sequencer, one id joins the two halves, and the curve is added before the lane so
    // that Body finds it when the lane appears.
    const int id = curves.freeId();

    auto compound = std::make_shared<CompoundAction>();
    compound->add(makeNotifyAction(curves, arrange::makeAddNewCurveAction(curves, id, curves.uniqueName())));
    compound->add(makeNotifyAction(
        laneSection, module::makeAddLaneAction(laneSection, arrange::Lane::automationLane, id, -1)));

    if (!actions.performAction(compound, false))
        return;

    if (auto* lane = lanes.findLane(arrange::Lane::automationLane, id))
        laneSelection.select(lane, true);
}

void ArrangeFrame::Operations::togglePower()
{
    auto& editorPatch = context.patch;
    std::vector<std::unique_ptr<arrange::EnablementProxy>> proxies;

    for (auto* lane : laneSelection.getSelected())
        if (auto proxy =
                arrange::makeEnablementProxy(lane, editorPatch, context.curves, context.subscriptions))
            proxies.push_back(std::move(proxy));

    // A mixed selection is switched on first: on, off, on gives true, and a second call, with all
    // on, gives false. Lanes without a proxy have no say.
    const bool target =
        std::any_of(proxies.begin(), proxies.end(), [](const auto& proxy) { return !proxy->isEnabled(); });

    auto compound = std::make_shared<CompoundAction>();
    for (auto& proxy : proxies)
        if (auto action = proxy->makeSetEnabledAction(target))
            compound->add(action);

    // An empty compound is not performed, so a selection with nothing to switch leaves no undo
    // step.
    if (compound->size() > 0)
        actions.performAction(compound, false);
}

void ArrangeFrame::Operations::deleteLanes(const std::vector<arrange::Lane*>& lanesToDelete)
{
    auto& patch = context.patch;
    auto& laneSection = context.laneSection;
    auto& curves = context.curves;
    auto& mappings = context.mappings;
    // Four separate parts let the loop collect lane by lane while the final order goes by kind,
    // however many lanes are deleted.
    auto lanesPart = std::make_shared<CompoundAction>(), curvesPart = std::make_shared<CompoundAction>(),
         mappingsPart = std::make_shared<CompoundAction>(),
         referencesPart = std::make_shared<CompoundAction>();

    for (auto* lane : lanesToDelete)
    {
        if (lane == nullptr)
            continue;

        lanesPart->add(module::makeDeleteLaneAction(laneSection, lane->getType(), lane->getId()));

        // A sequencer lane needs no more than this: its module stays in the patch, and
        // addLaneForSequencer can give it a lane again.
        if (lane->getType() != arrange::Lane::automationLane)
            continue;

        const int curveId = lane->getId();

        for (auto* op : patch.getAllOperators())
            if (op->getType() == automationOperator)
                if (auto* reference = dynamic_cast<AttrInt*>(op->findPersistable("curveId"));
                    reference != nullptr && reference->getValue() == curveId)
                    referencesPart->add(
                        makeSetAttribute<AttrInt>(patch, op->getId(), "curveId", curveId, -1));

        auto* curve = curves.find(curveId);
        const auto source = controller::makeAutomationCurveSourceTag(curveId);
        // A mapping may be driven by the curve or act on it, so source and sink are both compared.
        // The sink test is skipped when the owner id is empty, as it is for a curve that was not
        // found; otherwise sinks without an owner would match too.
        const auto sinkOwner = curve != nullptr ? curve->getSinkProvider().getOwnerId() : juce::String();

        for (int i = 0; i < mappings.getNumMappings(); ++i)
            if (auto* mapping = mappings.getMapping(i))
                if (mapping->getSourceTag() == source ||
                    (sinkOwner.isNotEmpty() && mapping->getSinkTag().getString("OwnerId") == sinkOwner))
                    mappingsPart->add(mappings.makeRemoveAction(i));

        if (curve != nullptr)
            curvesPart->add(arrange::makeRemoveCurveAction(curves, curveId));
    }

    // What refers to a curve is released first, then the lanes go, and the curves last. A lane
    // component holds a reference to its curve, so the lane should be gone before the curve is.
    auto all = std::make_shared<CompoundAction>();
    if (referencesPart->size() > 0)
        all->add(referencesPart);
    if (mappingsPart->size() > 0)
        all->add(mappingsPart);
    if (lanesPart->size() > 0)
        all->add(makeNotifyAction(laneSection, lanesPart));
    if (curvesPart->size() > 0)
        all->add(makeNotifyAction(curves, curvesPart));

    if (all->size() > 0)
        actions.performAction(all, false);
}

void ArrangeFrame::Operations::setFollow(bool follow)
{
    // The lambdas hold on to the settings object itself, which must outlive the action stored in
    // the undo history.
    auto& settings = context.arrangerSettings;
    changeSetting<bool>(
        follow, [&settings] { return settings.isFollow(); },
        [&settings](bool value) { settings.setFollow(value); }, actions);
}

void ArrangeFrame::Operations::showTempoDialog(int bar, juce::Point<int> point)
{
    if (body != nullptr)
        TempoDialog::show(*body, bar, point);
}

void ArrangeFrame::Operations::showTimeSignatureDialog(int bar, juce::Point<int> point)
{
    if (body != nullptr)
        TimeSignatureDialog::show(*body, bar, point);
}
