/*
 * Builds the undoable edits of automation curves. The actions hold the collection and a curve id,
 * not a curve pointer, and look the curve up whenever they run, so they still work after a removed
 * curve has been created again as a new object. Value and segment edits are pairs of setters or
 * lambdas run by two small classes; removal keeps a full snapshot instead. Segment edits do not
 * broadcast by themselves, which is why CurveNotifyAction can wrap another action and announce its
 * success.
 */
#include "arrangement/CurveActions.h"

#include "arrangement/AutomationCurves.h"
#include "foundation/undo/AbstractAction.h"

#include <functional>
#include <vector>

namespace arrange
{

namespace
{
/** Applies one of two values to the curve found by id: the new one on perform, the old one on undo. */
template <typename T>
class CurveValueAction : public AbstractAction
{
public:
    using Setter = std::function<void(Curve&, const T&)>;

    // Within the initialisers the argument names mean the parameters, not the members they hide,
    // so the moves empty the constructor's own copies.
    CurveValueAction(AutomationCurves& curves, int curveId, T oldValue, T newValue, Setter setter)
        : curves(curves), curveId(curveId), oldValue(std::move(oldValue)), newValue(std::move(newValue)),
          setter(std::move(setter))
    {
    }

    bool perform() override { return apply(newValue); }
    bool undo() override { return apply(oldValue); }

private:
    // True means that the curve was found, not that its value changed: the setter decides whether
    // there is anything to notify.
    bool apply(const T& value)
    {
        auto* curve = curves.find(curveId);
        if (curve == nullptr)
            return false;
        setter(*curve, value);
        return true;
    }

    AutomationCurves& curves;
    const int curveId;
    const T oldValue;
    const T newValue;
    const Setter setter;
};
/** Runs one of two edits on the curve found by id: forward on perform, backward on undo. */
class CurveEditAction : public AbstractAction
{
public:
    using Edit = std::function<bool(Curve&)>;

    CurveEditAction(AutomationCurves& c, int id, Edit f, Edit b)
        : curves(c), curveId(id), forward(std::move(f)), backward(std::move(b))
    {
    }

    bool perform() override { return apply(forward); }
    bool undo() override { return apply(backward); }

private:
    bool apply(const Edit& edit)
    {
        auto* curve = curves.find(curveId);
        // The null test comes first, so an edit can rely on a live curve; its own false result is
        // passed on.
        return curve != nullptr && edit(*curve);
    }

    AutomationCurves& curves;
    const int curveId;
    const Edit forward;
    const Edit backward;
};

bool isSegment(const Curve& curve, int index)
{
    return juce::isPositiveAndBelow(index, curve.getNumSegments());
}

// Turns the -1 shorthand into a real index for range checks: 4 for a chain of five. An empty chain
// gives -1 again, which isSegment() rejects.
int resolvedIndex(const Curve& curve, int index)
{
    return index == -1 ? curve.getNumSegments() - 1 : index;
}

bool overwrite(Curve& curve, int index, const CurveSegment& segment)
{
    // Checked here because setSegment() returns nothing, so an action could not otherwise report
    // that it changed nothing.
    if (!isSegment(curve, index))
        return false;

    curve.setSegment(index, segment.start, segment.curvature, segment.length);
    return true;
}

// Wraps another action so that listeners hear of the curve once the edit is complete. The curve id
// is given separately, as the inner action does not reveal which curve it touches.
class CurveNotifyAction : public AbstractAction
{
public:
    CurveNotifyAction(AutomationCurves& c, int id, std::shared_ptr<AbstractAction> i)
        : curves(c), curveId(id), inner(std::move(i))
    {
    }

    // The inner action runs while the argument is evaluated, so the broadcast comes after the
    // edit. A missing inner action counts as failure.
    bool perform() override { return notifyIf(inner != nullptr && inner->perform()); }
    bool undo() override { return notifyIf(inner != nullptr && inner->undo()); }

private:
    bool notifyIf(bool succeeded)
    {
        if (!succeeded)
            return false;

        // Looked up after the inner action has run, since that may have removed the curve; the
        // result stays true even if there is no curve left to announce.
        if (auto* curve = curves.find(curveId))
            curve->broadcast();

        return true;
    }

    AutomationCurves& curves;
    const int curveId;
    const std::shared_ptr<AbstractAction> inner;
};

// Removes a curve and can rebuild it from a snapshot. The snapshot is taken in the constructor,
// not in perform(), so changes made to the curve between the two are not restored by undo.
class RemoveCurveAction : public AbstractAction
{
public:
    RemoveCurveAction(AutomationCurves& c, int id) : curves(c), curveId(id)
    {
        const auto* curve = curves.find(curveId);
        if (curve == nullptr)
            return;

        name = curve->getName();
        colour = curve->getColour();
        for (int i = 0; i < curve->getNumSegments(); ++i)
            segments.push_back(curve->getSegment(i));
        curve->getPropertiesSettings().saveToXml(openGroups);
    }

    bool perform() override
    {
        if (curves.find(curveId) == nullptr)
            return false;

        curves.removeCurve(curveId);
        return true;
    }

