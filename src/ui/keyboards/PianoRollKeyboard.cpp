/*
 * Lays keys out along a pitch axis measured in semitones, with the view holding the zoom in pixels
 * per semitone and the offset in semitones. layout() renews the view's limits and fills keyBounds,
 * which painting, the label check and single-key repaints read. Drags go through zoomDrag and the
 * wheel moves the offset; both then tell the listeners and lay out again, whereas setViewRange
 * does not tell them.
 */
#include "ui/keyboards/PianoRollKeyboard.h"

#include "timing/midi/MidiValues.h"

#include <cmath>
#include <stdexcept>

namespace
{
/** Where each pitch class starts along the pitch axis and how far it reaches, in semitones. */
struct KeyShape
{
    double start;
    double extent;
    bool black;
};

// The white keys tile the octave without gaps, each starting where the previous one ends, and
// their extents add up to 12. A black key covers the one semitone of its own pitch class and
// overlaps each white neighbour by half a semitone: 1.0 to 2.0 lies across the edge at 1.5.
constexpr std::array<KeyShape, 12> keyShapes{{
    {0.0, 1.5, false},
    {1.0, 1.0, true},
    {1.5, 2.0, false},
    {3.0, 1.0, true},
    {3.5, 1.5, false},
    {5.0, 1.5, false},
    {6.0, 1.0, true},
    {6.5, 2.0, false},
    {8.0, 1.0, true},
    {8.5, 2.0, false},
    {10.0, 1.0, true},
    {10.5, 1.5, false},
}};

constexpr double maximumZoom = 50.0;
constexpr double wheelSemitonesPerPixelZoom = 420.0;
const juce::Colour frameColour(0xff101010);

bool isBlack(int note)
{
    // The remainder is used as an index, so the note must not be negative; the notes paint passes
    // come from keyBounds, which holds only 0 to 127.
    return keyShapes[(std::size_t)(note % 12)].black;
}

void checkColourIndex(int index)
{
    if (index < 0 || index >= PianoRollKeyboard::numColours)
        throw std::out_of_range("array<>: index out of range");
}
} // namespace

PianoRollKeyboard::PianoRollKeyboard()
    : colours{juce::Colour(0xff303030), juce::Colour(0xfff0f0f0), juce::Colour(0xff303030),
              juce::Colour(0xff2eb356), juce::Colour(0xff2eb356)}
{
    setOpaque(true);
    mouseFilter.reset();
    view.setZoom(1.0);
    view.setZoomMax(maximumZoom);
}

PianoRollKeyboard::~PianoRollKeyboard() = default;

void PianoRollKeyboard::setOrientation(int newOrientation)
{
    if (newOrientation == orientation)
        return;

    orientation = newOrientation;
    relayoutAndRepaint();
}

void PianoRollKeyboard::setLowestKey(int note)
{
    if (note == lowestKey)
        return;

    lowestKey = note;
    relayoutAndRepaint();
}

void PianoRollKeyboard::setHighestKey(int note)
{
    if (note == highestKey)
        return;

    highestKey = note;
    relayoutAndRepaint();
}

void PianoRollKeyboard::setBlackKeyLength(float fraction)
{
    if (fraction == blackKeyLength)
        return;

    blackKeyLength = fraction;
    relayoutAndRepaint();
}

void PianoRollKeyboard::setLabelMode(int mode)
{
    if (mode == labelMode)
        return;

    labelMode = mode;
    // Labels have no influence on the key rectangles, so no new layout is needed.
    repaint();
}

void PianoRollKeyboard::setFont(juce::Font newFont)
{
    font = newFont;
    repaint();
}

void PianoRollKeyboard::setColour(int index, juce::Colour colour)
{
    checkColourIndex(index);

    if (colours[(std::size_t)index] == colour)
        return;

    colours[(std::size_t)index] = colour;
    repaint();
    colourBroadcaster.broadcast();
}

juce::Colour PianoRollKeyboard::getColour(int index) const
{
    checkColourIndex(index);
    return colours[(std::size_t)index];
}

void PianoRollKeyboard::setViewRange(double zoom, double offset)
{
    const auto oldZoom = view.getZoom();
    const auto oldOffset = view.getOffset();

    view.setZoom(zoom);
    view.setOffset(offset);
    // The largest offset depends on the zoom, so it is worked out again after the zoom is set.
    updateMaximumOffset();

    // Compares what the view reports now, not the arguments, so a request that leaves the view as
    // it was costs no layout. As listeners are not told, one may call this from viewChanged
    // without starting another round.
    if (view.getZoom() != oldZoom || view.getOffset() != oldOffset)
        relayoutAndRepaint();
}

