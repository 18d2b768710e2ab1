#pragma once

#include "foundation/notification/Broadcaster.h"
#include "patch/cables/CableConfig.h"
#include "patch/cables/CableId.h"
#include "ui/pages/graph/RackModule.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AbstractAction;
class Rack;

/**
    One cable on the canvas: a component just large enough for its curve, which
    keeps the cable's route, its stroked outlines and its look. It takes no clicks
    and paints nothing itself: the layer fills the outlines of all cables of one
    look at once, since one fill per cable made most of a full repaint.
*/
class CableComp : public juce::Component
{
public:
    CableComp(const patch::CableId& id, bool inletFlag);

    /** The outline of the 2-pixel stroke, canvas coordinates, flattened finely enough for the scale it
        is drawn at; empty without a route. */
    const juce::Path& getOutline(float scale);
    /** The outline of the 3-pixel stroke under a selected cable. */
    const juce::Path& getUnderOutline(float scale);
    /** The colour of the stroke while unselected. */
    juce::Colour getColour() const;

    const patch::CableId& getId() const noexcept { return id; }
    const std::vector<juce::Point<int>>& getPoints() const noexcept { return points; }
    /** Stores the route (canvas coordinates) and rebuilds path, hit outline and bounds; false when unchanged.
     */
    bool setPoints(const std::vector<juce::Point<int>>& newPoints);
    /** Whether the 12-pixel-wide stroke holds the canvas point. */
    bool isOver(juce::Point<float> canvasPoint) const;

