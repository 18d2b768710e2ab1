#pragma once

#include "ui/pages/panel/Dashboard.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <map>
#include <memory>
#include <vector>

namespace panel
{

/**
    The tool layer over the panel while it is edited: it takes every mouse
    event over the canvas and hands it to the current tool (hovering between
    gestures; selecting, moving and resizing, and lassoing during them), and
    paints the selection frames, the handles of the selected objects and the
    marks over the parts of objects that stick out of their macro.

    Moves and resizes change only the widgets while the mouse is down; the
    release records them as one undoable step. Message thread.
*/
class Dashboard::Overlay : public juce::Component, private Broadcaster::Listener
{
public:
    /** A mouse tool of the overlay; every handler does nothing by default. */
    class Tool
    {
    public:
        virtual ~Tool() = default;
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseMove(const juce::MouseEvent&) {}
    };

    enum ToolIndex
    {
        hoverTool,
        selectorTool,
        moverTool,
        lassoTool,
        objectMenuTool,
        canvasMenuTool,
        numTools
    };

    /** The building blocks a menu offers, by item id. */
    using MenuItems = std::map<int, const library::LibFragment*>;

    /** The menu of an object (right click on it): edits of the selection, stacking, locating, import and
       export, and for a macro its building blocks and paste. */
    juce::PopupMenu makeObjectMenu(const ControllerHolder& holder, MenuItems& items) const;
    /** What choosing an id of the object menu does, for the object of the id and the insertion target. */
    void objectMenuChosen(int result, int operatorId, const InsertionTarget& target, const MenuItems& items);
    /** The menu of the empty canvas: quick add, the building blocks, paste and import. */
    juce::PopupMenu makeCanvasMenu(MenuItems& items) const;
    void canvasMenuChosen(int result, const InsertionTarget& target, const MenuItems& items);

    /** The part of an object outside its macro (overlay coordinates) and the outline along its outer border.
     */
    struct OverflowMark
    {
        juce::RectangleList<int> area;
        juce::Path outline;

        bool operator==(const OverflowMark& other) const;
    };

    explicit Overlay(Dashboard& canvas);
    ~Overlay() override;

    Dashboard& getCanvas() const noexcept { return canvas; }

    /** The zone of a holder under an overlay point: a handle (1 to 4, 6 to 9), grabbed within 4 px around it,
        then 5 inside the outline, else 0. */
    int zoneUnder(const ControllerHolder& holder, juce::Point<int> point) const;
    /** The first holder, in id order, with a handle under the point; null for none. */
    ControllerHolder* findHandleHolder(juce::Point<int> point) const;
    void updateCursor(juce::Point<int> point);

    void updateOverflowMarks();
    const std::vector<OverflowMark>& getOverflowMarks() const noexcept { return marks; }

    Tool& getTool(ToolIndex index) const { return *tools[(size_t)index]; }
    Tool& getCurrentTool() const noexcept { return *current; }
    /** Makes the tool current and hands it the event. */
    void passOn(ToolIndex index, const juce::MouseEvent& e, void (Tool::*handler)(const juce::MouseEvent&));

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void broadcasterChanged(Broadcaster&) override;
    void addLibraryItems(juce::PopupMenu& menu, MenuItems& items) const;
    void instantiateAt(const library::LibFragment& item, int parentId, juce::Point<int> at);

    Dashboard& canvas;
    MouseSourceFilter pointer;
    std::vector<std::unique_ptr<Tool>> tools;
    Tool* current = nullptr;
    std::vector<OverflowMark> marks;

    JUCE_DECLARE_NON_COPYABLE(Overlay)
};

} // namespace panel
