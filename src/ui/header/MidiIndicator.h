#pragma once

#include "ui/header/Widget.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

/**
    The MIDI activity light: one icon in four colours for idle, incoming,
    outgoing and both. A trigger lights its side for 6 frames (about 200 ms);
    a retrigger while lit starts the count again. Message thread.
*/
class MidiIndicator : public Widget, public PerFrame::Listener
{
public:
    explicit MidiIndicator(PerFrame& perFrame);
    ~MidiIndicator() override;

    void triggerIn() noexcept { inFrames = 7; }
    void triggerOut() noexcept { outFrames = 7; }
    bool isInLit() const noexcept { return inLit; }
    bool isOutLit() const noexcept { return outLit; }

    void onFrame() override;
    void paint(juce::Graphics&) override;

private:
    PerFrame& perFrame;
    std::unique_ptr<juce::Drawable> idle, input, output, both;
    int inFrames = 0;
    int outFrames = 0;
    bool inLit = false;
    bool outLit = false;
};
