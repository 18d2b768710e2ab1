/*
 * Gives the panel tests a working patch with the editor's services around it, and helpers to play
 * gestures and count what operators send. A test adds an operator, may wire it to the recorder
 * with listen(), builds its control with controllerFor() or make(), and acts on the widget.
 * Nothing moves on its own: the test ticks operators through sends(), dispatches the
 * subscriptions, ticks the frames and advances the undo clock. Members are built from the ones
 * declared above them, so their order matters.
 */
#pragma once

#include "foundation/queues/MessageQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "operators/BuiltInOperators.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"
#include "patch/cables/Connection.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/settings/DashboardChange.h"
#include "patch/settings/DashboardSettings.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/panel/PanelServices.h"
#include "ui/pages/panel/SubComponentFactoryImpl.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/perframe/PerFrame.h"

#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"
#include "support/MessageLoop.h"
#include "support/OperatorEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

namespace panelrig
{

/** A press, drag or release at `at`, pressed first at `pressedAt`, handed straight to the component. */
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event's target and its origin, so both points are in its own
    // coordinates. The final false marks the mouse as not dragged, even for events passed to
    // mouseDrag(); a widget can still measure the distance from the press.
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, clicks, false);
}

/** A left press at `from`, drags through `path`, the release at its last point. */
inline void drag(juce::Component& c, juce::Point<int> from, std::initializer_list<juce::Point<int>> path,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // The handlers are called directly, past JUCE's hit test and its mouse listeners. A test that
    // depends on either has to send its events through a window's peer.
    c.mouseDown(mouseAt(c, from, from, mods));
    // With an empty path the release falls on the press itself, which is what makes click() a
    // click.
    auto last = from;
    for (auto p : path)
    {
        c.mouseDrag(mouseAt(c, p, from, mods));
        last = p;
    }
    c.mouseUp(mouseAt(c, last, from, mods));
}

inline void click(juce::Component& c, juce::Point<int> at,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    drag(c, at, {}, mods);
}

/** Counts what reaches its inlets. */
class Recorder : public Operator
{
public:
    // The recorder stays outside the patch, under an id far above those the tests use.
    explicit Recorder(testsupport::OperatorEngine& engine) : Operator(99999, 99999, 1, nullptr, engine.common)
    {
    }
    bool doReceive(int, const vm::Object*, dataflow::CallState&) override
    {
        // Counts each value whatever its inlet or content, so tests compare how many arrived and
        // not what they were.
        ++arrivals;
        return true;
    }
    int arrivals = 0;
};

/**
    A patch of the built-in operators with the editor's services around it: a
    real undo history whose clock the test moves, real local mappings, the
    value subscriptions (dispatched by the test), the frame tick (ticked by
    the test), both settings sections and the factory over them.
*/
class PanelFixture : public ::testing::Test
{
protected:
    PanelFixture()
    {
        // This local hides the PanelServices member of the same name. Its fields must be filled in
        // before the operator factory is built from it.
        auto services = engine.services(random);
        services.document.patch = patch.get();
        services.realTime.messageQueue = &uiQueue;
        services.core.prepared = &prepared;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        // The built-in types are registered before the patch gets the factory, so add() can create
        // them from the start.
        operators::registerBuiltInOperators(*factory);
        patch->setFactory(factory.get());
    }

    ~PanelFixture() override
    {
        // Runs before any member is destroyed, while operators and connections still exist. An
        // operator passed to listen() must therefore stay in the patch until the test ends, or
        // this pointer dangles.
        for (auto* op : listened)
            op->cleanRunState();
        recorder.cleanRunState();
    }

