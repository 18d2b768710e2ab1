/*
 * Tracks keyboard focus through the desktop's focus listener, registered for the tree's whole
 * lifetime.
 */
#include "widgets/lookandfeel/RYNTreeView.h"

RYNTreeView::RYNTreeView() : juce::TreeView(juce::String())
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

RYNTreeView::~RYNTreeView()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void RYNTreeView::globalFocusChanged(juce::Component*)
{
    // Passing true counts focused children too, so moving between them changes nothing.
    const auto nowFocused = hasKeyboardFocus(true);

    if (nowFocused == focused)
        return;

    focused = nowFocused;
    repaint();
}

void RYNTreeView::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::TreeView::backgroundColourId));
}
