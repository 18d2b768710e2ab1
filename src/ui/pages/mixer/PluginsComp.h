#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/mixer/MixerFrame.h"

#include <map>
#include <memory>

class LaneComponent;
class LanesLayout;
class MouseSourceFilter;
class PluginInstanceComponent;

/**
    The plug-in row of the mixer body: one lane per track, placed by the
    column rule over the row's height. The lanes and slots only draw; the row
    handles every gesture over them through its tools: it selects tracks and
    plug-ins, opens the plug-in and lane menus, and drags the selected plug-ins
    of one track to reorder them, move them to another track or (Shift or Ctrl
    at the release) copy them. It takes plug-ins dragged from the browser (by
    their identifier string) and one plug-in file dragged from the desktop,
    which is only looked at while it hovers and scanned by the plug-in scanner
    once dropped. Edit keys act on the selected plug-ins. Only the pointer the
    body's filter tracks drives it. Message thread.
*/
class PluginsComp : public juce::Component,
                    public juce::DragAndDropTarget,
                    public juce::FileDragAndDropTarget,
                    private Broadcaster::Listener,
                    private Disposer<mixer::Track*>::Listener
{
public:
    /** A press becomes a drag beyond this many pixels. */
    static constexpr int dragThreshold = 4;
    /** A dragged pointer this close to a slot's top inserts before that slot. */
    static constexpr int slotReach = 19;

    /** The mouse tools; every operation does nothing by default. */
    class Tool
    {
    public:
        explicit Tool(PluginsComp& row) : row(row) {}
        virtual ~Tool() = default;
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseDoubleClick(const juce::MouseEvent&) {}

    protected:
        PluginsComp& row;
    };
    class HoverTool;
    class PreDragNodeTool;
    class DragNodeTool;
    class DropState;

    PluginsComp(const MixerFrame::Services& services, MouseSourceFilter& mouseSource, LanesLayout& layout,
                juce::ScrollBar& horizontal, juce::ScrollBar& vertical, MixerFrame::Cursor& cursor,
                MixerFrame::Controller& controller);
    ~PluginsComp() override;

    /** Hides the cursor, then makes the lane of every track that has none and lays the lanes out. */
    void addMissingLanes();

    void paint(juce::Graphics& g) override;
    void resized() override { layOutLanes(); }
    void layOutLanes();

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusOfChildComponentChanged(FocusChangeType) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    /** Null when the track has no lane. */
    LaneComponent* findLane(const mixer::Track* track) const;
    int getNumLanes() const noexcept { return static_cast<int>(lanes.size()); }
    /** The lane whose x range holds the point (row coordinates); null when none. */
    LaneComponent* laneAt(juce::Point<int> position) const;
    /** The slot of that lane whose y range holds the point; null when none. */
    PluginInstanceComponent* slotAt(juce::Point<int> position) const;
    /** Where a click at y (row coordinates) in an empty part of the lane inserts: the slots above it. */
    int findClickIndex(const LaneComponent& lane, int y) const;
    /** Where a drag or drop at y (row coordinates) inserts: before the first slot within reach, else at the
     * end. */
    int findInsertionIndex(const LaneComponent& lane, int y) const;

    /** What the menus show; exposed so that tests can read the items without opening a popup. */
    juce::PopupMenu makePluginMenu() const;
    juce::PopupMenu makeLaneMenu() const;
    /** The plug-in menu's choice for the selected plug-ins: 1 delete, 2 cut, 3 copy, 4 duplicate, 5 window.
     */
    void handlePluginMenuResult(int result, PluginInstanceComponent& slot);

    Tool& getTool() noexcept { return *tool; }
    bool isDragging() const noexcept { return dragging; }
    DropState& getDropState() noexcept { return *dropState; }
    MixerFrame::Cursor& getCursor() noexcept { return cursor; }
    MixerFrame::Controller& getController() noexcept { return controller; }
    const MixerFrame::Services& getServices() const noexcept { return services; }
    juce::ScrollBar& getHorizontalScrollBar() noexcept { return horizontal; }
    juce::ScrollBar& getVerticalScrollBar() noexcept { return vertical; }

private:
    friend class HoverTool;
    friend class PreDragNodeTool;
    friend class DragNodeTool;

    void broadcasterChanged(Broadcaster& source) override;
    void disposing(mixer::Track* track) override;
    void showMenu(juce::PopupMenu menu, juce::Component& target, std::function<void(int)> handler);

    const MixerFrame::Services& services;
    MouseSourceFilter& mouseSource;
    LanesLayout& layout;
    juce::ScrollBar& horizontal;
    juce::ScrollBar& vertical;
    std::map<mixer::Track*, std::unique_ptr<LaneComponent>> lanes;
    std::unique_ptr<HoverTool> hoverTool;
    std::unique_ptr<PreDragNodeTool> preDragTool;
    std::unique_ptr<DragNodeTool> dragTool;
    Tool* tool = nullptr;
    bool dragging = false;
    MixerFrame::Cursor& cursor;
    std::unique_ptr<DropState> dropState;
    MixerFrame::Controller& controller;

    JUCE_DECLARE_NON_COPYABLE(PluginsComp)
};