    /** Wires the operator's outlet (the first unless told) to the recorder, so that sends() sees what its
     * ticks send. */
    void listen(Operator& op, int outlet = 0)
    {
        // The vector owns the connection and the route below holds a plain pointer to it. Growing
        // the vector moves only the unique_ptrs, so pointers handed out earlier stay valid.
        cables.push_back(std::make_unique<Connection>(
            patch::CableId(op.getId(), outlet, recorder.getId(), 0, 0), &op, &recorder));
        std::map<int, std::vector<Connection*>> routes{{outlet, {cables.back().get()}}};
        op.initialiseRuntime();
        op.installConnections(routes);
        listened.push_back(&op);
        // Ticks once and drops the count, so that whatever was pending from the setup is not taken
        // for the result of a later gesture.
        sends(op);
    }

    /** Ticks the operator once: how many values it sent (1 after a signal, 0 without one). */
    int sends(Operator& op)
    {
        // Reset for each call, so the result covers this tick alone and not the sum since
        // listen().
        recorder.arrivals = 0;
        auto state = dataflow::CallState{dataflow::CallState::defaultDepthLimit,
                                         dataflow::CallState::defaultCallLimit, false, 0, 0};
        op.runTick(state);
        return recorder.arrivals;
    }

    Operator& add(operators::TypeId type, int parentId = 0)
    {
        auto* op = patch->createAndActivateOperator(patch->nextFreeId(), patch->nextSerial(), type, parentId,
                                                    -1, 0, 0, nullptr);
        // Thrown because the function returns a reference and has none to give; the message names
        // the type that could not be made.
        if (op == nullptr)
            throw std::runtime_error("no operator of type " + std::to_string(type));
        return *op;
    }

    template <typename T>
    T& add(operators::TypeId type, int parentId = 0)
    {
        // A type number that does not belong to T throws std::bad_cast.
        return dynamic_cast<T&>(add(type, parentId));
    }

    std::unique_ptr<SubComponentController> controllerFor(Operator& op)
    {
        return op.createController(panelFactory);
    }

    template <typename C>
    std::unique_ptr<C> make(Operator& op)
    {
        auto made = controllerFor(op);
        auto* typed = dynamic_cast<C*>(made.get());
        if (typed == nullptr)
            throw std::runtime_error("not the expected controller");
        // Released only after the cast has succeeded. On the throw above, the first pointer still
        // owns the controller and deletes it.
        made.release();
        return std::unique_ptr<C>(typed);
    }

    template <typename T>
    static T& attr(Operator& op, const juce::String& name)
    {
        // A missing name and an attribute of another class both end as null here, and so in the
        // same error.
        auto* found = dynamic_cast<T*>(op.findPersistable(name));
        if (found == nullptr)
            throw std::runtime_error("no attribute " + name.toStdString());
        return *found;
    }

    bool undo() { return history.history.undo(); }
    bool redo() { return history.history.redo(); }
    /** Moves the history's clock past its meld window. */
    void later() { history.now += 1000; }

    testsupport::MessageLoop loop;
    testsupport::OperatorEngine engine;
    // A fixed seed makes each run draw the same numbers.
    std::mt19937 random{1};
    ui::MessageQueue uiQueue{8192};
    std::atomic<bool> prepared{true};
    std::unique_ptr<Patch> patch = std::make_unique<Patch>(nullptr, nullptr);
    std::unique_ptr<OperatorFactoryImpl> factory;
    Recorder recorder{engine};
    // Declared after the patch and the recorder, so the connections go before the operators at
    // their ends.
    std::vector<std::unique_ptr<Connection>> cables;
    std::vector<Operator*> listened;
    testsupport::HistoryHandler history;
    keyboard::Shortcuts shortcuts;
    testsupport::LocalMappingsRig mappings{history, shortcuts};
    AttributeSubscriptions subscriptions;
    PerFrame perFrame;
    RackSettings rack;
    DashboardChange dashboardChange{*patch};
    DashboardSettings dashboard{*patch, dashboardChange};
    // Made from the members above, and needed in turn by the factory below; moving either up would
    // hand out objects that are not built yet.
    panel::PanelServices services{*patch, history, subscriptions, *mappings.local, shortcuts, perFrame};
    panel::SubComponentFactoryImpl panelFactory{services, rack, dashboard};
};

} // namespace panelrig
