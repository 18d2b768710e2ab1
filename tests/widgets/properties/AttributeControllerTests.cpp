/*
 * Runs the slider, spinner, drop-down and colour controllers against real attributes and checks
 * what reaches the attribute, the history and the listeners. A test wraps an attribute with
 * accessTo, builds a controller on it and acts as the widget would, with begin, set and end calls
 * for a gesture. The notifier decides when listeners hear of a change: synced attributes report
 * inside setValue, anyThread ones when AttributeSubscriptions::dispatch runs. Locals are declared
 * so that the handler, the subscriptions and the attributes outlive the controller, and the
 * controller its BroadcastCount.
 */
#include "ControllerRig.h"

#include "foundation/text/LexicalConverters.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/SliderController.h"
#include "widgets/properties/SpinnerControllers.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/SyncNotifier.h"
#include "widgets/factories/ComponentFactories.h"

#include "support/WindowFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using namespace controllerrig;

namespace
{
// Returns the attribute itself, so that it can be given its notifier and wrapped within one
// expression.
template <typename A>
A& synced(A& attribute)
{
    attribute.addNotifier(std::make_unique<SyncNotifier>());
    return attribute;
}

// A controller over such an attribute needs subscriptions: with a bare SyncNotification its
// constructor throws std::invalid_argument.
template <typename A>
A& anyThread(A& attribute)
{
    attribute.addNotifier(std::make_unique<AsyncNotifier>());
    return attribute;
}

// Registered for its own lifetime, so it has to be destroyed before the broadcaster it watches.
struct BroadcastCount : Broadcaster::Listener
{
    explicit BroadcastCount(Broadcaster& b) : source(b) { source.addListener(this); }
    ~BroadcastCount() override { source.removeListener(this); }
    void broadcasterChanged(Broadcaster&) override { ++count; }
    Broadcaster& source;
    int count = 0;
};

using Controllers = testsupport::GuiFixture;
} // namespace

TEST_F(Controllers, ASliderGestureBackToItsStartRecordsNothing)
{
    HistoryHandler handler;
    CnAttrDouble level(0.5, 0.0, 1.0);
    SliderController<CnAttrDouble> slider(accessTo(synced(level)), SyncNotification(), handler);

    slider.beginChange(0.5);
    slider.setValue(0.8);
    EXPECT_EQ(level.getValue(), 0.8) << "live, before the end";
    slider.setValue(0.5);
    // The gesture is judged by its start and end, 0.5 and 0.5; the 0.8 in between reached the
    // attribute live but leaves no step to undo.
    slider.endChange(0.5);

    EXPECT_EQ(level.getValue(), 0.5);
    EXPECT_EQ(handler.recorded, 0);
    EXPECT_EQ(handler.performed, 0);
}

TEST_F(Controllers, IntegerAndChoiceSlidersRecordTheTruncatedValues)
{
    HistoryHandler handler;
    CnAttrInt count(3, 0, 10);
    AttrEnum choice(8, 3);
    SliderController<CnAttrInt> integer(accessTo(synced(count)), SyncNotification(), handler);
    SliderController<AttrEnum> choices(accessTo(synced(choice)), SyncNotification(), handler);

    // The two controllers are different template instances, so the list needs them cast to their
    // common base.
    for (HorizontalSliderProperty::Controller* c :
         {static_cast<HorizontalSliderProperty::Controller*>(&integer),
          static_cast<HorizontalSliderProperty::Controller*>(&choices)})
    {
        // 3.7 truncates to 3 and 5.2 to 5, so both attributes go from 3 to 5 and undo brings back
        // 3; rounding would have made the start 4.
        c->beginChange(3.7);
        c->setValue(4.9);
        c->setValue(5.2);
        c->endChange(5.2);
        // Moves the clock beyond the half second in which gestures can meld, so that two steps are
        // left to undo.
        handler.now += 1000;
    }
    EXPECT_EQ(count.getValue(), 5);
    EXPECT_EQ(choice.getValue(), 5);
    ASSERT_EQ(handler.recorded, 2);

    handler.history.undo();
    handler.history.undo();
    EXPECT_EQ(count.getValue(), 3);
    EXPECT_EQ(choice.getValue(), 3);
    EXPECT_EQ(choices.getMaximum(), 7.0);
    EXPECT_EQ(integer.getInterval(), 1.0);
}

