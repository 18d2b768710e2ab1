#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <bitset>
#include <map>
#include <memory>

/**
    A piano keyboard over a range of MIDI notes, horizontal (low notes on the
    left, keys hanging from the top edge) or vertical (low notes at the bottom,
    keys reaching from the left edge). It marks selected keys, may write a
    label on every key, and reports playing with the pointer to its listeners,
    separately for each mouse input source, so that several pointers hold
    several keys at once. It makes no MIDI itself: what a key press means is
    the owners' business.

    Message thread only.
*/
class MidiKeyboard : public juce::Component
{
public:
    enum Orientation
    {
        horizontal = 0,
        vertical = 1
    };

    enum MarkStyle
    {
        /** A selected key is marked over its whole area. */
        markWholeKey = 0,
        /** Only a strip of at most 5 pixels at the key's far end. */
        markStrip = 1
    };

    /** Colour indexes for setColour and getColour. */
    enum ColourIndex
    {
        outlineColour = 0,
        whiteKeyColour = 1,
        blackKeyColour = 2,
        whiteMarkColour = 3,
        blackMarkColour = 4,
        whiteLabelColour = 5,
        blackLabelColour = 6,
        numColours = 7
    };

    /** Pointer events in the order a press produces them; source is juce::MouseInputSource::getIndex. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A pointer went down on a key; keyDown for the same key follows. */
        virtual void pointerDown(MidiKeyboard*, int source, int note) = 0;
        /** The pointer now holds this key. */
        virtual void keyDown(MidiKeyboard*, int source, int note) = 0;
        /** The pointer no longer holds it. */
        virtual void keyUp(MidiKeyboard*, int source, int note) = 0;
        /** The pointer was released, after the keyUp of the key it held. */
        virtual void pointerUp(MidiKeyboard*, int source) = 0;
    };

    struct Label
    {
        /** False: no label for this key. */
        bool present = false;
        juce::String text;
        juce::Rectangle<int> area;
        juce::Justification justification{juce::Justification::centred};
    };

    class Labeller
    {
    public:
        virtual ~Labeller() = default;
        virtual bool wantsLabels(MidiKeyboard*, float whiteKeySize) = 0;
        /** The key area is the key's whole-pixel rectangle. */
        virtual Label getLabel(MidiKeyboard*, int note, juce::Rectangle<int> keyArea) = 0;
    };

    MidiKeyboard();
    ~MidiKeyboard() override;

    /** Inclusive; the caller keeps 0 <= lowest <= highest <= 127 with at least one white note between. */
    void setKeyRange(int lowest, int highest);
    int getLowestKey() const noexcept { return lowestKey; }
    int getHighestKey() const noexcept { return highestKey; }

    void setOrientation(int orientation);
    int getOrientation() const noexcept { return orientation; }

    /** The black keys' length as a fraction of the keyboard's depth. */
    void setBlackKeyLength(double fraction);

    /** Independent of the range. A note outside 0 to 127 throws std::out_of_range and changes nothing. */
    void setKeySelected(int note, bool selected);
    bool isKeySelected(int note) const;

    /** An index outside 0 to 6 throws std::out_of_range and changes nothing. Broadcasts every change. */
    void setColour(int index, juce::Colour colour);
    juce::Colour getColour(int index) const;
    Broadcaster& getColourBroadcaster() noexcept { return colourBroadcaster; }

    /** The label font. */
    void setFont(juce::Font font);

    /** Replaces (and deletes) the previous labeller; null removes it. */
    void setLabeller(std::unique_ptr<Labeller> labeller);

    void setMarkStyle(int style);

    /** The note's area in local coordinates; empty outside the range and before the first layout. */
    juce::Rectangle<float> getKeyArea(int note) const;

    /** The note under the point, black keys first; -1 for none. */
    int keyAt(juce::Point<int> point) const;

    /** The keyboard's extent along its length divided by the number of white keys. */
    float whiteKeySize() const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

protected:
    /** The pointer handling of one input source, after the left-button check. */
    void pointerPressed(int source, juce::Point<int> position);
    void pointerDragged(int source, juce::Point<int> position);
    void pointerReleased(int source);

private:
    int whiteCount() const noexcept;
    int whitesBelow(int note) const noexcept;
    void updateKeyAreas();
    bool labelsFit() const;
    void paintLabel(juce::Graphics&, int note, juce::Rectangle<int> key, juce::Colour colour);

    ListenerList<Listener> listeners;
    std::bitset<128> selected;
    int orientation = horizontal;
    int lowestKey = 0;
    int highestKey = 11;
    double blackKeyLength = 0.6;
    std::array<juce::Rectangle<float>, 128> keyAreas;
    juce::Font font;
    std::array<juce::Colour, numColours> colours;
    Broadcaster colourBroadcaster;
    /** Mouse input source index -> the note it holds, -1 while off the keys. */
    std::map<int, int> heldKeys;
    std::unique_ptr<Labeller> labeller;
    int markStyle = markWholeKey;
    bool drawLabels = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiKeyboard)
};
