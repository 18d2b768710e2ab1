#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/buttons/PushButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class FilterGraph;
namespace mivo
{
class SvgPushButton;
}
namespace mixer
{
class PluginConfig;
}

/**
    One plug-in of a track's chain in its lane: a rounded slot, green when
    active, blue-grey when bypassed, red when the plug-in is missing, a shade
    lighter or darker when selected, with the plug-in's name, a faded icon and
    a delete button (only when wider than 32 px). Takes no clicks itself (the
    row's tools handle them) but takes the keyboard focus: "edit--activate"
    opens the plug-in's window. The delete button removes the plug-in with
    everything that refers to it as one undo step, one message-loop turn
    later. Message thread.
*/
class PluginInstanceComponent : public juce::Component,
                                private Broadcaster::Listener,
                                private mivo::PushButton::Listener
{
public:
    static constexpr juce::uint32 activeColour = 0xff43a047;
    static constexpr juce::uint32 bypassedColour = 0xff607d8b;
    static constexpr juce::uint32 missingColour = 0xffff5555;
    static constexpr int deleteCommand = 0;

    PluginInstanceComponent(mixer::Track& track, mixer::PluginConfig& config,
                            const MixerFrame::Services& services, MixerFrame::Controller& controller);
    ~PluginInstanceComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void handleCommandMessage(int commandId) override;

    /** Opens the plug-in's window, or brings it to the front; nothing without a processor. */
    void openEditor();
    /** Removes the plug-in and every reference to it as one undo step, clearing the selection first. */
    void deletePlugin();

    /** The fill colour the slot paints now. */
    juce::Colour getBackgroundColour() const;
    /** The width the name may take: w - 8 up to 32 px, w - 22 beyond. */
    int getTextWidth() const;
    bool isSelected() const noexcept { return selected; }
    mivo::SvgPushButton& getDeleteButton() noexcept { return *deleteButton; }
    int getNodeId() const noexcept { return nodeId; }

private:
    void broadcasterChanged(Broadcaster& source) override;
    void pushButtonClicked(mivo::PushButton*) override { postCommandMessage(deleteCommand); }
    void updateTooltip();

    mixer::Track& track;
    mixer::PluginConfig& config;
    const MixerFrame::Services& services;
    MixerFrame::Controller& controller;
    int nodeId;
    juce::AudioProcessor* processor = nullptr;
    bool selected = false;
    std::unique_ptr<mivo::SvgPushButton> deleteButton;
    juce::String name;
    bool bypassed = false;

    JUCE_DECLARE_NON_COPYABLE(PluginInstanceComponent)
};