TEST_F(Controllers, ASliderClampsLiveValuesIntoTheAttributesRange)
{
    HistoryHandler handler;
    CnAttrDouble level(0.5, 0.25, 0.75);
    CnAttrInt count(3, 1, 10);
    SliderController<CnAttrDouble> real(accessTo(synced(level)), SyncNotification(), handler);
    SliderController<CnAttrInt> integer(accessTo(synced(count)), SyncNotification(), handler);

    real.setValue(-3.0);
    EXPECT_EQ(level.getValue(), 0.25);
    real.setValue(9.0);
    EXPECT_EQ(level.getValue(), 0.75);
    // 1e12 does not fit a 32-bit int, so the value has to be limited while it is still a double;
    // converting it first would be undefined behaviour.
    integer.setValue(-1e12);
    EXPECT_EQ(count.getValue(), 1);
    integer.setValue(1e12);
    EXPECT_EQ(count.getValue(), 10);
    EXPECT_EQ(real.getInterval(), 0.0);
    // The default is the value the attribute was built with, not the 0.75 it holds by now.
    EXPECT_EQ(real.getDefaultValue(), 0.5);
}

TEST_F(Controllers, SliderGesturesMeldWithinHalfASecond)
{
    struct Case
    {
        std::uint32_t apart;
        int steps;
    };
    // At 200 ms the two gestures form one step, and undo goes back past both, from 0.6 to 0.0. At
    // 600 ms they stay apart and undo stops at 0.3.
    for (auto c : {Case{200, 1}, Case{600, 2}})
    {
        HistoryHandler handler;
        CnAttrDouble level(0.0, 0.0, 1.0);
        SliderController<CnAttrDouble> slider(accessTo(synced(level)), SyncNotification(), handler);

        slider.beginChange(0.0);
        slider.setValue(0.3);
        slider.endChange(0.3);
        handler.now += c.apart;
        slider.beginChange(0.3);
        slider.setValue(0.6);
        slider.endChange(0.6);

        EXPECT_EQ(handler.steps(), c.steps) << c.apart << " ms apart";
        handler.history.undo();
        EXPECT_EQ(level.getValue(), c.steps == 1 ? 0.0 : 0.3);
    }
}

TEST_F(Controllers, AChoiceOfLeftCentreOrRightIsItsIndex)
{
    HistoryHandler handler;
    AttrEnum side(3, 1);
    DropDownController dropDown(accessTo(synced(side)), {"Left", "Centre", "Right"}, SyncNotification(),
                                handler);

    const auto items = dropDown.getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 0);
    EXPECT_EQ(items[1].id, 1);
    EXPECT_EQ(items[2].id, 2);
    EXPECT_EQ(items[2].text, "Right");
    EXPECT_EQ(dropDown.getSelectedItem(), 1);

    dropDown.setSelectedItem(2);
    EXPECT_EQ(side.getValue(), 2);
}

TEST_F(Controllers, AChoiceNoItemHasChangesNothingAndRecordsNoStep)
{
    HistoryHandler handler;
    AttrEnum side(3, 1);
    // The handler comes first here and last in the test before, so both constructor forms are
    // used.
    DropDownController dropDown(handler, accessTo(synced(side)), {"Left", "Centre", "Right"},
                                SyncNotification());
    BroadcastCount broadcasts(dropDown);

    for (int id : {-2, -1, 3, 128})
    {
        dropDown.setSelectedItem(id);
        EXPECT_EQ(side.getValue(), 1) << id;
    }
    EXPECT_EQ(handler.performed, 0);

    dropDown.setSelectedItem(0);
    EXPECT_EQ(side.getValue(), 0);
    // One broadcast in all also shows that the refused ids sent none.
    EXPECT_EQ(broadcasts.count, 1) << "the row re-reads once the choice landed";
    EXPECT_EQ(handler.steps(), 1);

    handler.history.undo();
    EXPECT_EQ(dropDown.getSelectedItem(), 1);
}

TEST_F(Controllers, AStepSpinnersLimitFollowsItsCountAtTheNextDispatch)
{
    HistoryHandler handler;
    AttributeSubscriptions subscriptions;
    CnAttrInt step(3, 0, 1023), count(16, 1, 1024);
    // The limit is the count less one, 15 for 16 and 7 for 8; the step's own range up to 1023 does
    // not set it.
    StepSpinnerController spinner(accessTo(anyThread(step)), anyThread(count),
                                  AsyncNotification(subscriptions), handler);
    BroadcastCount broadcasts(spinner);
    EXPECT_EQ(spinner.getMinimum(), 0.0);
    EXPECT_EQ(spinner.getMaximum(), 15.0);

    count.setValue(8);
    EXPECT_EQ(broadcasts.count, 0) << "nothing until the editor dispatches";
    subscriptions.dispatch();
    EXPECT_EQ(broadcasts.count, 1);
    EXPECT_EQ(spinner.getMaximum(), 7.0);

    spinner.setValue(5.8);
    EXPECT_EQ(step.getValue(), 5);
}