void PianoRollKeyboard::setKeyHighlighted(int note, bool on)
{
    // insert and erase both report whether the set really changed, so repeating a state causes no
    // repaint.
    const auto changed = on ? highlighted.insert(note).second : highlighted.erase(note) > 0;

    if (!changed)
        return;

    const auto found = keyBounds.find(note);

    // A note that is not laid out keeps its highlight in the set and shows it once it gets a
    // rectangle.
    if (found != keyBounds.end())
        repaint(found->second.getSmallestIntegerContainer());
}

void PianoRollKeyboard::clearHighlights()
{
    if (highlighted.empty())
        return;

    highlighted.clear();
    repaint();
}

juce::Rectangle<float> PianoRollKeyboard::getKeyBounds(int note) const
{
    const auto found = keyBounds.find(note);
    return found != keyBounds.end() ? found->second : juce::Rectangle<float>();
}

juce::String PianoRollKeyboard::getKeyLabel(int note) const
{
    switch (labelMode)
    {
    case noteNames:
        return juce::String(midi::noteName(note, true, 3));
    case noteNumbers:
        return juce::String(note);
    default:
        return {};
    }
}

bool PianoRollKeyboard::areLabelsShown() const
{
    if (labelMode == noLabels)
        return false;

    const auto needed = font.getHeight() - 2.0f;

    for (const auto& [note, bounds] : keyBounds)
    {
        // Measured on whole pixels, as the key is painted: bounds from 10.6 to 22.2 count as 23 -
        // 10 = 13. With no keys laid out the loop finds nothing too short and the answer is true.
        const auto extent = std::ceil(bounds.getBottom()) - std::floor(bounds.getY());

        if (needed > extent)
            return false;
    }

    return true;
}

double PianoRollKeyboard::availableExtent() const noexcept
{
    // Zero or negative for a component of two pixels or less, which the callers test before
    // dividing or laying out.
    return (orientation == vertical ? getHeight() : getWidth()) - 2.0;
}

void PianoRollKeyboard::updateMaximumOffset()
{
    const auto avail = availableExtent();

    // At the largest offset the last key reaches the far end. With 128 keys, 400 pixels and a zoom
    // of 10, 40 semitones are visible and the limit is 88.
    if (avail > 0.0)
        view.setOffsetMax(getNumKeys() - avail / view.getZoom());
}

void PianoRollKeyboard::layout()
{
    // Cleared before the early return, so a component without room keeps no outdated rectangles.
    keyBounds.clear();

    const auto avail = availableExtent();
    const auto count = getNumKeys();

    if (avail <= 0.0 || count <= 0)
        return;

    // Never zoomed out past showing every key at once, nor in past 50 pixels a
    // semitone unless showing every key at once already needs more.
    const auto fit = avail / count;
    view.setZoomMin(fit);
    view.setZoomMax(std::max(fit, maximumZoom));
    // Comes after the zoom limits because it reads the zoom, which they may have altered.
    view.setOffsetMax(count - avail / view.getZoom());

    // Clamped to MIDI notes, which also keeps the table index in keyRectangle from going negative.
    for (auto note = std::max(0, lowestKey); note <= std::min(127, highestKey); ++note)
        keyBounds[note] = keyRectangle(note);
}

void PianoRollKeyboard::relayoutAndRepaint()
{
    layout();
    repaint();
}

juce::Rectangle<float> PianoRollKeyboard::keyRectangle(int note) const
{
    const auto& shape = keyShapes[(std::size_t)(note % 12)];
    const auto zoom = view.getZoom();
    // Distance of the key's start from the visible edge. Note 64 with lowestKey 60 and offset 0
    // gives 60 + 3.5 - 60 = 3.5, or 35 pixels at zoom 10. If the lowest key is 62, it starts at
    // -0.5, half a semitone before the edge.
    const auto semitones = 12 * (note / 12) + shape.start - lowestKey - view.getOffset();
    const auto extent = zoom * shape.extent;
    const auto depthFraction = shape.black ? (double)blackKeyLength : 1.0;

    if (orientation == vertical)
    {
        // Pitch rises upwards, so the key's start is its bottom edge and the extent is subtracted
        // to find the top. With height 202, zoom 10 and 3.5 semitones, the bottom is 165; an
        // extent of 15 puts the top at 150.
        const auto bottom = (getHeight() - 2) - zoom * semitones;
        return juce::Rectangle<double>(0.0, bottom - extent, getWidth() * depthFraction, extent).toFloat();
    }

    return juce::Rectangle<double>(zoom * semitones, 1.0, extent, getHeight() * depthFraction).toFloat();
}

void PianoRollKeyboard::resized()
{
    layout();
}