    bool undo() override
    {
        // A null result means the collection made no curve, and nothing is restored.
        auto* curve = curves.createCurve(curveId, name);
        if (curve == nullptr)
            return false;

        // What the user gave the curve comes back with it, not the defaults of its id.
        curve->setColour(colour);
        curve->getPropertiesSettings().loadFromXml(openGroups);
        // Appending in recorded order rebuilds the same chain, provided the new curve starts
        // without segments, as the Curve constructor leaves it.
        for (const auto& segment : segments)
            curve->insertSegment(-1, segment.start, segment.curvature, segment.length);

        return true;
    }

private:
    AutomationCurves& curves;
    const int curveId;
    juce::String name;
    juce::Colour colour;
    std::vector<CurveSegment> segments;
    juce::XmlElement openGroups{"OpenPropertyGroups"};
};

} // namespace

// Undo sets the old name passed in here, whatever the curve is called when the action first runs,
// so the caller must read it before changing anything.
std::shared_ptr<AbstractAction> makeCurveRenameAction(AutomationCurves& curves, int curveId,
                                                      const juce::String& oldName,
                                                      const juce::String& newName)
{
    return std::make_shared<CurveValueAction<juce::String>>(
        curves, curveId, oldName, newName, [](Curve& c, const juce::String& n) { c.setName(n); });
}

std::shared_ptr<AbstractAction> makeColourCurveAction(AutomationCurves& curves, int curveId,
                                                      juce::Colour oldColour, juce::Colour newColour)
{
    return std::make_shared<CurveValueAction<juce::Colour>>(curves, curveId, oldColour, newColour,
                                                            [](Curve& c, const juce::Colour& colour)
                                                            { c.setColour(colour); });
}

std::shared_ptr<AbstractAction> makeCurveEnablementAction(AutomationCurves& curves, int curveId, bool enabled)
{
    const auto* curve = curves.find(curveId);
    // Read now, so the action must be made before the flag changes. For a curve that is off and a
    // request for on, perform switches it on and undo switches it off again; if both values are
    // equal, neither run signals unless the flag was changed in between.
    const bool old = curve != nullptr && curve->isEnabled();
    return std::make_shared<CurveValueAction<bool>>(curves, curveId, old, enabled,
                                                    [](Curve& c, const bool& on) { c.setEnabled(on); });
}

// Both segments are captured by value, since the action outlives the caller's references. The
// index is taken literally: unlike insertion and removal, -1 does not mean the last segment here
// and makes the action fail.
std::unique_ptr<AbstractAction> makeEditSegmentAction(AutomationCurves& curves, int curveId,
                                                      const CurveSegment& oldSegment,
                                                      const CurveSegment& newSegment, int index)
{
    return std::make_unique<CurveEditAction>(
        curves, curveId, [index, newSegment](Curve& c) { return overwrite(c, index, newSegment); },
        [index, oldSegment](Curve& c) { return overwrite(c, index, oldSegment); });
}

std::unique_ptr<AbstractAction> makeInsertSegmentAction(AutomationCurves& curves, int curveId,
                                                        const CurveSegment& segment, int index)
{
    return std::make_unique<CurveEditAction>(
        curves, curveId,
        [index, segment](Curve& c)
        {
            c.insertSegment(index, segment.start, segment.curvature, segment.length);
            return true;
        },
        [index](Curve& c)
        {
            // The resolved index serves the check only; removeSegment() gets the original one and
            // understands -1 itself. Inserting at index 3 into a chain of three appends, and undo
            // accepts 3 because the chain then has four segments.
            if (!isSegment(c, resolvedIndex(c, index)))
                return false;
            c.removeSegment(index);
            return true;
        });
}

std::unique_ptr<AbstractAction> makeRemoveSegmentAction(AutomationCurves& curves, int curveId, int index)
{
    const auto* curve = curves.find(curveId);
    // If there is no such segment the default one is recorded as a placeholder, and perform
    // reports false as long as the segment is still absent.
    const auto recorded = curve != nullptr && isSegment(*curve, resolvedIndex(*curve, index))
                              ? curve->getSegment(resolvedIndex(*curve, index))
                              : CurveSegment{};

    return std::make_unique<CurveEditAction>(
        curves, curveId,
        [index](Curve& c)
        {
            // Checked again on every run, because the chain may have changed since the action was
            // made.
            if (!isSegment(c, resolvedIndex(c, index)))
                return false;
            c.removeSegment(index);
            return true;
        },
        [index, recorded](Curve& c)
        {
            // With index -1 and a chain of three, perform erases segment 2 and this appends it to
            // the remaining two, so it returns to index 2.
            c.insertSegment(index, recorded.start, recorded.curvature, recorded.length);
            return true;
        });
}

std::unique_ptr<AbstractAction> makeCurveNotifyAction(AutomationCurves& curves, int curveId,
                                                      std::shared_ptr<AbstractAction> inner)
{
    return std::make_unique<CurveNotifyAction>(curves, curveId, std::move(inner));
}

std::shared_ptr<AbstractAction> makeRemoveCurveAction(AutomationCurves& curves, int curveId)
{
    return std::make_shared<RemoveCurveAction>(curves, curveId);
}

} // namespace arrange
