#pragma once

#include "ui/pages/mixer/PluginsComp.h"

class AutoScroller;

/*
    The mouse tools of the plug-in row: Hover (idle) → PreDragNode (a slot
    pressed) → DragNode (moved beyond the threshold) → Hover on the release.
*/

/** Selects on a press, opens the menus, opens a plug-in's window on a double click. */
class PluginsComp::HoverTool : public PluginsComp::Tool
{
public:
    using Tool::Tool;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    /** Pressed with Ctrl while selected: deselected on a release without a drag. */
    mixer::Track* pendingTrack = nullptr;
};

/** A slot pressed: a release may deselect it, a drag starts moving the selection. */
class PluginsComp::PreDragNodeTool : public PluginsComp::Tool
{
public:
    using Tool::Tool;

    void begin(PluginInstanceComponent& slot, mixer::Track& track, bool deselectOnRelease);
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

private:
    juce::Component::SafePointer<PluginInstanceComponent> slot;
    mixer::Track* track = nullptr;
    int nodeId = 0;
    bool deselectOnRelease = false;
};

/** The selection of one track dragged: the marker follows the pointer, the release moves or copies. */
class PluginsComp::DragNodeTool : public PluginsComp::Tool
{
public:
    using Tool::Tool;
    ~DragNodeTool() override;

    void begin(mixer::Track& sourceTrack);
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool hasScrollers() const noexcept { return horizontalScroller != nullptr; }

private:
    mixer::Track* sourceTrack = nullptr;
    std::unique_ptr<AutoScroller> horizontalScroller, verticalScroller;
};
