#pragma once

#include "hosting/graph/MivoAudioProcessorGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

/**
    The desktop window that shows the editor of one graph node. Only
    FilterGraph::getOrCreateWindow makes one, and the filter graph owns it;
    its close button closes it through FilterGraph::closeWindow. It opens where
    the last window of its node was moved to ("uiLastX", "uiLastY" in the
    node's properties), else at a random place from 100 to 499 on each axis.
    Key presses go to the key target. Message thread.
*/
class PluginWindow : public juce::DocumentWindow
{
public:
    /** Takes ownership of the editor. The key target may be deleted before the window: keys and the
        focus then go nowhere. */
    PluginWindow(juce::AudioProcessorEditor* editor, MivoAudioProcessorGraph::Node& node, bool generic,
                 FilterGraph* owner, juce::Component* keyTarget);
    /** Hides itself and gives the keyboard focus back to the key target if it still exists. */
    ~PluginWindow() override;

    int getNodeId() const noexcept { return static_cast<int>(node.nodeId); }
    bool isGeneric() const noexcept { return generic; }

    float getDesktopScaleFactor() const override { return 1.0f; }
    bool keyPressed(const juce::KeyPress& key) override;
    void moved() override;
    void childBoundsChanged(juce::Component* child) override;
    void closeButtonPressed() override;

private:
    MivoAudioProcessorGraph::Node& node;
    bool generic;
    FilterGraph* owner;
    juce::Component::SafePointer<juce::Component> keyTarget;

    JUCE_DECLARE_NON_COPYABLE(PluginWindow)
};