TEST_F(Controllers, AColourEditEndingOnItsStartRecordsNothing)
{
    HistoryHandler handler;
    ColourProperty colour(juce::Colour(0x80336699));
    ColourAttributeController swatch(handler, accessTo(synced(colour)), true);
    EXPECT_TRUE(swatch.hasAlpha());

    // No colour is passed in, so the start of the edit has to come from the attribute, its alpha
    // of 0x80 included.
    swatch.beginColourChange();
    swatch.setColour(juce::Colours::yellow);
    EXPECT_EQ(colour.getColour(), juce::Colours::yellow);
    swatch.setColour(juce::Colour(0x80336699));
    swatch.endColourChange();
    EXPECT_EQ(handler.performed, 0);

    swatch.beginColourChange();
    swatch.setColour(juce::Colours::yellow);
    swatch.endColourChange();
    ASSERT_EQ(handler.performed, 1);
    handler.history.undo();
    EXPECT_EQ(colour.getColour(), juce::Colour(0x80336699));
}

TEST_F(Controllers, EveryChangeWhoeverMadeItMakesTheControllerBroadcast)
{
    HistoryHandler handler;
    CnAttrInt count(3, 0, 10);
    SpinnerController<CnAttrInt> spinner(accessTo(synced(count)), SyncNotification(), handler, " steps", 2.0);
    BroadcastCount broadcasts(spinner);
    EXPECT_EQ(spinner.getSuffix(), " steps");
    EXPECT_EQ(spinner.getInterval(), 2.0);

    count.setValue(7);
    spinner.setValue(8);
    // Undo takes back the spinner's 8 and returns to the 7 that was written directly, which makes
    // it the third change and the third broadcast.
    handler.history.undo();
    EXPECT_EQ(broadcasts.count, 3);
    EXPECT_EQ(count.getValue(), 7);
}

TEST_F(Controllers, AControllerWhoseAttributeCannotBeFoundIsNotMade)
{
    HistoryHandler handler;
    CnAttrInt count(3, 0, 10);
    auto accessor = accessTo(synced(count));
    accessor->gone = true;
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_THROW((SliderController<CnAttrInt>{accessor, SyncNotification(), handler}), std::bad_cast);
}

TEST_F(Controllers, AttributesThatChangeOnAnyThreadAreWatchedThroughTheSubscriptions)
{
    HistoryHandler handler;
    AttributeSubscriptions subscriptions;
    CnAttrInt steps(16, 1, 1024);
    anyThread(steps);

    EXPECT_THROW((SpinnerController<CnAttrInt>{accessTo(steps), SyncNotification(), handler, "", 1.0}),
                 std::invalid_argument)
        << "never watched synchronously";

    SpinnerController<CnAttrInt> spinner(accessTo(steps), SyncNotification(subscriptions), handler, "", 1.0);
    BroadcastCount broadcasts(spinner);
    steps.setValue(8);
    EXPECT_EQ(broadcasts.count, 0);
    subscriptions.dispatch();
    EXPECT_EQ(broadcasts.count, 1);
}

/** The sheet's slider over an attribute that a mapping drives from the audio thread. */
TEST_F(Controllers, AMappingDrivingAnAttributeOnTheAudioThreadNeverRunsWidgetCodeThere)
{
    HistoryHandler handler;
    AttributeSubscriptions subscriptions;
    CnAttrDouble speed(100.0, 0.0, 200.0);
    anyThread(speed);

    auto controller = std::make_unique<SliderController<CnAttrDouble>>(
        accessTo(speed), AsyncNotification(subscriptions), handler);
    HorizontalSliderProperty row("Speed", 1, std::move(controller),
                                 component::makeFlatSlider(lexical::integer(), -1));
    /** Listens beside the row, so it runs wherever the row reloads its widget. */
    struct ThreadCheck : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override
        {
            ++reloads;
            if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
                offThread = true;
        }
        // Atomic because a broadcast on the wrong thread would write them from the audio thread
        // while the test thread runs.
        std::atomic<int> reloads{0};
        std::atomic<bool> offThread{false};
    } check;
    row.getController().addListener(&check);

    /** The mapping's sink: it writes the attribute as a numeric response does, on the audio thread. */
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            // 201 writes, at least 200 microseconds apart, last 40 ms or more, which leaves time
            // for dispatches to fall among them.
            for (int i = 0; i <= 200; ++i)
            {
                speed.setValue(static_cast<double>(i));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            done = true;
        });

    // The editor's timer: dispatch on the message thread while the mapping plays.
    while (!done)
    {
        subscriptions.dispatch();
        // The predicate never holds, so this just runs the message loop for about 2 ms.
        loop.runUntil([] { return false; }, 2);
    }
    audio.join();
    // The last write may come after the loop's final dispatch; without this one the slider could
    // stay short of 200.
    subscriptions.dispatch();

    EXPECT_FALSE(check.offThread.load());
    EXPECT_GE(check.reloads.load(), 1);
    EXPECT_EQ(row.getSlider().getValue(), 200.0);
    // check is destroyed before row, so it has to be taken off the controller first.
    row.getController().removeListener(&check);
}
