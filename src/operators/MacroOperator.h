#pragma once

#include "operators/UiOperator.h"
#include "patch/operators/LevelViewPosition.h"
#include "patch/operators/OperatorList.h"
#include "patch/Patch.h"
#include "patch/pins/VectorPinSorter.h"
#include "values/attributes/AttributeRelay.h"

#include <map>
#include <memory>
#include <vector>

class AttrBool;
class CnAttrInt;
class ColourProperty;

/**
    The "macro" operator (type 14): a sub-patch whose inner operators have it as
    their parent. It owns the list of its inner level (the patch fills it) and
    shows each inner inlet or outlet module as one of its own pins, keyed by
    that module's id, named after it and ordered by where it sits in the
    macro's graph (top to bottom, then left to right).

    Inlet modules: "data inlet" (15), "active data inlet" (91, a triggering
    pin), "MIDI inlet" (17), "memory inlet" (153); outlet modules: "data
    outlet" (16), "MIDI outlet" (18), "memory outlet" (154). The pins are
    rebuilt whenever such a module is added, removed, moved or renamed.

    The macro routes no values itself: a cable at one of its pins is resolved to
    the inner module when the runtime snapshot is built. Message thread.
*/
class MacroOperator : public UiOperator, public Patch::OpCollectionListener, public patch::LevelViewPosition
{
public:
    static constexpr operators::TypeId typeId = 14;

    /**
        Watches one inner pin module's "graphBounds" and "name" and rebuilds the macro's
        pins on a change. It lets go by itself when the module leaves the patch, so that
        it never outlives what it watches, whatever order the patch destroys them in.
    */
    class PinOpListener : private AttributeRelay::Listener, private Operator::Listener
    {
    public:
        PinOpListener(MacroOperator& owner, Operator& watched);
        ~PinOpListener() override;

    private:
        void attributeChanged(PersistableAttribute& changed) override;
        void operatorRemoved(Operator* op) override;

        MacroOperator& owner;
        Operator& watched;
        AttributeRelay relay{*this};
    };

    MacroOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);
    ~MacroOperator() override;

    /** The inner level, in display order. */
    OperatorList* getChildren() override { return &children; }

    /** The patch's notifications: only this macro's own pin modules matter. */
    void operatorAdded(Operator* op) override;
    void operatorRemoved(Operator* op) override;

    /** The panel's macro control. */
    int accept(OperatorVisitor& visitor) override;

    /** Stops watching the inner modules before the patch destroys them in any order. */
    void release() override;

    /** The graph editor's scroll position inside the macro; run-time state, (0, 0) at first. */
    juce::Point<int> getViewPosition() const noexcept { return viewPosition; }
    void setViewPosition(juce::Point<int> position) noexcept { viewPosition = position; }
    juce::Point<int> getLevelViewPosition() const override { return viewPosition; }
    void setLevelViewPosition(juce::Point<int> position) override { viewPosition = position; }

    /** The inner "data inlet" modules (type 15 only) in pin order: the macro's arguments for editors. */
    std::vector<Operator*> getDataInlets() const;

    /** Whether the type makes a pin of a macro that contains it. */
    static bool isPinModule(operators::TypeId type) noexcept;

    AttrBool& getIsFilled() const noexcept { return *isFilled; }
    AttrBool& getIsStroked() const noexcept { return *isStroked; }
    ColourProperty& getFillColour() const noexcept { return *fillColour; }
    ColourProperty& getStrokeColour() const noexcept { return *strokeColour; }
    CnAttrInt& getStrokeThickness() const noexcept { return *strokeThickness; }

private:
    /** Clears both pin lists and adds one pin per inner pin module, in graph order; broadcasts both. */
    void rebuildPins();
    bool isOwnPinModule(const Operator* op) const noexcept;

    OperatorList children;
    std::map<Operator*, std::unique_ptr<PinOpListener>> pinWatchers;
    VectorPinSorter inletSorter, outletSorter;
    juce::Point<int> viewPosition;
    AttrBool* isFilled = nullptr;
    AttrBool* isStroked = nullptr;
    ColourProperty* fillColour = nullptr;
    ColourProperty* strokeColour = nullptr;
    CnAttrInt* strokeThickness = nullptr;
};
