/*
 * Feeds text values into panel operators and checks what becomes visible outside them: a text
 * attribute, a lit LED or key, or the string of sent messages. Two steps move the data on. Texts
 * and key lights wait in the message queue until dispatch() runs, while keys played on the panel
 * wait in the keyboard's own queue until tick(). The rig joins the flow rig with that queue and
 * the prepared flag, so a test can check the state before and after each step.
 */
#include "FlowRig.h"

#include "foundation/queues/MessageQueue.h"
#include "operators/BuiltInOperators.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>

namespace
{

/** Outlives the rig's operators, which hold on to the queue until they are destroyed. */
struct UiServices
{
    // The too-long text test depends on this capacity: a string of 8184 characters must not fit.
    ui::MessageQueue messages{8192};
    // Starts true so that keys are accepted. A test clears it to see them refused.
    std::atomic<bool> prepared{true};
};

/** The flow rig with the core's UI message queue and prepared flag. */
struct PanelRig : UiServices, optest::FlowRig
{
    // UiServices is the first base, so the queue and the flag exist before the flow rig and go
    // after it. Both pointers must be set before the factory is built, because it is constructed
    // from these services.
    PanelRig()
    {
        auto services = engine.services(random);
        services.realTime.messageQueue = &messages;
        services.core.prepared = &prepared;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        // Registration has to follow the replacement, since it fills the new factory and not the
        // one the rig had before.
        operators::registerBuiltInOperators(*factory);
    }

    void tick(Operator& op) { op.runTick(state); }
};

// Gives the lit keys in ascending order with single spaces between them, such as "60 62", and an
// empty string when none is lit.
std::string litKeys(const MidiKeyboardOperator& keyboard)
{
    std::string keys;
    for (int key = 0; key < 128; ++key)
        if (keyboard.isKeyLit(key))
            keys += (keys.empty() ? "" : " ") + std::to_string(key);
    return keys;
}

} // namespace

// Several texts sent before one dispatch leave the last one standing, and an empty string is a
// real text that clears the attribute.
TEST(PanelTexts, ATextOnTheInletReachesTheAttributeOnTheMessageThread)
{
    struct Case
    {
        std::vector<std::string> sent;
        std::string shown;
    };
    const Case cases[] = {
        {{"'hello'"}, "hello"},
        {{"'first'", "'second'", "'third'"}, "third"},
        {{"'x'", "''"}, ""},
    };

    for (int type : {PanelSingleLineText::typeId, PanelMultiLineText::typeId})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(type);
            PanelRig rig;
            auto& text = dynamic_cast<PanelTextOperator&>(rig.make(type));
            // A starting text other than the empty one makes the case ending in '' prove that
            // something was written.
            text.getText().setValue("before");
            for (auto& value : c.sent)
                EXPECT_TRUE(rig.feed(text, 0, value));
            // Feeding alone must not touch the attribute. The change comes with the dispatch
            // below.
            EXPECT_EQ(text.getText().getValue(), "before");
            rig.messages.dispatch();
            EXPECT_EQ(text.getText().getValue(), juce::String(c.shown));
        }
}

// A number is refused at the inlet with false, but an oversized string is accepted with true and
// simply never arrives.
TEST(PanelTexts, OnlyStringsArePostedAndATextTooLongForTheQueueIsDropped)
{
    PanelRig rig;
    auto& text = dynamic_cast<PanelTextOperator&>(rig.make(PanelSingleLineText::typeId));
    text.getText().setValue("kept");
    EXPECT_FALSE(rig.feed(text, 0, "42"));
    rig.messages.dispatch();
    EXPECT_EQ(text.getText().getValue(), "kept");
    rig.engine.consoleTexts();

    // 8184 characters are fewer than the queue's 8192, yet the text is still dropped, so the
    // usable length lies below the capacity.
    const std::string tooLong(8192 - 8, 'x');
    EXPECT_TRUE(
        text.receive(0, rig.engine.factory.makeString(tooLong.data(), (int)tooLong.size()), rig.state));
    rig.messages.dispatch();
    EXPECT_EQ(text.getText().getValue(), "kept");

    // A dropped text must not block the queue for the ones after it.
    EXPECT_TRUE(rig.feed(text, 0, "'next'"));
    rig.messages.dispatch();
    EXPECT_EQ(text.getText().getValue(), "next");
}

