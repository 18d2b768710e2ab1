#pragma once

#include "ui/header/PlayerControl.h"
#include "ui/header/Widget.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/text/InlineEditor.h"

#include <memory>

/**
    The standalone player's tempo next to a metronome icon. A vertical drag
    sets it live, 5 px per beat per minute (1 to 999, whole tempos unless
    Shift is held); a click without any movement opens a box to type it (30 to
    255). The shown tempo follows the player every frame. Without a player
    (inside a plug-in host) it reads and changes nothing. Message thread.
*/
class TempoWidget : public Widget, public InlineEditor::Listener, public PerFrame::Listener
{
public:
    explicit TempoWidget(PerFrame& perFrame, PlayerControl& player = PlayerControl::standalone());
    ~TempoWidget() override;

    double getShownTempo() const noexcept { return shownTempo; }
    bool isHovered() const noexcept { return hover; }
    void showInlineEditor();
    InlineEditor& getInlineEditor() noexcept { return inlineEditor; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    void editingFinished(InlineEditor*, bool changed, const juce::String& text) override;
    void onFrame() override;

private:
    PerFrame& perFrame;
    PlayerControl& player;
    InlineEditor inlineEditor{*this};
    double shownTempo = 120.0;
    double tempoAtDragStart = 120.0;
    bool hover = false;
    juce::Font font;
    std::unique_ptr<juce::Drawable> normalIcon, hoverIcon;
};
