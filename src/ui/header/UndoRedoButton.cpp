/*
 * Polls the undo handler on each frame and keeps two flags: available holds the latest answer,
 * availabilityPainted the one last drawn. While they differ, onFrame keeps asking for a repaint,
 * and paint ends this by copying the first to the second.
 */
#include "ui/header/UndoRedoButton.h"

#include "core/document/UndoHandler.h"
#include "widgets/gfx/Icons.h"

UndoRedoButton::UndoRedoButton(PerFrame& frames, UndoHandler& handler) : undoHandler(handler), perFrame(frames)
{
    perFrame.addListener(this);
}

UndoRedoButton::~UndoRedoButton()
{
    perFrame.removeListener(this);
}

void UndoRedoButton::execute()
{
    if (mode == 0)
        undoHandler.undo();
    else
        undoHandler.redo();
}

void UndoRedoButton::onFrame()
{
    available = mode == 0 ? undoHandler.canUndo() : undoHandler.canRedo();

    if (available != availabilityPainted)
        repaint();
}

void UndoRedoButton::paint(juce::Graphics& g)
{
    if (shouldDrawFocus())
        drawFocusBackground(g);

    // Loaded once: a mode change after the first paint keeps the first icons.
    const juce::String path = mode == 0 ? "framework/undo.svg" : "framework/redo.svg";
    // Each image is tested separately, so one that is still null is tried again at the next paint.
    if (disabledImage == nullptr)
        disabledImage = loadIcon(path, juce::Colour(0x40d8d8d8));
    if (normalImage == nullptr)
        normalImage = loadIcon(path, juce::Colour(0xffd8d8d8));
    if (overImage == nullptr)
        overImage = loadIcon(path, juce::Colour(0xffc0c0c0));

    // The dimmed image wins over hovering when there is no step to take.
    auto* image = available ? (isHovering() ? overImage.get() : normalImage.get()) : disabledImage.get();

    if (image != nullptr)
        image->drawWithin(g, getContentBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);

    availabilityPainted = available;
}
