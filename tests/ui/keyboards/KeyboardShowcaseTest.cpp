/*
 * Shows a horizontal, a vertical and a piano roll keyboard together in one desktop window and
 * checks a few pixels of a snapshot against the keyboards' own colours. Environment variables can
 * have the snapshot written as a PNG and keep the window open for viewing by eye.
 */
#include "support/WindowFixture.h"

#include "ui/keyboards/MidiKeyboard.h"
#include "ui/keyboards/PianoRollKeyboard.h"

using testsupport::WindowFixture;

namespace
{
/** Writes the note number at the far end of every white key. */
struct NumberLabeller : MidiKeyboard::Labeller
{
    // Both keyboards here pass the limit: 36 to 60 has 15 white keys in 420 pixels, 28 each, and
    // 48 to 71 has 14 in 280 pixels, 20 each.
    bool wantsLabels(MidiKeyboard*, float whiteKeySize) override { return whiteKeySize >= 14.0f; }
    MidiKeyboard::Label getLabel(MidiKeyboard* keyboard, int note, juce::Rectangle<int> key) override
    {
        // In the horizontal layout a key shorter than the component is a black one, and it gets an
        // empty label.
        if (keyboard->getKeyArea(note).getHeight() < keyboard->getHeight() && keyboard->getOrientation() == 0)
            return {};

        const auto vertical = keyboard->getOrientation() == MidiKeyboard::vertical;
        // The key rectangle was passed by value, so cutting the label strip off it changes only
        // this copy.
        return {true, juce::String(note), vertical ? key.removeFromRight(24) : key.removeFromBottom(16),
                juce::Justification::centred};
    }
};

struct Showcase : juce::Component
{
    MidiKeyboard horizontal, vertical;
    PianoRollKeyboard pianoRoll;

    Showcase()
    {
        horizontal.setKeyRange(36, 60);
        horizontal.setLabeller(std::make_unique<NumberLabeller>());
        horizontal.setFont(juce::Font(11.0f));
        for (const auto note : {40, 43, 47, 49})
            horizontal.setKeySelected(note, true);

        vertical.setOrientation(MidiKeyboard::vertical);
        vertical.setKeyRange(48, 71);
        vertical.setMarkStyle(MidiKeyboard::markStrip);
        vertical.setLabeller(std::make_unique<NumberLabeller>());
        vertical.setFont(juce::Font(11.0f));
        for (const auto note : {48, 52, 55, 58})
            vertical.setKeySelected(note, true);

        pianoRoll.setOrientation(PianoRollKeyboard::vertical);
        pianoRoll.setLowestKey(24);
        pianoRoll.setHighestKey(96);
        pianoRoll.setFont(juce::Font(12.0f));
        for (const auto note : {60, 63, 67, 70})
            pianoRoll.setKeyHighlighted(note, true);

        addAndMakeVisible(horizontal);
        addAndMakeVisible(vertical);
        addAndMakeVisible(pianoRoll);
        // Comes last because setSize calls resized at once, which lays out the keyboards and sets
        // the view range of the piano roll.
        setSize(720, 300);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff2a2a2a)); }
    void resized() override
    {
        horizontal.setBounds(10, 10, 420, 90);
        vertical.setBounds(450, 10, 90, 280);
        pianoRoll.setBounds(560, 10, 70, 282);
        // 14 pixels a semitone, scrolled to about an octave and a half from G sharp 2 (note 56):
        // every key is tall enough for its name.
        pianoRoll.setViewRange(14.0, 57 - 24 - 0.5);
    }
};
} // namespace

using KeyboardShowcase = WindowFixture;

// The sample points add the keyboard's own offset of 10. Row 60 lies below the black keys, which
// end at 60 % of 90 = 54, and above the labels, which start at 90 - 16 = 74. So only the plain key
// or its mark can be hit.
TEST_F(KeyboardShowcase, BothOrientationsDrawUnderADisplay)
{
    Showcase showcase;
    showcase.addToDesktop(0);
    showcase.setVisible(true);

    const auto snapshot = showcase.createComponentSnapshot(showcase.getLocalBounds());
    // Note 40 is the third white key: x 56 to 84 of the horizontal keyboard.
    EXPECT_EQ(snapshot.getPixelAt(10 + 70, 10 + 60),
              showcase.horizontal.getColour(MidiKeyboard::whiteMarkColour));
    // x = 100 falls into the fourth white key, 84 to 112, which is note 41 and not selected.
    EXPECT_EQ(snapshot.getPixelAt(10 + 100, 10 + 60),
              showcase.horizontal.getColour(MidiKeyboard::whiteKeyColour));
    EXPECT_TRUE(showcase.pianoRoll.areLabelsShown());
    // Key bounds are relative to the piano roll, so its position is added to reach snapshot
    // coordinates. The sample is taken near the right edge, at half the key's height.
    const auto c3 =
        showcase.pianoRoll.getKeyBounds(60).getSmallestIntegerContainer() + showcase.pianoRoll.getPosition();
    EXPECT_EQ(snapshot.getPixelAt(c3.getRight() - 3, c3.getCentreY()),
              showcase.pianoRoll.getColour(PianoRollKeyboard::whiteMarkColour));

    const auto png = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_PNG", {});
    if (png.isNotEmpty())
    {
        juce::File file(png);
        // A JUCE file stream appends to an existing file, so an older picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(snapshot, out);
    }

    const auto seconds = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_SECONDS", "0").getIntValue();
    // Runs the message loop for at least 100 ms, so the window gets a chance to paint without any
    // setting; a value of 5 keeps it open for 5000 ms.
    loop.runUntil([] { return false; }, juce::jmax(100, seconds * 1000));
    showcase.removeFromDesktop();
}
