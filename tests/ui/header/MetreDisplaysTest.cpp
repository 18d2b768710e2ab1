/*
 * Drives the tempo, signature and position displays through typing, dragging, hovering and the
 * Return key, then checks the metre, the recorded actions or the player. Tempo and signature edits
 * land in the metre, with undoable actions going through the handler, while a typed position goes
 * to the player. Values set in the sources reach the displays through frames.callListeners(), so
 * tests call it before they check shown text. Each test gets a new fixture, but the cases of a
 * loop share one and run in order.
 */
#include "HeaderFakes.h"

#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "ui/header/HeaderFactories.h"
#include "ui/header/TempoComponent.h"
#include "ui/header/TickDisplay.h"
#include "ui/header/TimeSignatureComponent.h"

using namespace headertest;

namespace
{
const auto shiftLeftButton =
    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

double firstTempoOf(const Metre& metre)
{
    // Reads the first entry, so the metre must hold at least one tempo. With a single tempo this
    // is the tempo of the whole song.
    return metre.getTempos().begin()->second;
}

/** The metre displays of a standalone program on a 4/4, 120 BPM song. */
struct MetreDisplays : testsupport::WindowFixture
{
    // Declared first, so the displays that tests create as locals are built under the standalone
    // type and are gone before it is restored.
    ScopedWrapper standalone{7};
    Metre metre;
    FakeSignatures signatures;
    FakeTransport transport;
    PerFrame frames;
    RecordingActionHandler actions;
    TransportSettings settings;
    RecordingPlayer player;

    /** Types into the display's open editor and confirms. */
    static void type(InlineEditor& editor, const juce::String& text)
    {
        // The caller must have opened the editor. If it is missing, this returns early and the
        // caller's own expectations then fail.
        ASSERT_NE(editor.getTextEditor(), nullptr);
        editor.getTextEditor()->setText(text, false);
        editor.commit();
    }
};
} // namespace

TEST_F(MetreDisplays, TheTempoShowsTwoDecimalsAndTypedTempiStayWithinOneTo999)
{
    auto tempo = component::makeTempoComponent(metre, signatures, frames, actions);
    EXPECT_EQ(tempo->getBounds(), juce::Rectangle<int>(0, 0, 50, 22));
    frames.callListeners();
    EXPECT_EQ(juce::String(tempo->getShownTempo(), 2), "120.00");

    struct Case
    {
        const char* typed;
        double expected;
    };
    // The cases cover a value in range, one cut down to the upper limit, and text without a
    // number, which ends at the lower limit of 1.
    for (const auto c : {Case{"95.5", 95.5}, Case{"2000", 999.0}, Case{"fast", 1.0}})
    {
        tempo->showEditor();
        type(tempo->getInlineEditor(), c.typed);
        EXPECT_EQ(firstTempoOf(metre), c.expected) << c.typed;
    }
}

TEST_F(MetreDisplays, ConfirmingTheShownTempoOrCancellingChangesNothing)
{
    TempoComponent tempo(metre, signatures, frames, actions);
    tempo.showEditor();
    // The editor opens with the shown tempo, so this confirms an unchanged value and must not
    // create an action. The second round changes the text but cancels, which must drop the 80.
    tempo.getInlineEditor().commit();
    tempo.showEditor();
    tempo.getInlineEditor().getTextEditor()->setText("80", false);
    tempo.getInlineEditor().cancel();
    EXPECT_TRUE(actions.performed.empty());
    EXPECT_EQ(firstTempoOf(metre), 120.0);
}

TEST_F(MetreDisplays, ADragChangesTheTempoLiveAndRecordsOneUndoStep)
{
    TempoComponent tempo(metre, signatures, frames, actions);
    const juce::Point<int> press{20, 100};
    tempo.mouseDown(mouseAt(tempo, press));
    // Upward movement raises the tempo. From y 100 to 80 is 20 px, or 4 BPM; at y 50 it is 50 px,
    // or 10 BPM, giving 130. Distances count from the press, so the two moves do not add up.
    tempo.mouseDrag(mouseAt(tempo, {20, 80}, press));
    tempo.mouseDrag(mouseAt(tempo, {20, 50}, press));
    EXPECT_EQ(firstTempoOf(metre), 130.0) << "5 px per beat per minute, applied while dragging";
    EXPECT_TRUE(actions.performed.empty());
    tempo.mouseUp(mouseAt(tempo, {20, 50}, press));

    ASSERT_EQ(actions.performed.size(), 1u);
    EXPECT_EQ(firstTempoOf(metre), 130.0);
    // One undo must go back to the 120 from before the press, not to a tempo passed during the
    // drag.
    EXPECT_TRUE(actions.undoLast());
    EXPECT_EQ(firstTempoOf(metre), 120.0);
}

