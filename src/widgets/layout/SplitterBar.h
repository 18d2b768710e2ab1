#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/layout/SplitterLayout.h"

/**
    The thin bar the user drags to move the division of a SplitterLayout. It
    sets the layout's wanted position (within its limits) and tells its
    listeners the position the drag asks for, unclamped; the owner then lays
    out again. Follows one pointer at a time and paints nothing. The layout
    must outlive the bar. Message thread.
*/
class SplitterBar : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void splitterDragStarted(SplitterBar*) = 0;
        /** On every drag event: the position at the press plus the pointer's travel, before any limit. */
        virtual void splitterDragged(SplitterBar*, int requestedPosition) = 0;
        virtual void splitterDragEnded(SplitterBar*) = 0;
    };

    explicit SplitterBar(SplitterLayout& layout);

    SplitterLayout* getLayout() const noexcept { return layout; }

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

protected:
    /** The mouse handlers in terms of the event's source index, position and left button. */
    void pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerUp(int sourceIndex, bool leftButton);

private:
    MouseSourceFilter pointer;
    SplitterLayout* layout;
    int positionAtPress = 0;
    juce::Point<int> pressPoint;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(SplitterBar)
};
