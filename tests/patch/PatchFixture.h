#pragma once

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "patch/Patch.h"
#include "patch/TestPatch.h"
#include "patch/operators/LevelViewPosition.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/operators/OperatorList.h"
#include "patch/pins/Pins.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace patchtest
{

/** Counts the order in which postCreate runs across operators. */
extern int postCreateCounter;

/** Module types the test factory makes. */
enum Types
{
    macroType = 14,
    dataInletModule = 15,
    dataOutletModule = 16,
    midiInletModule = 17,
    midiOutletModule = 18,
    plainType = 21,    ///< data inlets 0 and 1, data outlet 0, MIDI inlet 5 and outlet 5
    panelType = 52,    ///< a plain operator with the panel attributes
    sequencerType = 1, ///< a plain operator with "patternConduct"
};

/** How many test operators exist now: what a patch leaks or frees twice shows in it. */
extern int liveTestOps;

/** Every test operator: records when its postCreate ran, and counts itself while it lives. */
class TestOp : public Operator
{
public:
    using Operator::Operator;
    void postCreate() override { postCreateOrder = ++postCreateCounter; }
    int postCreateOrder = 0;

private:
    struct Alive
    {
        Alive() noexcept { ++liveTestOps; }
        ~Alive() { --liveTestOps; }
        Alive(const Alive&) = delete;
        Alive& operator=(const Alive&) = delete;
    } alive;
};

/** A small operator with fixed pins: data inlets 0 and 1, data outlet 0, MIDI inlet and outlet 5. */
class PlainOp : public TestOp
{
public:
    PlainOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    /** Panel-type operators show on the panel when "ShowUiOnPanel" is set. */
    bool isShownOnPanel() override;
    AreaAttribute* getPanelBounds() override;
};

/** A macro: owns its inner level and exposes its inner pin modules as pins keyed by their ids. */
class MacroOp : public TestOp, public Patch::OpCollectionListener, public patch::LevelViewPosition
{
public:
    MacroOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    OperatorList* getChildren() override { return &children; }
    void operatorAdded(Operator* op) override;
    void operatorRemoved(Operator* op) override;
    juce::Point<int> getLevelViewPosition() const override { return view; }
    void setLevelViewPosition(juce::Point<int> position) override { view = position; }

private:
    OperatorList children;
    juce::Point<int> view;
};

/** A macro's inner inlet (an outlet pin 0) or outlet module (an inlet pin 0). */
class PinModule : public TestOp
{
public:
    PinModule(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);
};

class TestFactory : public OperatorFactory
{
public:
    explicit TestFactory(const CommonOpObjs& common) : common(common) {}
    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                             Operator* parent) override;

private:
    CommonOpObjs common;
};

/** Records what a patch announces, one line per event. */
class CollectionLog : public Patch::OpCollectionListener
{
public:
    void operatorAdded(Operator* op) override { events.push_back("+op " + std::to_string(op->getId())); }
    void operatorRemoved(Operator* op) override { events.push_back("-op " + std::to_string(op->getId())); }
    void cableAdded(const patch::CableId& c) override { events.push_back("+cable " + text(c)); }
    void cableRemoved(const patch::CableId& c) override { events.push_back("-cable " + text(c)); }

    static std::string text(const patch::CableId& c);
    std::vector<std::string> events;
};

class PatchFixture : public ::testing::Test, public testsupport::TestPatch
{
protected:
    PatchFixture();

    std::vector<int> idsIn(int parentId);
    std::vector<std::string> consoleTexts();
};

/** A PatchFixture with the real-time services that the built-in operator factory hands its operators. */
class FactoryFixture : public PatchFixture
{
protected:
    FactoryFixture()
    {
        services.realTime.pool = &pool;
        services.realTime.values = &values;
        services.realTime.console = &console;
        services.realTime.argumentsPending = &argumentsPending;
        services.realTime.random = &random;
    }

    std::mt19937 random;
    OperatorServices services;
};

} // namespace patchtest
