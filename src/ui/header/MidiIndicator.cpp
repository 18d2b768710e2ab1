/*
 * Turns short MIDI triggers into a visible light. A trigger only sets a frame counter; the next
 * tick counts it down, updates the lit flag and repaints if a flag changed, and paint() picks the
 * icon from the two flags.
 */
#include "ui/header/MidiIndicator.h"

#include "widgets/gfx/Icons.h"

namespace
{
/** Counts one frame down; whether the lit flag changed. */
bool countDown(int& frames, bool& lit)
{
    if (frames <= 0)
        return false;

    --frames;
    const auto wasLit = lit;
    // A trigger sets 7: the first tick leaves 6 and lights the side, the sixth leaves 1, and the
    // seventh reaches 0 and turns it off, which makes 6 frames lit.
    lit = frames > 0;
    return lit != wasLit;
}
} // namespace

MidiIndicator::MidiIndicator(PerFrame& frames)
    : perFrame(frames),
      idle(loadIcon("framework/midi.svg", juce::Colour(0xff202020))),
      input(loadIcon("framework/midi.svg", juce::Colour(0xff007ac8))),
      output(loadIcon("framework/midi.svg", juce::Colour(0xff007314))),
      both(loadIcon("framework/midi.svg", juce::Colour(0xfff27000)))
{
    perFrame.addListener(this);
}

MidiIndicator::~MidiIndicator()
{
    perFrame.removeListener(this);
}

void MidiIndicator::onFrame()
{
    const auto inChanged = countDown(inFrames, inLit);
    // Both counts run before the test, since calling them inside the || would skip the second
    // whenever the first changed.
    const auto outChanged = countDown(outFrames, outLit);

    if (inChanged || outChanged)
        repaint();
}

void MidiIndicator::paint(juce::Graphics& g)
{
    auto* image = inLit ? (outLit ? both.get() : input.get()) : (outLit ? output.get() : idle.get());

    if (image == nullptr)
        return;

    const auto b = getLocalBounds();
    const juce::Rectangle<int> area(b.getX() + 3, b.getY() + 3, std::max(b.getWidth() - 6, 0),
                                    std::max(b.getHeight() - 6, 0));
    image->drawWithin(g, area.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}
