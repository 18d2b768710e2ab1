#pragma once

#include "ui/pages/timeline/Header.h"
#include "widgets/buttons/PushButton.h"

#include <functional>
#include <memory>

namespace keyboard
{
class Shortcuts;
}

namespace mivo
{
class SvgPushButton;
}

/**
    The header's part level with the time-signature and tempo rows of the
    ruler: one panel per row that is shown (the time signature in the
    standalone program or with internal sync, the tempo in the standalone
    program only), each with an add button that opens the row's dialog for
    the caret's bar. Message thread.
*/
class Header::MeterPanels : public juce::Component, private Broadcaster::Listener
{
public:
    /** One panel: its title and an add button whose tooltip names the keys of its command. */
    class Panel : public juce::Component, private mivo::PushButton::Listener, private Broadcaster::Listener
    {
    public:
        using OpenDialog = std::function<void(int bar, juce::Point<int> bodyPoint)>;

        Panel(const juce::String& title, const juce::String& tooltip, const juce::String& commandId,
              OpenDialog openDialog, Body& body, keyboard::Shortcuts& shortcuts);
        ~Panel() override;

        juce::Label& getLabel() const noexcept { return *label; }
        mivo::SvgPushButton& getAddButton() const noexcept { return *addButton; }

        void paint(juce::Graphics&) override;
        void resized() override;

    private:
        void pushButtonClicked(mivo::PushButton*) override;
        void broadcasterChanged(Broadcaster&) override { updateTooltip(); }
        void updateTooltip();

        std::unique_ptr<juce::Label> label;
        std::unique_ptr<mivo::SvgPushButton> addButton;
        OpenDialog openDialog;
        Body& body;
        const juce::String tooltip;
        keyboard::Shortcuts& shortcuts;
        const juce::String commandId;

        JUCE_DECLARE_NON_COPYABLE(Panel)
    };

    MeterPanels(Body& body, Body::Layout& layout, ArrangeFrame::Operations& operations);
    ~MeterPanels() override;

    Panel& getTimeSignaturePanel() const noexcept { return *timeSignature; }
    Panel& getTempoPanel() const noexcept { return *tempo; }

    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override { resized(); }

    Body::Layout& layout;
    std::unique_ptr<Panel> timeSignature, tempo;

    JUCE_DECLARE_NON_COPYABLE(MeterPanels)
};
