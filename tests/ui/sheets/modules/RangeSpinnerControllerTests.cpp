/*
 * Checks how the controllers for numbers, text, choices, toggles, colours and range members record
 * edits in an undo history, which limits they offer and when they signal a receiver. The tests
 * build attributes on the stack, give them a notifier through synced, and hand them to controllers
 * that share one HistoryHandler. The handler's now is a clock moved by hand, so whether two edits
 * join into one undo step depends on the numbers added to it and not on real time.
 */
#include "widgets/properties/ControllerRig.h"

#include "ui/sheets/modules/RangeSpinnerControllers.h"
#include "values/attributes/SyncNotifier.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/SpinnerControllers.h"

#include "support/WindowFixture.h"

#include <gmock/gmock.h>

#include <functional>

using namespace controllerrig;

namespace
{
// Returns the attribute it was given, so the call can sit inside a controller's constructor
// argument and the notifier is in place before the controller sees the attribute.
template <typename A>
A& synced(A& attribute)
{
    attribute.addNotifier(std::make_unique<SyncNotifier>());
    return attribute;
}

using Controllers = testsupport::GuiFixture;
} // namespace

TEST_F(Controllers, SpinnerTextAndRangeEditsMeldButChoicesTogglesAndColoursNever)
{
    HistoryHandler handler;
    CnAttrInt count(3, 0, 10);
    AttrString name("a");
    controller::Range range(0, 10, 1);
    AttrEnum choice(3, 0);
    AttrBool flag(false);
    ColourProperty colour(juce::Colours::red);
    synced(range);

    SpinnerController<CnAttrInt> spinner(accessTo(synced(count)), SyncNotification(), handler, "", 1.0);
    TextAttributeController text(accessTo(synced(name)), handler);
    RangeSpinnerController rangeMinimum(accessTo(range), controller::Range::minimum, SyncNotification(),
                                        handler);
    DropDownController dropDown(accessTo(synced(choice)), {"Left", "Centre", "Right"}, SyncNotification(),
                                handler);
    BoolAttributeController box(accessTo(synced(flag)), SyncNotification(), handler);
    ColourAttributeController swatch(handler, accessTo(synced(colour)), false);

    struct Case
    {
        const char* what;
        std::function<void()> edit;
        int steps;
    };
    // The first three edits set the same value on both runs. The last three derive the new value
    // from the current one, so their second run is a real change again.
    const std::vector<Case> cases{
        {"spinner", [&] { spinner.setValue(4.9); }, 1},
        {"text", [&] { text.setValue("b"); }, 1},
        {"range member", [&] { rangeMinimum.setValue(2.0); }, 1},
        {"drop-down", [&] { dropDown.setSelectedItem(dropDown.getSelectedItem() + 1); }, 2},
        {"check box", [&] { box.setValue(!box.getValue()); }, 2},
        {"colour",
         [&]
         {
             swatch.beginColourChange();
             swatch.setColour(swatch.getColour().withRotatedHue(0.2f));
             swatch.endColourChange();
         },
         2},
    };

    for (const auto& c : cases)
    {
        // Clearing the history makes the count belong to this case alone. The two runs are then
        // 300 apart, close enough for the kinds that meld to give one step, while the others still
        // give two.
        handler.history.clear();
        handler.now += 5000;
        c.edit();
        handler.now += 300;
        c.edit();
        EXPECT_EQ(handler.steps(), c.steps) << c.what;
    }
    // 4.9 was stored as 4: the fraction is dropped, where rounding would have given 5.
    EXPECT_EQ(count.getValue(), 4);
}

TEST_F(Controllers, RangeMembersOfferTheWholeIntegerRangeAndAnUnknownMemberShowsZero)
{
    HistoryHandler handler;
    controller::Range range(-5, 20, 2);
    synced(range);
    struct Case
    {
        int member;
        double value, minimum;
    };
    // Members 0, 1 and 2 read the minimum -5, the maximum 20 and the interval 2, and 3 matches no
    // member. The interval may not go below 0, while both ends of the range may go down to the
    // lowest 32-bit integer.
    for (auto c : {Case{0, -5, -2147483648.0}, Case{1, 20, -2147483648.0}, Case{2, 2, 0.0}, Case{3, 0, 0.0}})
    {
        RangeSpinnerController spinner(accessTo(range), c.member, SyncNotification(), handler);
        EXPECT_EQ(spinner.getValue(), c.value) << c.member;
        EXPECT_EQ(spinner.getMinimum(), c.minimum) << c.member;
        EXPECT_EQ(spinner.getMaximum(), 2147483647.0);
        // The range's own interval of 2 is not taken over as the step of the spinner.
        EXPECT_EQ(spinner.getInterval(), 0.0);
    }
    AttrDouble plain(0.0);
    UnboundedSpinnerController<AttrDouble> unbounded(accessTo(synced(plain)), SyncNotification(), handler, "",
                                                     0.0);
    // Even the unbounded spinner on a double attribute stops at the limits of a 32-bit integer.
    EXPECT_EQ(unbounded.getMinimum(), -2147483648.0);
    EXPECT_EQ(unbounded.getMaximum(), 2147483647.0);
}

TEST_F(Controllers, UndoingASignallingEditSignalsTheOperatorAgain)
{
    HistoryHandler handler;
    Receiver receiver;
    AttrBool flag(false);
    AttrString text("a");
    controller::Range range(0, 10, 1);
    synced(range);
    SignallingBoolAttributeController box(accessTo(synced(flag)), accessTo<signals::SignalReceiver>(receiver),
                                          SyncNotification(), handler);
    SignallingTextAttributeController name(accessTo(synced(text)),
                                           accessTo<signals::SignalReceiver>(receiver), handler);
    SignallingRangeSpinnerController maximum(accessTo(range), accessTo<signals::SignalReceiver>(receiver),
                                             controller::Range::maximum, SyncNotification(), handler);

    box.setValue(true);
    handler.now += 1000;
    name.setValue("b");
    handler.now += 1000;
    maximum.setValue(12);
    EXPECT_EQ(receiver.signals, 3);

    // Undo runs newest first: the maximum goes from 12 back to 10, then the text from "b" to "a",
    // then the flag to false.
    handler.history.undo();
    EXPECT_EQ(range.getRange().maximum, 10.0);
    handler.history.undo();
    EXPECT_EQ(text.getValue(), "a");
    handler.history.undo();
    EXPECT_FALSE(flag.getValue());
    // Three edits and three undos, each signalling once: 3 + 3 = 6.
    EXPECT_EQ(receiver.signals, 6);
}
