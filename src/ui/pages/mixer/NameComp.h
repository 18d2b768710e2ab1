#pragma once

#include "foundation/notification/Broadcaster.h"
#include "hosting/mixer/Track.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/buttons/PushButton.h"

#include <memory>

namespace mivo
{
class SvgPushButton;
}

/**
    One track's cell in the names row: its colour bar, its name and, when the
    cell is wider than 35 px, a button that deletes the track (one message-loop
    turn later, so the button is not deleted inside its own click). Presses on
    the cell itself go to the row. Message thread.
*/
class NameComp : public juce::Component,
                 private mivo::PushButton::Listener,
                 private Broadcaster::Listener,
                 private mixer::Track::Listener
{
public:
    static constexpr int deleteCommand = 17765;
    static constexpr const char* deleteButtonId = "delete-track-button";

    NameComp(mixer::Track& track, const MixerFrame::Services& services);
    ~NameComp() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage(int commandId) override;

    mixer::Track& getTrack() const noexcept { return track; }
    bool isSelected() const noexcept { return selected; }
    const juce::String& getCachedName() const noexcept { return name; }
    mivo::SvgPushButton& getDeleteButton() noexcept { return *deleteButton; }
    /** The width the name may take: w - 8 below 36 px, w - 20 from there. */
    int getTextWidth() const;

private:
    void trackChanged(mixer::Track*) override;
    void broadcasterChanged(Broadcaster& source) override;
    void pushButtonClicked(mivo::PushButton*) override { postCommandMessage(deleteCommand); }
    void updateTooltip();

    mixer::Track& track;
    const MixerFrame::Services& services;
    std::unique_ptr<mivo::SvgPushButton> deleteButton;
    bool selected = false;
    juce::String name;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE(NameComp)
};
