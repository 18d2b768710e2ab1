/*
 * Keeps one float rectangle per note in keyAreas, recomputed when the range, orientation, black
 * key length or size changes, and uses it for both painting and hit testing. Pointer events find
 * their note through keyAt, and heldKeys remembers the note for each input source, so a drag
 * across keys becomes a keyUp followed by a keyDown. Painting puts black keys over white ones, and
 * keyAt searches black keys first to match.
 */
#include "ui/keyboards/MidiKeyboard.h"

#include "timing/midi/MidiValues.h"

#include <cmath>
#include <stdexcept>

namespace
{
void checkNote(int note)
{
    if (note < 0 || note > 127)
        throw std::out_of_range("bitset::test");
}

void checkColourIndex(int index)
{
    if (index < 0 || index >= MidiKeyboard::numColours)
        throw std::out_of_range("array<>: index out of range");
}

// Rounds the edges outwards instead of rounding the size, so neighbours that share a fractional
// edge overlap by a pixel and leave no gap. An area from x 10.4 to 20.6 gets left 10 and width 21
// - 10 = 11.
juce::Rectangle<int> wholePixels(juce::Rectangle<float> area)
{
    const auto left = (int)std::floor(area.getX());
    const auto top = (int)std::floor(area.getY());
    return {left, top, (int)std::ceil(area.getRight()) - left, (int)std::ceil(area.getBottom()) - top};
}

/** The last rows (horizontal) or columns (vertical) of a mark, at the end away from the keys' root edge. */
juce::Rectangle<int> stripOf(juce::Rectangle<int> mark, bool vertical)
{
    // withLeft and withTop move one edge and keep the opposite one: a mark 30 pixels long shrinks
    // to its last 5, and one of 3 pixels comes back whole.
    if (vertical)
        return mark.withLeft(mark.getRight() - juce::jmin(mark.getWidth(), 5));

    return mark.withTop(mark.getBottom() - juce::jmin(mark.getHeight(), 5));
}
} // namespace

