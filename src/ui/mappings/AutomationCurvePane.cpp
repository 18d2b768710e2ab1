/*
 * Provides the pane that maps an automation curve to a target, either a new curve or one picked
 * from the drop-down. The radio buttons choose the branch and apply() carries it out: an existing
 * curve needs just a mapping, while a new one needs a curve, a lane for it and a mapping, grouped
 * into one undo step. The two actions at the top name their curve by id and not by pointer, so
 * they still work after the curve object has been replaced. AutomationCurveManualMapper holds the
 * curves and lanes and hands them to each pane it creates.
 */
#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/LaneActions.h"
#include "mappings/ControllerMappings.h"
#include "mappings/MappingActions.h"
#include "ui/mappings/ManualMapper.h"
#include "widgets/buttons/TextRadioButton.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"

namespace controller
{

namespace
{

const juce::String newCurveName = "new automation curve";

/** Makes a curve under an id; undo deletes it again. */
class AddCurveAction : public AbstractAction
{
public:
    AddCurveAction(arrange::AutomationCurves& c, int i) : curves(c), id(i) {}
    // Redo makes the curve under the same id again, so a lane or a mapping that names this id fits
    // it again.
    bool perform() override { return curves.createCurve(id, newCurveName) != nullptr; }
    bool undo() override
    {
        curves.removeCurve(id);
        return true;
    }

private:
    arrange::AutomationCurves& curves;
    const int id;
};

/** Renames the curve with the id, found anew each time; false when it has gone. */
class RenameCurveAction : public AbstractAction
{
public:
    RenameCurveAction(arrange::AutomationCurves& c, int i, juce::String from, juce::String to)
        : curves(c), id(i), oldName(std::move(from)), newName(std::move(to))
    {
    }
    bool perform() override { return rename(newName); }
    bool undo() override { return rename(oldName); }

private:
    bool rename(const juce::String& name)
    {
        auto* curve = curves.find(id);
        if (curve == nullptr)
            return false;
        curve->setName(name);
        return true;
    }

    arrange::AutomationCurves& curves;
    const int id;
    const juce::String oldName, newName;
};

class AutomationCurvePane : public ManualMapper::Pane, private mivo::RadioButton::Listener
{
public:
    AutomationCurvePane(const Tag& t, ControllerMappings& m, ActionHandler& a, arrange::AutomationCurves& c,
                        arrange::Lanes& l)
        : target(t), mappings(m), actions(a), curves(c), lanes(l),
          createNew(std::make_unique<mivo::TextRadioButton>("Create new automation curve", 1, 0)),
          useExisting(std::make_unique<mivo::TextRadioButton>("Use existing automation curve", 1, 1)),
          existing(component::makeRoundedDropDown())
    {
        createNew->setBounds(0, 0, createNew->getIdealWidth(), 22);
        useExisting->setBounds(0, 24, useExisting->getIdealWidth(), 22);
        existing->setBounds(24, 48, 0, 22);

        std::vector<DropDown::Item> items;
        // The item ids are the curve ids, so apply() can use the selected id as it is.
        for (int i = 0; i < curves.getNumCurves(); ++i)
            if (auto* curve = curves.curveAt(i))
                items.push_back(DropDown::Item::item(curve->getId(), curve->getName()));
        existing->setItems(items);
        existing->selectFirstIfInvalid(false);

        const bool haveCurves = !items.empty();
        // Without curves the second option is disabled and the first is selected, whatever the
        // remembered choice says.
        useExisting->setEnabled(haveCurves);
        (haveCurves && ManualMapperMemory::get().automationUsedExisting ? useExisting : createNew)
            ->selectInGroup(false);

        for (auto* child :
             std::initializer_list<juce::Component*>{createNew.get(), useExisting.get(), existing.get()})
            addAndMakeVisible(child);
        createNew->addListener(this);
        useExisting->addListener(this);
        // The first selection was made before the listeners were added, so the drop-down's state
        // is set here by hand.
        updateEnablement();
    }

    ~AutomationCurvePane() override
    {
        createNew->removeListener(this);
        useExisting->removeListener(this);
    }

    // The 24 are the left indent; the width is 0 until the pane gets its own size.
    void resized() override { existing->setSize(juce::jmax(0, getWidth() - 24), 22); }

    bool apply() override
    {
        auto& memory = ManualMapperMemory::get();
        memory.automationUsedExisting = useExisting->isSelected();

        if (useExisting->isSelected())
        {
            const auto id = existing->getSelectedId();
            // Curve ids are taken to be above zero; anything else means that no curve is picked.
            if (id <= 0)
                return false;
            auto action = makeNewMappingAction(makeAutomationCurveSourceTag(id), target, mappings);
            return action != nullptr && actions.performAction(action, false);
        }

        // The id is fixed before the curve exists, so the source tag, the lane and the mapping can
        // all name it in actions built ahead of time.
        const auto id = curves.freeId();
        const auto source = makeAutomationCurveSourceTag(id);
        auto compound = std::make_shared<CompoundAction>();
        // The curve goes first, since the lane and the mapping refer to it.
        compound->add(makeNotifyAction(curves, std::make_shared<AddCurveAction>(curves, id)));
        compound->add(
            makeNotifyAction(lanes, module::makeAddLaneAction(lanes, arrange::Lane::automationLane, id, -1)));
        if (auto mapping = makeNewMappingAction(source, target, mappings))
            compound->add(mapping);

        if (!actions.performAction(compound, false))
            return false;

        // The mapping is looked up by its two tags because the action doesn't hand it back; its
        // sink supplies the curve's final name.
        auto* made = mappings.getMapping(mappings.indexOf(source, target));
        if (made == nullptr)
            return false;

        // The name only exists once the mapping does; the rename joins the step already recorded, so
        // one undo takes back the name, the mapping, the lane and the curve together.
        auto rename = makeNotifyAction(
            curves, std::make_shared<RenameCurveAction>(curves, id, newCurveName, made->getSink().getName()));
        // Performed here directly, since the compound has already run; a rename that fails is left
        // out of the undo step.
        if (rename->perform())
            compound->add(std::move(rename));

        return true;
    }

private:
    void radioButtonSelected(mivo::RadioButton*, int, int) override { updateEnablement(); }
    // The drop-down is usable only with "Use existing automation curve" selected and at least one
    // curve to choose.
    void updateEnablement() { existing->setEnabled(!createNew->isSelected() && useExisting->isEnabled()); }

    const Tag target;
    ControllerMappings& mappings;
    ActionHandler& actions;
    arrange::AutomationCurves& curves;
    arrange::Lanes& lanes;
    std::unique_ptr<mivo::TextRadioButton> createNew, useExisting;
    std::unique_ptr<RoundedDropDown> existing;
};

} // namespace

AutomationCurveManualMapper::AutomationCurveManualMapper(arrange::AutomationCurves& c, arrange::Lanes& l)
    : curves(c), lanes(l)
{
}

std::unique_ptr<ManualMapper::Pane>
AutomationCurveManualMapper::createPane(const Tag& t, ControllerMappings& m, ActionHandler& a)
{
    return std::make_unique<AutomationCurvePane>(t, m, a, curves, lanes);
}

} // namespace controller
