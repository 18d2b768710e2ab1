#pragma once

#include "ui/pages/mixer/MixerFrame.h"

#include <memory>

class LaneComponent;
class Reticle;

/**
    The insertion marker of the plug-in lanes while plug-ins are dragged over
    them: a 2-pixel bar across a lane before the slot a drop would insert at.
    Follows the body's vertical scroll bar. Message thread.
*/
class MixerFrame::Cursor : public juce::ScrollBar::Listener
{
public:
    static constexpr int rowHeight = 38;

    Cursor();
    ~Cursor() override;

    /** Stops following the scroll bar it followed, if any, and follows this one (may be null). */
    void follow(juce::ScrollBar* scrollBar);

    /** Shows the marker in the lane before the slot. */
    void show(LaneComponent& lane, int slotIndex);
    /** Deletes the marker and clears the shown flag. */
    void hide();

    bool isShown() const noexcept { return shown; }
    LaneComponent* getLane() const noexcept { return lane; }
    int getSlotIndex() const noexcept { return slotIndex; }
    int getTop() const noexcept { return top; }
    Reticle* getMarker() const noexcept { return marker.get(); }

    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;

private:
    void place();

    juce::ScrollBar* scrollBar = nullptr;
    std::unique_ptr<Reticle> marker;
    bool shown = false;
    LaneComponent* lane = nullptr;
    int slotIndex = 0;
    int top = 0;

    JUCE_DECLARE_NON_COPYABLE(Cursor)
};