// One LED runs through the cases in order, so the false values also show that a lit LED goes dark
// again. Any number but zero counts as true, -3 included.
TEST(Led, LightsForAnyTruthyValueAndGoesDarkWhenItsRunStateIsReset)
{
    const std::pair<const char*, bool> cases[] = {
        {"'x'", true}, {"on 60 1", true}, {"-3", true}, {"0", false}, {"''", false}, {"false", false},
    };
    PanelRig rig;
    auto& led = dynamic_cast<LedModule&>(rig.make(LedModule::typeId));
    for (auto [value, lit] : cases)
    {
        SCOPED_TRACE(value);
        EXPECT_TRUE(rig.feed(led, 0, value));
        EXPECT_EQ(led.isLit(), lit);
    }
    // Lit first, so that the reset has something to clear.
    rig.feed(led, 0, "1");
    led.resetRunState();
    EXPECT_FALSE(led.isLit());
}

TEST(Decorations, BothRectanglesHaveTheSameAttributesButOnlyTheGraphOneIsDrawnInItsModule)
{
    PanelRig rig;
    auto& graph = rig.make(UiRect::graphTypeId);
    auto& panel = rig.make(UiRect::panelTypeId);
    EXPECT_EQ(graph.getPersistableNames(), panel.getPersistableNames());
    EXPECT_TRUE(graph.hasRuntimeFlag(Operator::ownGraphLayer));
    // The two flags are joined by "or" inside EXPECT_FALSE, so neither may be set.
    EXPECT_FALSE(graph.hasGraphFlag(Operator::drawsHeaderBand) || graph.hasGraphFlag(Operator::drawsOutline));
    EXPECT_FALSE(panel.hasRuntimeFlag(Operator::ownGraphLayer));
    EXPECT_TRUE(panel.hasGraphFlag(Operator::drawsHeaderBand));

    for (int type : {GraphMultiLineText::typeId, GraphSingleLineText::typeId})
    {
        auto& text = rig.make(type);
        EXPECT_TRUE(text.hasRuntimeFlag(Operator::ownGraphLayer));
        // Only the single-line text has a justification to store. The multi-line one must not have
        // it.
        EXPECT_EQ(text.hasPersistable("justification"), type == GraphSingleLineText::typeId);
    }
}

// A key press or release is only queued and leaves with the tick. Without other input it goes out
// on channel 1 with velocity 80, and a release has velocity 0.
TEST(Keyboard, KeysPlayedOnThePanelLeaveOnTheNextTickInTheirOrder)
{
    PanelRig rig;
    auto& keyboard = dynamic_cast<MidiKeyboardOperator&>(rig.make(MidiKeyboardOperator::typeId));
    EXPECT_TRUE(keyboard.pressKey(60));
    EXPECT_TRUE(keyboard.releaseKey(60));
    EXPECT_EQ(rig.outcome(), "");
    rig.tick(keyboard);
    EXPECT_EQ(rig.outcome(), "0:noteon 60 80 1 | 0:noteoff 60 0 1");

    // Channel 16 through the inlet: the panel's keys play on it.
    EXPECT_TRUE(rig.feed(keyboard, 4, "16"));
    // Inlet 3 sets the velocity of the panel's keys, here 100 in place of 80.
    EXPECT_TRUE(rig.feed(keyboard, 3, "100"));
    // Bit 7 marks a press and the low seven bits hold the key, so 0x80 | 64 is a press of key 64.
    const std::uint8_t byte = 0x80 | 64;
    EXPECT_TRUE(keyboard.pushKeyByte(&byte));
    rig.tick(keyboard);
    EXPECT_EQ(rig.outcome(), "0:noteon 64 100 16");
}

