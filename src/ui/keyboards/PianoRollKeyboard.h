#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/viewrange/ViewRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <set>

/**
    The piano keyboard beside the pitch rows of the step-sequencer editors.
    Every semitone gets the extent of one grid row (zoom pixels), so that the
    keys line up with the rows: black keys fill exactly their semitone, white
    keys widen to fill the octave. It marks highlighted notes, may label the
    keys, and is the editor's zoom and scroll handle for the pitch axis:
    dragging along it scrolls, dragging across it zooms (x1.5 per 50 pixels),
    the wheel scrolls, and listeners hear the new zoom and offset. It plays
    no notes.

    Message thread only.
*/
class PianoRollKeyboard : public juce::Component
{
public:
    enum Orientation
    {
        /** Pitch rises to the right. */
        horizontal = 0,
        /** Pitch rises upwards; the editors' choice. */
        vertical = 1
    };

    enum LabelMode
    {
        noLabels = 0,
        noteNames = 1,
        noteNumbers = 2
    };

    /** Colour indexes for setColour and getColour. */
    enum ColourIndex
    {
        /** White-key separator lines and label text. */
        lineColour = 0,
        whiteKeyColour = 1,
        blackKeyColour = 2,
        whiteMarkColour = 3,
        blackMarkColour = 4,
        numColours = 5
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user dragged or wheeled: the clamped zoom (pixels per semitone) and offset (semitones). */
        virtual void viewChanged(PianoRollKeyboard*, double zoom, double offset) = 0;
    };

    PianoRollKeyboard();
    ~PianoRollKeyboard() override;

    void setOrientation(int orientation);
    void setLowestKey(int note);
    void setHighestKey(int note);
    /** Fraction of the keyboard's depth. */
    void setBlackKeyLength(float fraction);
    int getOrientation() const noexcept { return orientation; }
    int getLowestKey() const noexcept { return lowestKey; }
    int getHighestKey() const noexcept { return highestKey; }

    void setLabelMode(int mode);
    void setFont(juce::Font font);

    /** Index 0 to 4; an unchanged colour broadcasts nothing. Another index throws std::out_of_range. */
    void setColour(int index, juce::Colour colour);
    /** Throws std::out_of_range for an index outside 0 to 4. */
    juce::Colour getColour(int index) const;
    /** Broadcasts when a colour changes. */
    Broadcaster& getColourBroadcaster() noexcept { return colourBroadcaster; }

    /** The editor following its own scrolling: a zoom not above 0 is ignored. Listeners are not told. */
    void setViewRange(double zoom, double offset);

    void setKeyHighlighted(int note, bool on);
    void clearHighlights();
    bool isHighlighted(int note) const { return highlighted.count(note) > 0; }

    /** Local bounds of the key; empty for a note outside the range or before the first layout. */
    juce::Rectangle<float> getKeyBounds(int note) const;
    int getNumKeys() const noexcept { return highestKey - lowestKey + 1; }
    double getZoom() const noexcept { return view.getZoom(); }
    double getOffset() const noexcept { return view.getOffset(); }
    double getMinimumZoom() const noexcept { return view.getZoomMin(); }
    double getMaximumZoom() const noexcept { return view.getZoomMax(); }
    double getOctaveSize() const noexcept { return 12.0 * getZoom(); }
    double getLowestKeyPosition() const noexcept { return getZoom() * lowestKey; }

    /** "C3" for note 60 with names, "60" with numbers, empty without labels. */
    juce::String getKeyLabel(int note) const;

    /** Whether painting labels the keys now: only when every key is tall enough for the font. */
    bool areLabelsShown() const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    double availableExtent() const noexcept;
    void updateMaximumOffset();
    void layout();
    void relayoutAndRepaint();
    juce::Rectangle<float> keyRectangle(int note) const;
    void tellListeners();
    void dragPosition(const juce::MouseEvent&, int& pos, int& cross) const;

    ListenerList<Listener> listeners;
    MouseSourceFilter mouseFilter;
    std::set<int> highlighted;
    int orientation = horizontal;
    int labelMode = noteNames;
    int lowestKey = 0;
    int highestKey = 127;
    float blackKeyLength = 0.6f;
    std::map<int, juce::Rectangle<float>> keyBounds;
    juce::Font font;
    std::array<juce::Colour, numColours> colours;
    Broadcaster colourBroadcaster;
    ViewRange view;
    ViewRange::ZoomDrag zoomDrag{view};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PianoRollKeyboard)
};
