#pragma once

#include "foundation/notification/Broadcaster.h"
#include "hosting/mixer/Track.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/controls/DropDown.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>
#include <vector>

class RoundedDropDown;
class SendAmountRotary;
class SendTextSlider;
namespace mivo
{
class SvgPushButton;
}

/** A send's PRE or POST switch: a rounded pill, yellow while selected. */
class PrePostRadioButton : public mivo::RadioButton
{
public:
    PrePostRadioButton(int buttonId, juce::String text);
    void paint(juce::Graphics& g) override;

    static constexpr int group = 23;

private:
    juce::String text;
    juce::Font font;
};

/**
    One track's sends under its column: a scrolling list of the sends, each
    with PRE/POST, its destination, its amount and a delete button, and a
    button that adds a send to the selected track. Every change is one undo
    step; the amount changes live while dragged and is recorded once. The
    controls follow the model on every frame. Message thread.
*/
class ChannelSendsComp : public juce::Component,
                         private mixer::Track::Listener,
                         private mivo::PushButton::Listener,
                         private Broadcaster::Listener
{
public:
    static constexpr int sendHeight = 56;

    class SendComp;

    /** The sends of the track in its order, each 56 px high. */
    class Container : public juce::Component, private mixer::Track::Listener
    {
    public:
        Container(mixer::Track& track, const MixerFrame::Services& services);
        ~Container() override;

        void resized() override;
        void trackDisposing(mixer::Track& gone);
        int getNumSends() const noexcept { return static_cast<int>(sends.size()); }
        SendComp* getSend(int index) const { return sends[static_cast<size_t>(index)].get(); }

    private:
        void addSend(int sendId);
        void sendAdded(mixer::Track*, int sendId) override;
        void sendRemoved(mixer::Track*, int sendId) override;

        mixer::Track& track;
        const MixerFrame::Services& services;
        std::vector<std::unique_ptr<SendComp>> sends;
    };

    class SendComp : public juce::Component,
                     private mivo::PushButton::Listener,
                     private mivo::RadioButton::Listener,
                     public AbstractRotary::Listener,
                     private DropDown::Listener,
                     private mixer::Track::Listener,
                     private DropDown::Callback,
                     private Broadcaster::Listener,
                     private PerFrame::Listener
    {
    public:
        static constexpr int deleteCommand = 0;

        SendComp(int sendId, mixer::Track& track, const MixerFrame::Services& services);
        ~SendComp() override;

        void paint(juce::Graphics& g) override;
        void resized() override;
        void handleCommandMessage(int commandId) override;

        void rotaryDragStarted(AbstractRotary* rotary) override;
        void rotaryValueChanged(AbstractRotary* rotary, double newValue) override;
        void rotaryDragEnded(AbstractRotary* rotary) override;
        /** Brings the mode, destination and amount to the model. */
        void onFrame() override;
        void updateDestinations();
        /** Stops listening to a destination track about to be destroyed. */
        void trackDisposing(mixer::Track& gone);

        int getSendId() const noexcept { return sendId; }
        PrePostRadioButton& getPreButton() noexcept { return *preButton; }
        PrePostRadioButton& getPostButton() noexcept { return *postButton; }
        DropDown& getDestinationBox() noexcept;
        SendAmountRotary& getKnob() noexcept { return *knob; }
        SendTextSlider& getText() noexcept { return *text; }
        mivo::SvgPushButton& getDeleteButton() noexcept { return *deleteButton; }

    private:
        void pushButtonClicked(mivo::PushButton*) override { postCommandMessage(deleteCommand); }
        void radioButtonSelected(mivo::RadioButton* button, int groupId, int buttonId) override;
        void dropDownChanged(DropDown*, int selectedId) override;
        void dropDownAboutToShow(DropDown*) override { updateDestinations(); }
        void sendModeChanged(mixer::Track* changed, int, int) override;
        void sendDestinationChanged(mixer::Track* changed, int, int) override;
        void routingChanged(mixer::Track* changed) override;
        void broadcasterChanged(Broadcaster& source) override;
        /** Null while the graph holds no processor for the send: then nothing is edited. */
        juce::AudioProcessor* node() const;
        void attachDestination();
        void showMode();
        void place(juce::Component& c, juce::Rectangle<int> bounds);
        void takeOut(juce::Component& c);
        void setTooltips();

        const int sendId;
        mixer::Track& track;
        const MixerFrame::Services& services;
        std::unique_ptr<PrePostRadioButton> preButton, postButton;
        std::unique_ptr<RoundedDropDown> destinations;
        std::unique_ptr<SendAmountRotary> knob;
        std::unique_ptr<SendTextSlider> text;
        std::unique_ptr<mivo::SvgPushButton> deleteButton;
        double dragStartValue = 0.0;
        mixer::Track* destinationTrack = nullptr;
    };

    ChannelSendsComp(mixer::Track& track, const MixerFrame::Services& services);
    ~ChannelSendsComp() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    Container& getContainer() noexcept { return *container; }
    mivo::SvgPushButton& getAddButton() noexcept { return *addButton; }

    /** Another track is about to go: no send component may listen to it any more. */
    void trackDisposing(mixer::Track& gone);

private:
    void pushButtonClicked(mivo::PushButton*) override;
    void sendAdded(mixer::Track*, int) override { sizeContainer(); }
    void sendRemoved(mixer::Track*, int) override { sizeContainer(); }
    void broadcasterChanged(Broadcaster& source) override;
    void sizeContainer();
    void updateTooltip();

    mixer::Track& track;
    const MixerFrame::Services& services;
    std::unique_ptr<mivo::SvgPushButton> addButton;
    std::unique_ptr<juce::Viewport> viewport;
    Container* container = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ChannelSendsComp)
};
