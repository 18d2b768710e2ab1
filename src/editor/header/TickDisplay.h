#pragma once

#include "core/transport/TransportInfoSource.h"
#include "widgets/perframe/PerFrame.h"
#include "foundation/notification/Broadcaster.h"
#include "timing/time/BarTimeline.h"
#include "timing/time/Signature.h"
#include "editor/header/PlayerControl.h"
#include "widgets/text/InlineEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Metre;

/**
    The song position in the header, as bar.beat.tick, refreshed every frame.
    In the standalone program the bars follow the song's time signatures and
    a typed position moves the player; inside a plug-in host the host's
    position is shown with the host's time signature (4/4 when it reports
    none) and cannot be edited. Message thread.
*/
class TickDisplay : public juce::Component,
                    public PerFrame::Listener,
                    public Broadcaster::Listener,
                    public InlineEditor::Listener
{
public:
    TickDisplay(Metre& metre, transport::TransportInfoSource& transport, metre::SignatureSource& signatures,
                PerFrame& perFrame, PlayerControl& player = PlayerControl::standalone());
    ~TickDisplay() override;

    const juce::String& getText() const noexcept { return text; }
    bool isHovered() const noexcept { return hover; }
    bool isEditable() const;
    void showEditor();
    InlineEditor& getInlineEditor() noexcept { return inlineEditor; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    void onFrame() override;
    void broadcasterChanged(Broadcaster& source) override;
    void editingFinished(InlineEditor*, bool changed, const juce::String& text) override;

private:
    PerFrame& perFrame;
    InlineEditor inlineEditor{*this};
    Metre& metre;
    metre::BarTimeline timeline;
    transport::TransportInfoSource& transport;
    metre::SignatureSource& signatures;
    PlayerControl& player;
    juce::String text;
    juce::Font font;
    bool hover = false;
    bool focusedByTab = false;

    JUCE_DECLARE_NON_COPYABLE(TickDisplay)
};