MidiKeyboard::MidiKeyboard()
    : colours{juce::Colour(0xff404040), juce::Colour(0xffe0e0e0), juce::Colour(0xff404040),
              juce::Colour(0xffa0a000), juce::Colour(0xff808000), juce::Colour(0xff404040),
              juce::Colour(0xfff4f4f2)}
{
    // An opaque component must cover its whole area itself, which paint does by filling the
    // background first.
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

MidiKeyboard::~MidiKeyboard() = default;

void MidiKeyboard::setKeyRange(int lowest, int highest)
{
    if (lowest == lowestKey && highest == highestKey)
        return;

    lowestKey = lowest;
    highestKey = highest;
    // A new range brings no resized() call, so the areas are rebuilt here before the repaint that
    // reads them.
    updateKeyAreas();
    repaint();
}

void MidiKeyboard::setOrientation(int newOrientation)
{
    if (newOrientation == orientation)
        return;

    orientation = newOrientation;
    updateKeyAreas();
    repaint();
}

void MidiKeyboard::setBlackKeyLength(double fraction)
{
    if (fraction == blackKeyLength)
        return;

    blackKeyLength = fraction;
    updateKeyAreas();
    repaint();
}

void MidiKeyboard::setKeySelected(int note, bool isSelected)
{
    checkNote(note);

    if (selected.test((std::size_t)note) == isSelected)
        return;

    selected.set((std::size_t)note, isSelected);
    // Only this key's rectangle is invalidated. A note that has never been laid out has an empty
    // one, yet its selection is stored.
    repaint(keyAreas[(std::size_t)note].getSmallestIntegerContainer());
}

bool MidiKeyboard::isKeySelected(int note) const
{
    checkNote(note);
    return selected.test((std::size_t)note);
}

void MidiKeyboard::setColour(int index, juce::Colour colour)
{
    checkColourIndex(index);

    if (colours[(std::size_t)index] == colour)
        return;

    colours[(std::size_t)index] = colour;
    colourBroadcaster.broadcast();
    repaint();
}

juce::Colour MidiKeyboard::getColour(int index) const
{
    checkColourIndex(index);
    return colours[(std::size_t)index];
}

void MidiKeyboard::setFont(juce::Font newFont)
{
    font = newFont;
    repaint();
}

void MidiKeyboard::setLabeller(std::unique_ptr<Labeller> newLabeller)
{
    labeller = std::move(newLabeller);
}

void MidiKeyboard::setMarkStyle(int style)
{
    if (style == markStyle)
        return;

    markStyle = style;
    repaint();
}

juce::Rectangle<float> MidiKeyboard::getKeyArea(int note) const
{
    if (note < 0 || note > 127)
        return {};

    return keyAreas[(std::size_t)note];
}

int MidiKeyboard::whiteCount() const noexcept
{
    // The count excludes its upper bound, so the + 1 brings the highest key in.
    return whitesBelow(highestKey + 1);
}

// Counts the white notes from lowestKey up to, but not including, the note. Any twelve successive
// semitones hold 7 white keys, so whole octaves are skipped wherever the range starts. With
// lowestKey 0 and note 14, one octave gives 7 and note 12 adds one, making 8.
int MidiKeyboard::whitesBelow(int note) const noexcept
{
    auto count = 0;
    auto m = lowestKey;

    for (; m + 12 <= note; m += 12)
        count += 7;

    for (; m < note; ++m)
        if (midi::isWhiteKey(m))
            ++count;

    return count;
}

float MidiKeyboard::whiteKeySize() const
{
    const auto whites = whiteCount();

    // Guards the division below against a range that holds only black notes.
    if (whites == 0)
        return 0.0f;

    return (float)(orientation == vertical ? getHeight() : getWidth()) / (float)whites;
}

void MidiKeyboard::updateKeyAreas()
{
    const auto s = whiteKeySize();
    const auto bounds = getLocalBounds().toFloat();

    for (auto note = lowestKey; note <= highestKey; ++note)
    {
        // For a black key this is the number of white keys before it, so s * below is the line
        // between its two white neighbours. The key reaches 0.3 * s to either side: with s = 20
        // and one white key below, it runs from 14 to 26.
        const auto below = (float)whitesBelow(note);
        const auto white = midi::isWhiteKey(note);
        juce::Rectangle<float> area;

        if (orientation == vertical)
        {
            // The y axis points down while pitch rises upwards, so positions are subtracted from
            // the height.
            const auto height = (float)getHeight();
            const auto length = (float)getWidth();
            area = white ? juce::Rectangle<float>(0.0f, height - s - s * below, length, s)
                         : juce::Rectangle<float>(0.0f, height - 0.3f * s - s * below,
                                                  (float)(blackKeyLength * length), 0.6f * s);
        }
        else
        {
            const auto depth = (float)getHeight();
            area = white ? juce::Rectangle<float>(s * below, 0.0f, s, depth)
                         : juce::Rectangle<float>(s * below - 0.3f * s, 0.0f, 0.6f * s,
                                                  (float)(int)(blackKeyLength * depth));
            // A black key that opens the range has no white key below it and would start at -0.3 *
            // s; clipping leaves the part inside the component.
            area = area.getIntersection(bounds);
        }

        keyAreas[(std::size_t)note] = area;
    }
}

int MidiKeyboard::keyAt(juce::Point<int> point) const
{
    const auto p = point.toFloat();
    const auto hits = [p](juce::Rectangle<float> area) {
        // The right and bottom edges are excluded, so a point on the edge shared by two white keys
        // hits just one of them.
        return area.getX() <= p.x && p.x < area.getRight() && area.getY() <= p.y && p.y < area.getBottom();
    };

    // The first pass tests black keys and the second white ones, because a black key overlaps its
    // white neighbours' areas.
    for (auto pass = 0; pass < 2; ++pass)
        for (auto note = lowestKey; note <= highestKey; ++note)
            if (midi::isWhiteKey(note) == (pass == 1) && hits(keyAreas[(std::size_t)note]))
                return note;

    return -1;
}

void MidiKeyboard::resized()
{
    updateKeyAreas();
}

bool MidiKeyboard::labelsFit() const
{
    // A key may be up to 2 pixels shorter than the font: a font height of 14 needs 12. One key
    // that is too short turns the labels off for the whole keyboard.
    const auto minimum = font.getHeight() - 2.0f;

    for (auto note = lowestKey; note <= highestKey; ++note)
    {
        const auto& area = keyAreas[(std::size_t)note];
        if (minimum > (float)(std::ceil(area.getBottom()) - std::floor(area.getY())))
            return false;
    }

    return true;
}

void MidiKeyboard::paintLabel(juce::Graphics& g, int note, juce::Rectangle<int> key, juce::Colour colour)
{
    if (!drawLabels)
        return;

    // drawLabels is true only when paint has found a labeller, so the pointer is not tested again
    // here.
    const auto label = labeller->getLabel(this, note, key);
    if (!label.present)
        return;

    g.setColour(colour);
    g.drawText(label.text, label.area, label.justification, false);
}

void MidiKeyboard::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto isVertical = orientation == vertical;

    g.fillAll(colours[whiteKeyColour]);
    g.setFont(font);

    // Decided once per paint. The null test must come first, and the loop over the keys runs only
    // if the labeller wants labels.
    drawLabels = labeller != nullptr && labeller->wantsLabels(this, whiteKeySize()) && labelsFit();

    // Besides answering, this writes the key's whole-pixel rectangle into the caller's variable,
    // which the rest of the loop body uses.
    const auto visibleKey = [&bounds, this](int note, juce::Rectangle<int>& key) {
        key = wholePixels(keyAreas[(std::size_t)note]);
        return key.getWidth() > 0 && key.getHeight() > 0 && key.intersects(bounds);
    };

    juce::Rectangle<int> key;

    for (auto note = lowestKey; note <= highestKey; ++note)
    {
        if (!midi::isWhiteKey(note) || !visibleKey(note, key))
            continue;

        if (selected.test((std::size_t)note))
        {
            auto mark = isVertical ? juce::Rectangle<int>(key.getX() + 1, key.getY(),
                                                          juce::jmax(key.getWidth() - 2, 0), key.getHeight())
                                   : juce::Rectangle<int>(key.getX(), key.getY() + 1, key.getWidth(),
                                                          juce::jmax(key.getHeight() - 2, 0));
            if (markStyle == markStrip)
                mark = stripOf(mark, isVertical);

            g.setColour(colours[whiteMarkColour]);
            g.fillRect(mark);
        }

        g.setColour(colours[outlineColour]);
        // A vertical key's line lies in the row just past its bottom, where the next lower key
        // begins. Ascending order has painted that key already, so its mark cannot cover the line.
        g.drawRect(isVertical ? juce::Rectangle<int>(key.getX(), key.getBottom(), key.getWidth(), 1)
                              : juce::Rectangle<int>(key.getX(), key.getY(), 1, key.getHeight()),
                   1);

        paintLabel(g, note, key, colours[whiteLabelColour]);
    }

    for (auto note = lowestKey; note <= highestKey; ++note)
    {
        if (midi::isWhiteKey(note) || !visibleKey(note, key))
            continue;

        g.setColour(colours[blackKeyColour]);
        g.fillRect(key.getX(), key.getY() + 1, key.getWidth(), key.getHeight() - 1);

        if (selected.test((std::size_t)note))
        {
            const auto w = juce::jmax(key.getWidth() - 2, 0);
            const auto h = juce::jmax(key.getHeight() - 2, 0);
            // The black body starts one row below the key's top, so a vertical mark moves down one
            // more row to keep a border there. For a key 12 high the body fills rows 1 to 11 and
            // the mark rows 2 to 10. Testing h keeps the height from going negative.
            const auto k = isVertical && h > 0 ? 1 : 0;
            auto mark = juce::Rectangle<int>(key.getX() + 1, key.getY() + 1 + k, w, h - k);

            if (markStyle == markStrip)
                mark = stripOf(mark, isVertical);

            g.setColour(colours[blackMarkColour]);
            g.fillRect(mark);
        }

        paintLabel(g, note, key, colours[blackLabelColour]);
    }

    // Drawn last so that no key covers the frame.
    g.setColour(colours[outlineColour]);
    g.drawRect(bounds, 1);
}

