#pragma once

#include "ui/header/CommandButtonBase.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

class UndoHandler;

/**
    The header's undo (mode 0) or redo (any other mode) button. It asks the
    undo handler every frame whether there is a step to take and repaints
    only when that changes, showing a dimmed icon when there is none; a click
    asks for the step either way. Message thread.
*/
class UndoRedoButton : public CommandButtonBase, public PerFrame::Listener
{
public:
    UndoRedoButton(PerFrame& perFrame, UndoHandler& undoHandler);
    ~UndoRedoButton() override;

    void setMode(int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }
    bool isAvailable() const noexcept { return available; }

    void execute() override;
    void onFrame() override;
    void paint(juce::Graphics&) override;

private:
    UndoHandler& undoHandler;
    PerFrame& perFrame;
    int mode = 0;
    bool available = false;
    bool availabilityPainted = false;
    std::unique_ptr<juce::Drawable> disabledImage, normalImage, overImage;
};
