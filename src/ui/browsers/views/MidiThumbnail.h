#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace midi
{
/**
    The miniature of a MIDI pool element: what the analysis finds in its MIDI
    data (on the thumbnail cache's job thread) and the image drawn from that
    (on the message thread). Notes lie on pitch rows counted from the top of
    the element's octave-aligned range; controller, pressure and pitch-wheel
    values are bars; meta events are "#" marks.
*/
struct ThumbnailData
{
    /** One rectangle per stretch of a pitch row that notes cover (x, width in ticks; y the row, height 1),
        overlaps merged so no area is held twice. */
    std::vector<juce::Rectangle<float>> notes;
    /** The tick of every meta event, in analysis order. */
    std::vector<int> markers;
    /** Tick to level 0..1 of the last value event at that tick. */
    std::map<int, float> bars;
    /** The latest end time of any track, in ticks. */
    double length = 0.0;
    /** Pitch rows: highest − lowest + 1; 0 without tracks. */
    double rows = 0.0;

    /** Any thread; the file must not change meanwhile. */
    static ThumbnailData analyse(const juce::MidiFile& file);

    /**
        An image of w × h filled with the colour and the shapes drawn in its
        contrasting shade; an element whose events all lie at one tick is
        scaled as if it were one tick long. Message thread.
    */
    juce::Image render(int width, int height, juce::Colour colour) const;
};
} // namespace midi
