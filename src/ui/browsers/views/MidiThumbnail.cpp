/*
 * Turns a MIDI file into a small picture in two steps. analyse() goes over the tracks for the
 * length, then the pitch range, then the shapes, and stores them in ticks and pitch rows, free of
 * any image size. render() scales that data to the size asked for and draws bars, notes and marks
 * in this order, so later layers lie on top. One analysis can therefore serve many sizes and
 * colours.
 */
#include "ui/browsers/views/MidiThumbnail.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>
#include <cmath>

namespace midi
{
namespace
{
// Rounds down to a multiple of 12: 61 gives 60, and 60 stays 60.
int floorOctave(int note)
{
    return static_cast<int>(std::floor(note / 12.0)) * 12;
}

// Rounds up to a multiple of 12: 61 gives 72, but 60 stays 60, so a file with no other note gets a
// single pitch row.
int ceilOctave(int note)
{
    return static_cast<int>(std::ceil(note / 12.0)) * 12;
}

/** Per row, the covered stretches: a union of same-height rectangles is a union of intervals per row. */
std::vector<juce::Rectangle<float>> mergeRows(std::map<int, std::vector<std::pair<double, double>>>& rows)
{
    std::vector<juce::Rectangle<float>> merged;

    for (auto& [row, spans] : rows)
    {
        // Sorting by start makes one pass enough: a span either meets the current stretch,
        // touching included, or begins a new one. Spans 0-10, 5-20 and 30-40 become 0-20 and
        // 30-40. Each row has at least one span, as front() requires, because analyse() creates a
        // row only by adding one.
        std::sort(spans.begin(), spans.end());
        auto start = spans.front().first;
        auto end = spans.front().second;

        for (auto& [s, e] : spans)
        {
            if (s > end)
            {
                merged.emplace_back(static_cast<float>(start), static_cast<float>(row),
                                    static_cast<float>(end - start), 1.0f);
                start = s;
            }
            end = std::max(end, e);
        }

        merged.emplace_back(static_cast<float>(start), static_cast<float>(row),
                            static_cast<float>(end - start), 1.0f);
    }

    return merged;
}

juce::Font markerFont()
{
    static const auto font = FontHolder::getInstance()->getRegularFont().withHeight(fontSizeForStep(-3));
    return font;
}
} // namespace

ThumbnailData ThumbnailData::analyse(const juce::MidiFile& file)
{
    ThumbnailData data;
    const int numTracks = file.getNumTracks();

    if (numTracks == 0)
        return data;

    for (int t = 0; t < numTracks; ++t)
        data.length = std::max(data.length, file.getTrack(t)->getEndTime());

    bool anyNote = false;
    int lowest = 0, highest = 1;

    for (int t = 0; t < numTracks; ++t)
        for (auto* event : *file.getTrack(t))
            if (event->message.isNoteOn())
            {
                const int note = event->message.getNoteNumber();

                if (!anyNote)
                {
                    lowest = floorOctave(note);
                    highest = ceilOctave(note);
                    anyNote = true;
                }
                else
                {
                    lowest = std::min(lowest, floorOctave(note));
                    highest = std::max(highest, ceilOctave(note));
                }
            }

    // Notes 61 and 67 give the range 60 to 72, hence 13 rows, with 67 on row 5 and 61 on row 11.
    // The range must be complete before this point because rows count down from the highest pitch.
    data.rows = highest - lowest + 1;
    std::map<int, std::vector<std::pair<double, double>>> noteRows;

    for (int t = 0; t < numTracks; ++t)
        for (auto* event : *file.getTrack(t))
        {
            const auto& m = event->message;
            // Value events of all kinds, channels and tracks share one map keyed by whole tick, so
            // the last one read at a tick sets its bar.
            const int tick = static_cast<int>(m.getTimeStamp());

            if (m.isNoteOn())
            {
                // A note-on without a matched note-off, or with no length, has widened the pitch
                // range but gets no rectangle.
                if (event->noteOffObject != nullptr)
                {
                    const double start = m.getTimeStamp();
                    const double len = event->noteOffObject->message.getTimeStamp() - start;

                    if (len > 0)
                        noteRows[highest - m.getNoteNumber()].emplace_back(start, start + len);
                }
            }
            else if (m.isController())
                data.bars[tick] = static_cast<float>(m.getControllerValue()) / 127.0f;
            else if (m.isChannelPressure())
                data.bars[tick] = static_cast<float>(m.getChannelPressureValue()) / 127.0f;
            else if (m.isAftertouch())
                data.bars[tick] = static_cast<float>(m.getAfterTouchValue()) / 127.0f;
            else if (m.isPitchWheel())
                data.bars[tick] = static_cast<float>(m.getPitchWheelValue()) / 16383.0f;
            else if (m.isMetaEvent())
                data.markers.push_back(tick);
        }

    data.notes = mergeRows(noteRows);
    return data;
}

juce::Image ThumbnailData::render(int width, int height, juce::Colour colour) const
{
    // A width or height of 0 still gives an image one pixel wide or high.
    juce::Image image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true);
    juce::Graphics g(image);
    g.fillAll(colour);

    const auto shade = Theme::contrastingTextColour(colour);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Everything at tick 0 still has a place: the image then spans one tick.
    const auto span = static_cast<float>(std::max(length, 1.0));

    g.setColour(shade.interpolatedWith(colour, 0.75f));

    for (auto& [tick, level] : bars)
    {
        // With a width of 200 and a length of 1920 ticks, tick 960 lands at x 100. The bar stands
        // on the bottom edge: level 0.25 of height 40 covers y 30 to 40.
        const int x = static_cast<int>(w * static_cast<float>(tick) / span);

        if (x >= 0)
            g.fillRect(juce::Rectangle<float>(static_cast<float>(x), h - level * h, 1.0f, level * h));
    }

    if (!notes.empty() && rows > 0)
    {
        g.setColour(shade.interpolatedWith(colour, 0.05f));
        const float sx = w / span;
        const float sy = h / static_cast<float>(rows);

        // The minimum of one pixel keeps short notes and thin rows visible when scaling rounds
        // them to 0.
        for (auto& r : notes)
            g.fillRect(juce::roundToInt(r.getX() * sx), juce::roundToInt(r.getY() * sy),
                       std::max(1, juce::roundToInt(r.getWidth() * sx)),
                       std::max(1, juce::roundToInt(r.getHeight() * sy)));
    }

    if (!markers.empty())
    {
        const auto font = markerFont();
        g.setFont(font);
        g.setColour(shade.withAlpha(0.8f));
        const int m = juce::roundToInt(std::ceil(font.getStringWidthFloat("#")));
        const int fontHeight = static_cast<int>(font.getHeight());
        int last = -1;

        for (auto tick : markers)
        {
            const int x = static_cast<int>(w * static_cast<float>(tick) / span) + 2;

            // Marks that would crowd the last one drawn are skipped. With m at 8, a mark at x 2
            // sets last to 16, so one at x 10 is dropped and one at x 17 is drawn.
            if (x > last)
            {
                g.drawText("#", x, height - fontHeight, m, fontHeight, juce::Justification::centredLeft,
                           false);
                last = x + m + 6;
            }
        }
    }

    return image;
}
} // namespace midi