void MidiKeyboard::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        pointerPressed(e.source.getIndex(), e.getPosition());
}

void MidiKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        pointerDragged(e.source.getIndex(), e.getPosition());
}

void MidiKeyboard::mouseUp(const juce::MouseEvent& e)
{
    // On release JUCE reports the button that went up among the event's modifiers.
    if (e.mods.isLeftButtonDown())
        pointerReleased(e.source.getIndex());
}

void MidiKeyboard::pointerPressed(int source, juce::Point<int> position)
{
    const auto note = keyAt(position);
    // A press beside the keys is not recorded, so dragging it onto a key plays nothing and its
    // release is not reported.
    if (note == -1)
        return;

    heldKeys[source] = note;
    listeners.call([this, source, note](Listener& l) { l.pointerDown(this, source, note); });
    listeners.call([this, source, note](Listener& l) { l.keyDown(this, source, note); });
}

void MidiKeyboard::pointerDragged(int source, juce::Point<int> position)
{
    const auto held = heldKeys.find(source);
    if (held == heldKeys.end())
        return;

    const auto current = held->second;
    const auto next = keyAt(position);

    if (current == next)
        return;

    // Leaving the keys stores -1 instead of removing the entry, so the same press can play again
    // on its return. Going from 60 off the keys and on to 62 gives keyUp 60, then keyDown 62.
    held->second = next;

    if (current != -1)
        listeners.call([this, source, current](Listener& l) { l.keyUp(this, source, current); });

    if (next != -1)
        listeners.call([this, source, next](Listener& l) { l.keyDown(this, source, next); });
}

void MidiKeyboard::pointerReleased(int source)
{
    const auto held = heldKeys.find(source);
    if (held == heldKeys.end())
        return;

    // Copied out first because erasing the entry invalidates the iterator.
    const auto note = held->second;
    heldKeys.erase(held);

    // A pointer released off the keys has already sent its keyUp while dragging, so only pointerUp
    // remains.
    if (note != -1)
        listeners.call([this, source, note](Listener& l) { l.keyUp(this, source, note); });

    listeners.call([this, source](Listener& l) { l.pointerUp(this, source); });
}