TEST(Keyboard, KeysOutsideTheMidiRangeAndKeysPlayedWhileNotPreparedAreRefused)
{
    PanelRig rig;
    auto& keyboard = dynamic_cast<MidiKeyboardOperator&>(rig.make(MidiKeyboardOperator::typeId));
    // 130 | 0x80 would read as a press of key 2.
    EXPECT_FALSE(keyboard.pressKey(130));
    EXPECT_FALSE(keyboard.releaseKey(128));
    EXPECT_FALSE(keyboard.pressKey(-1));
    EXPECT_FALSE(keyboard.isKeyLit(130));

    // A press refused while not prepared is not kept for later: the tick after the flag is set
    // again sends nothing.
    rig.prepared = false;
    EXPECT_FALSE(keyboard.pressKey(60));
    rig.prepared = true;
    rig.tick(keyboard);
    EXPECT_EQ(rig.outcome(), "");

    // With no tick in between, the queue takes exactly keyQueueSize presses and refuses the next.
    // The modulo keeps the key numbers inside 0 to 127.
    for (int n = 0; n < MidiKeyboardOperator::keyQueueSize; ++n)
        EXPECT_TRUE(keyboard.pressKey(n % 128));
    EXPECT_FALSE(keyboard.pressKey(1));
}

TEST(Keyboard, IncomingNotesLightKeysAndTheFirst128HeldAreReplayedOnRead)
{
    PanelRig rig;
    auto& keyboard = dynamic_cast<MidiKeyboardOperator&>(rig.make(MidiKeyboardOperator::typeId));
    // The 129th note is key 0 again, since 128 % 128 is 0, so the count of held notes stays at
    // 128.
    for (int n = 0; n < 129; ++n)
        rig.feed(keyboard, 0, "on " + std::to_string(n % 128) + " 16");
    EXPECT_EQ(keyboard.getNumHeldNotes(), 128);
    rig.messages.dispatch();
    EXPECT_TRUE(keyboard.isKeyLit(0));
    EXPECT_TRUE(keyboard.isKeyLit(127));
    // Reading the outcome also empties it, so the replay below is compared on its own.
    rig.outcome();

    EXPECT_TRUE(rig.feed(keyboard, 2, "!"));
    const auto replayed = rig.outcome();
    // The last match must sit exactly at the end of the string, so key 127 is replayed last.
    EXPECT_EQ(replayed.rfind("0:noteon 127 100 16"),
              replayed.size() - std::string("0:noteon 127 100 16").size());
    // 127 separators mean 128 replayed notes.
    EXPECT_EQ(std::count(replayed.begin(), replayed.end(), '|'), 127);
}

// Held notes are matched by key and channel, but lights by key alone. The off for key 60 on
// channel 3 therefore darkens the key, while the note held on channel 1 is still replayed.
TEST(Keyboard, NoteOffsForgetOnlyTheirChannelAndClearDarkensWithoutNoteOffs)
{
    PanelRig rig;
    auto& keyboard = dynamic_cast<MidiKeyboardOperator&>(rig.make(MidiKeyboardOperator::typeId));
    rig.feed(keyboard, 0, "on 60 1");
    rig.feed(keyboard, 0, "on 62 2");
    rig.feed(keyboard, 0, "off 60 3");
    rig.messages.dispatch();
    EXPECT_EQ(litKeys(keyboard), "62");
    rig.feed(keyboard, 2, "!");
    EXPECT_EQ(rig.outcome(), "0:noteon 60 100 1 | 0:noteon 62 100 2");

    rig.feed(keyboard, 0, "off 62 2");
    rig.feed(keyboard, 2, "!");
    EXPECT_EQ(rig.outcome(), "0:noteon 60 100 1");

    rig.feed(keyboard, 0, "on 64 1");
    // Inlet 1 forgets the held notes and, after the dispatch, darkens the keys.
    EXPECT_TRUE(rig.feed(keyboard, 1, "!"));
    rig.messages.dispatch();
    EXPECT_EQ(litKeys(keyboard), "");
    // Read and tick both stay silent, which shows that nothing is left to replay and that no
    // note-offs follow the clear.
    rig.feed(keyboard, 2, "!");
    rig.tick(keyboard);
    EXPECT_EQ(rig.outcome(), "");
}