TEST_F(MetreDisplays, AShiftDragMovesByAFifthPerPixelAndDragsStopAtTheLimits)
{
    TempoComponent tempo(metre, signatures, frames, actions);
    const juce::Point<int> press{20, 100};

    struct Case
    {
        int y;
        juce::ModifierKeys mods;
        double expected;
    };
    // With Shift, 7 px up at 0.2 each gives 121.4. Without it, 10100 px up would add 2020 and 9900
    // px down would take away 1980, so both stop at a limit, 999 and 1.
    for (const auto c : {Case{93, shiftLeftButton, 121.4}, Case{-10000, juce::ModifierKeys::leftButtonModifier, 999.0},
                         Case{10000, juce::ModifierKeys::leftButtonModifier, 1.0}})
    {
        tempo.mouseDown(mouseAt(tempo, press, c.mods));
        tempo.mouseDrag(mouseAt(tempo, {20, c.y}, press, c.mods));
        // A tolerance is needed because 0.2 steps have no exact binary form.
        EXPECT_NEAR(firstTempoOf(metre), c.expected, 1e-9) << c.y;
        tempo.mouseUp(mouseAt(tempo, {20, c.y}, press, c.mods));
        // Brings the tempo back to 120, from which the next case is calculated. Hence an assertion
        // that stops the test on failure.
        ASSERT_TRUE(actions.undoLast());
    }
}

TEST_F(MetreDisplays, APressMovingAtMostFourPixelsOpensTheEditorInstead)
{
    TempoComponent tempo(metre, signatures, frames, actions);
    const juce::Point<int> press{20, 10};
    tempo.mouseDown(mouseAt(tempo, press));
    // From y 10 to 14 is exactly four pixels, the largest movement that still counts as a click.
    // The editor opens on release, not on the press.
    tempo.mouseDrag(mouseAt(tempo, {20, 14}, press));
    EXPECT_FALSE(tempo.isDragging());
    tempo.mouseUp(mouseAt(tempo, {20, 14}, press));
    EXPECT_NE(tempo.getInlineEditor().getTextEditor(), nullptr);
    tempo.getInlineEditor().cancel();
    EXPECT_EQ(firstTempoOf(metre), 120.0);
}

