#pragma once

#include "ui/pages/graph/RackModule.h"
#include "widgets/buttons/PushButton.h"

#include <memory>

namespace mivo
{
class SvgPushButton;
}

/**
    The circular edit button just right of a template or data box, on the
    canvas's overlay while the box is hovered or selected and taller than 28
    pixels; a click edits the box's text as "Edit" does. The strip it sits in
    counts as part of the box whether it shows or not, so the pointer can move
    onto it without losing the box. Message thread.
*/
class RackModule::EditDataButton : public RackModule::ContextualBits, public mivo::PushButton::Listener
{
public:
    /** No button until the box is hovered or selected. */
    EditDataButton(RackModule& box, juce::Component& overlay);
    ~EditDataButton() override;

    void updatePosition() override;
    void show() override;
    void hide() override;
    bool contains(juce::Point<int> canvasPoint) const override;
    void pushButtonClicked(mivo::PushButton* clicked) override;

    /** The button while it exists; null otherwise. */
    mivo::SvgPushButton* getButton() const noexcept { return button.get(); }

    /** The strip of a box (canvas coordinates) that belongs to it: 36 wide along its right edge, from 4
        above its top and at least 32 high. */
    static bool stripContains(juce::Rectangle<int> box, juce::Point<int> point);

    static constexpr int minimumBoxHeight = 29;

private:
    RackModule& box;
    juce::Component& parent;
    std::unique_ptr<mivo::SvgPushButton> button;
};