void PianoRollKeyboard::paint(juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.fillAll(colours[whiteKeyColour]);
    g.setColour(frameColour);
    g.fillRect(0, 0, width, 1);
    g.fillRect(0, height - 1, width, 1);
    g.fillRect(width - 1, 0, 1, height);

    g.setFont(font);
    // Keeps the keys off the first and last rows, where the frame has just been drawn.
    g.reduceClipRegion(0, 1, width, height - 2);

    const auto labels = orientation == vertical && areLabelsShown();
    const auto local = getLocalBounds();

    for (const auto& [note, bounds] : keyBounds)
    {
        if (isBlack(note))
            continue;

        const auto key = bounds.getSmallestIntegerContainer();

        if (!key.intersects(local))
            continue;

        if (isHighlighted(note))
        {
            // The strip stops one pixel short of the key's right edge: on a key 40 wide starting
            // at 0 it fills columns 34 to 38.
            const auto markWidth = std::min(5, key.getWidth() - 1);
            g.setColour(colours[whiteMarkColour]);
            g.fillRect(key.getRight() - 1 - markWidth, key.getY() + 1, markWidth, key.getHeight() - 1);
        }

        g.setColour(colours[lineColour]);

        if (orientation == vertical)
        {
            g.fillRect(key.getX(), key.getBottom(), key.getWidth(), 1);

            // Each white key draws only the line below it, so the highest key, with none above,
            // adds its own upper line.
            if (note == highestKey)
                g.fillRect(key.getX(), key.getY(), key.getWidth(), 1);

            // The text ends 10 pixels before the key's right edge, clear of the highlight strip.
            if (labels)
                g.drawText(getKeyLabel(note), key.getX(), key.getY(), std::max(0, key.getWidth() - 10),
                           key.getHeight(), juce::Justification::centredRight, false);
        }
        else
        {
            g.fillRect(key.getX(), key.getY(), 1, key.getHeight());
        }
    }

    // Black keys last, over the white keys' lines and labels.
    for (const auto& [note, bounds] : keyBounds)
    {
        if (!isBlack(note))
            continue;

        const auto key = bounds.getSmallestIntegerContainer();

        if (!key.intersects(local))
            continue;

        g.setColour(colours[blackKeyColour]);
        g.fillRect(key);

        if (isHighlighted(note))
        {
            // The mark stays within a one pixel border: a black key 20 wide has 18 inside, and the
            // strip starts 14 pixels from its left edge.
            const auto inner = std::max(0, key.getWidth() - 2);
            const auto markWidth = std::min(5, inner);
            g.setColour(colours[blackMarkColour]);
            g.fillRect(key.getX() + 1 + inner - markWidth, key.getY() + 1, markWidth,
                       std::max(0, key.getHeight() - 2));
        }
    }
}

// Turns the pointer position into a distance that grows towards higher notes in either
// orientation, and one across the keys.
void PianoRollKeyboard::dragPosition(const juce::MouseEvent& e, int& pos, int& cross) const
{
    const auto at = e.getPosition();

    if (orientation == vertical)
    {
        pos = getHeight() - at.y;
        cross = at.x;
    }
    else
    {
        pos = at.x;
        cross = at.y;
    }
}

void PianoRollKeyboard::mouseDown(const juce::MouseEvent& e)
{
    // beginPress stands first so that the filter is told of presses with other buttons too;
    // mouseUp likewise ends them without a button check.
    if (!mouseFilter.beginPress(e) || !e.mods.isLeftButtonDown())
        return;

    int pos = 0, cross = 0;
    dragPosition(e, pos, cross);
    zoomDrag.begin(pos, cross);
}

void PianoRollKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    if (!mouseFilter.isTracked(e) || !e.mods.isLeftButtonDown())
        return;

    // The pointer may leave the screen's edge while zooming on and on.
    e.source.enableUnboundedMouseMovement(true, false);

    int pos = 0, cross = 0;
    dragPosition(e, pos, cross);
    zoomDrag.drag(pos, cross);
    // The offset limit is renewed before the listeners are told, so the values they get already
    // take it into account.
    updateMaximumOffset();
    tellListeners();
    relayoutAndRepaint();
}

void PianoRollKeyboard::mouseUp(const juce::MouseEvent& e)
{
    mouseFilter.endPress(e);
}

void PianoRollKeyboard::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Dividing by the zoom makes a wheel step cover the same pixel distance at any zoom: at 20
    // pixels per semitone a deltaY of 0.1 gives 2.1 semitones, or 42 pixels.
    const auto semitones = wheelSemitonesPerPixelZoom / view.getZoom() * wheel.deltaY;

    if (semitones == 0.0)
        return;

    view.setOffset(view.getOffset() + semitones);
    tellListeners();
    relayoutAndRepaint();
}

void PianoRollKeyboard::tellListeners()
{
    // Read once before the calls, so every listener gets the same pair even if one of them changes
    // the view.
    const auto zoom = view.getZoom();
    const auto offset = view.getOffset();
    listeners.call([this, zoom, offset](Listener& l) { l.viewChanged(this, zoom, offset); });
}