TEST_F(MetreDisplays, WithATempoMapTheTempoOnlyDisplays)
{
    // Adds a second tempo to the metre's first one. One typed number could not stand for both, so
    // the display refuses hover and Return.
    metre.setTempo(8, 90.0);
    TempoComponent tempo(metre, signatures, frames, actions);
    tempo.mouseEnter(mouseAt(tempo, {5, 5}));
    EXPECT_FALSE(tempo.isHovered());
    EXPECT_FALSE(tempo.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(tempo.getInlineEditor().getTextEditor(), nullptr);
}

TEST_F(MetreDisplays, TypedSignatureNumbersAreMadeValid)
{
    auto numerator = component::makeTimeSignatureComponent(true, metre, signatures, frames, actions, settings);
    auto denominator = component::makeTimeSignatureComponent(false, metre, signatures, frames, actions, settings);

    struct Case
    {
        TimeSignatureComponent* display;
        const char* typed;
        metre::TimeSignature expected;
    };
    // Denominators become a power of two from 1 to 32: 3 goes up to 4, 12 to 16, and 100 stops at
    // 32. Numerators stay within 1 to 127. The order matters, because each edit keeps the other
    // number: the numerator cases expect the denominator 1 left by the "0" case.
    const Case cases[] = {
        {denominator.get(), "3", {4, 4}},   {denominator.get(), "12", {4, 16}}, {denominator.get(), "100", {4, 32}},
        {denominator.get(), "0", {4, 1}},   {numerator.get(), "200", {127, 1}}, {numerator.get(), "x", {1, 1}},
    };
    for (const auto& c : cases)
    {
        c.display->showEditor();
        type(c.display->getInlineEditor(), c.typed);
        EXPECT_EQ(metre.getTimeSignatures().begin()->second, c.expected) << c.typed;
    }
}

TEST_F(MetreDisplays, SignatureNumbersFollowTheSourceWithFourForNone)
{
    // The constructor's flag is true for the denominator, whereas the factory function used in the
    // other tests takes true for the numerator.
    TimeSignatureComponent numerator(false, metre, signatures, frames, actions, settings);
    TimeSignatureComponent denominator(true, metre, signatures, frames, actions, settings);
    // The metre still holds 4/4, so showing 7 proves that the number comes from the signature
    // source. The zero denominator stands for none and is shown as 4.
    signatures.signature.numerator = 7;
    signatures.signature.denominator = 0;
    frames.callListeners();
    EXPECT_EQ(numerator.getShownNumber(), 7);
    EXPECT_EQ(denominator.getShownNumber(), 4);
}

TEST_F(MetreDisplays, TheStandalonePositionFollowsTheTransportAndATypedOneMovesThePlayer)
{
    TickDisplay position(metre, transport, signatures, frames, player);
    // Positions count in quarters from 0, while the text counts bars and beats from 1. In 4/4 the
    // second bar starts at 4.0, so 5.0 is its second beat.
    transport.info.position = 5.0;
    frames.callListeners();
    EXPECT_EQ(position.getText(), "2.2.001");
    EXPECT_TRUE(position.isEditable());

    position.showEditor();
    type(position.getInlineEditor(), "3.1.001");
    // Two full bars of four quarters lie before bar 3, which makes 8.0.
    EXPECT_EQ(player.positions, std::vector<double>{8.0});

    position.showEditor();
    // Text that is not a position must not reach the player, so the count stays at 1.
    type(position.getInlineEditor(), "no place");
    EXPECT_EQ(player.positions.size(), 1u);
}

TEST_F(MetreDisplays, InAHostThePositionUsesTheHostSignatureAndCannotBeEdited)
{
    // Overrides the fixture's standalone type for this test and is set before the display is
    // built.
    ScopedWrapper plugin{1};
    TickDisplay position(metre, transport, signatures, frames, player);
    signatures.signature.numerator = 0;
    signatures.signature.denominator = 0;
    transport.info.position = 5.0;
    frames.callListeners();
    EXPECT_EQ(position.getText(), "2.2.001") << "4/4 when the host reports none";

    // In 3/4 the second bar starts at 3.0, which puts 5.0 on its third beat. The fixture's metre
    // is still 4/4, so the change can only come from the signature source.
    signatures.signature.numerator = 3;
    signatures.signature.denominator = 4;
    frames.callListeners();
    EXPECT_EQ(position.getText(), "2.3.001");

    position.mouseEnter(mouseAt(position, {2, 2}));
    EXPECT_FALSE(position.isHovered());
    EXPECT_FALSE(position.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
}

TEST_F(MetreDisplays, EveryEditableReadoutHoversAndOpensItsShownTextOnReturn)
{
    TickDisplay position(metre, transport, signatures, frames, player);
    TempoComponent tempo(metre, signatures, frames, actions);
    TimeSignatureComponent numerator(false, metre, signatures, frames, actions, settings);
    transport.info.position = 5.0;
    frames.callListeners();

    struct Case
    {
        HeaderReadout* readout;
        const char* shown;
    };
    // The three displays are handled through their common base, which supplies hovering, the
    // Return key and the inline editor.
    for (const auto c : {Case{&position, "2.2.001"}, Case{&tempo, "120.00"}, Case{&numerator, "4"}})
    {
        c.readout->mouseEnter(mouseAt(*c.readout, {2, 2}));
        EXPECT_TRUE(c.readout->isHovered()) << c.shown;
        ASSERT_TRUE(c.readout->keyPressed(juce::KeyPress(juce::KeyPress::returnKey))) << c.shown;
        // Opening the editor must end the hover state, although the mouse never left.
        EXPECT_FALSE(c.readout->isHovered()) << c.shown;
        auto* editor = c.readout->getInlineEditor().getTextEditor();
        ASSERT_NE(editor, nullptr) << c.shown;
        EXPECT_EQ(editor->getText(), c.shown);
        // Closes the editor with its text untouched. The checks after the loop rely on this to
        // show that such a commit neither performs an action nor moves the player.
        c.readout->getInlineEditor().commit();
    }

    EXPECT_TRUE(actions.performed.empty()) << "confirming the shown text changes nothing";
    EXPECT_TRUE(player.positions.empty());
}