    void setSelected(bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    const juce::Path& getPath() const noexcept { return path; }
    void setFaded(bool shouldBeFaded);
    void setInletFlag(bool flag);
    /** The cable a new one being drawn stands for, its ends changing while it is drawn. */
    void setId(const patch::CableId& newId) { id = newId; }

    /** Whether the route's inner points show as nodes (selected cables in node edit mode). */
    bool isShowingNodes() const noexcept { return showNodes; }
    void setShowingNodes(bool shouldShow);
    const std::set<int>& getSelectedNodes() const noexcept { return selectedNodes; }
    void setSelectedNodes(const std::set<int>& nodes);

    /** The point where a click would insert a node, canvas coordinates, with its distance along the
        drawn path; none while hidden. */
    std::optional<juce::Point<int>> getMarker() const noexcept { return marker; }
    float getMarkerDistance() const noexcept { return markerDistance; }
    /** Where the pointer was when the marker was last placed (canvas coordinates): a press there
        measures the node's drag-away distance from the pointer, not from the path. */
    juce::Point<int> getLastPointer() const noexcept { return lastPointer; }
    /** Shows the marker on the path point nearest to the canvas point. */
    void showMarkerNear(juce::Point<int> canvasPoint);
    void hideMarker();
    /** The distance along the drawn path of the path point nearest to the canvas point. */
    float distanceAlongPath(juce::Point<int> canvasPoint) const;

private:
    void repaintInLayer();

    patch::CableId id;
    bool inletFlag = false;
    std::vector<juce::Point<int>> points;
    juce::Path path, hitOutline, outline, underOutline;
    float outlineScale = 0.0f, underOutlineScale = 0.0f;
    bool showNodes = false;
    std::set<int> selectedNodes;
    std::optional<juce::Point<int>> marker;
    float markerDistance = 0.0f;
    juce::Point<int> lastPointer;
    bool selected = false, faded = false;
};

/**
    The cable layer: one component per cable of the shown level, drawn over the
    module boxes. It takes the pointer only over cables and pins that no box
    covers, while the graph is editable and Alt is not held; every other click
    falls through to the overlay. Message thread.
*/
class CableNest : public juce::Component,
                  public Broadcaster::Listener,
                  public patch::CableChangeEvents::Events
{
public:
    /** One gesture's handling on the layer; every body does nothing. */
    class State
    {
    public:
        virtual ~State() = default;
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void exit() {}
    };

    /** Shows the route nodes of the selected cables while the graph is in node edit mode. */
    class CableHighlighter : public Broadcaster::Listener
    {
    public:
        explicit CableHighlighter(CableNest& nest);
        ~CableHighlighter() override;
        void update();
        void forget(CableComp* comp) { shown.erase(comp); }
        void broadcasterChanged(Broadcaster&) override { update(); }

    private:
        CableNest& nest;
        std::set<CableComp*> shown;
    };

    enum class StateKind
    {
        hover,
        newCable,
        deselectCable,
        deselectNode,
        preDrag,
        dragNodes,
        newNode
    };

    explicit CableNest(Rack& rack);
    ~CableNest() override;

    Rack& getRack() noexcept { return rack; }
    StateKind getStateKind() const noexcept;
    State& getState(StateKind kind) { return *states[(size_t)kind]; }
    /** Makes the state current; the labels are cleared. */
    void setState(StateKind kind);

    /**
        Whether a cable from the outlet to the inlet may be added: the pin types
        match, the level shows no equal cable and, for pin type 2, no cable into
        that inlet at all.
    */
    bool canConnect(int outletType, int sourceId, int outletKey, int inletType, int destinationId,
                    int inletKey) const;
    /** Adds the cable as one undoable step, with the argument copy when there is one. */
    void addCable(const patch::CableId& cable);
    /**
        For a value cable from a macro's data inlet into an argument: the step
        that gives the argument the data inlet's text (and, when the receiver is
        a data inlet too, every argument it feeds). Null for any other cable.
    */
    std::shared_ptr<AbstractAction> makeArgumentCopy(const patch::CableId& cable) const;
    /** The hover text of a cable: its ends' module and pin names, "to" between them. */
    juce::String describeCable(const CableComp& comp) const;
    /** A component of the layer that is no cable of the patch (yet): the one being drawn. */
    std::unique_ptr<CableComp> createCableComp(bool inletFlag, const patch::CableId& id);
    void setProvisional(CableComp* comp) { provisional = comp; }
    /** A pin's anchor; none when its box is not on the canvas. */
    std::optional<juce::Point<int>> anchorOf(int operatorId, int key, bool outlet) const;
    /** The nearest inner route point within 8 pixels of a selected cable showing its nodes. */
    std::optional<std::pair<patch::CableId, int>> findNodeAt(juce::Point<int> point) const;
    /** Makes the selected manual cables automatic as one step; nothing when none is manual. */
    void routeSelectedAutomatically();
    /** Whether any selected cable has an automatic route. */
    bool anySelectedAutomatic() const;
    CableHighlighter& getHighlighter() noexcept { return highlighter; }

    /** Brings the components in line with the cables of the shown level. */
    void updateCables();
    void removeCable(const patch::CableId& cable);
    void updateRoute(CableComp& comp);
    void updateRoutesOf(const std::set<int>& operatorIds);
    void cablesChanged(const std::vector<patch::CableId>& cables) override;
    void broadcasterChanged(Broadcaster& source) override;

    std::optional<patch::CableId> findCableAt(juce::Point<int> point) const;
    /** The nearest inlet (or outlet) whose centre lies within the tolerance, visiting boxes by id. */
    std::optional<RackModule::PinRecord> findPinAt(juce::Point<int> point, float tolerance,
                                                   bool outlets) const;
    /** The cables whose route meets the rectangle (canvas coordinates). */
    std::set<patch::CableId> findCablesIn(juce::Rectangle<int> area) const;
    /** The inner route points inside the rectangle of the cables whose area, grown by 10, meets it. */
    std::set<std::pair<patch::CableId, int>> findNodesIn(juce::Rectangle<int> area) const;
    /** The union of the drawn routes; cables without a route take no part. */
    juce::Rectangle<int> getCablesBounds() const;
    const std::map<patch::CableId, std::unique_ptr<CableComp>>& getCables() const noexcept { return cables; }

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void makeStates();

    Rack& rack;
    std::map<patch::CableId, std::unique_ptr<CableComp>> cables;
    CableComp* provisional = nullptr;
    CableHighlighter highlighter{*this};
    std::array<std::unique_ptr<State>, 7> states;
    State* current = nullptr;
    /** The fills of the last paint, one per look, kept so that their storage is reused. */
    std::vector<std::pair<juce::Colour, juce::Path>> looks;
    juce::Path selectedUnder, selectedOver;
};
