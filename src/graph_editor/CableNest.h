#pragma once

#include "foundation/notification/Broadcaster.h"
#include "graph_editor/RackModule.h"
#include "patch/cables/CableConfig.h"
#include "patch/cables/CableId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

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
    void setFaded(bool shouldBeFaded);

private:
    void repaintInLayer();

    patch::CableId id;
    bool inletFlag = false;
    std::vector<juce::Point<int>> points;
    juce::Path path, hitOutline, outline, underOutline;
    float outlineScale = 0.0f, underOutlineScale = 0.0f;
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
    explicit CableNest(Rack& rack);
    ~CableNest() override;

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
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** A pin's anchor; none when its box is not on the canvas. */
    std::optional<juce::Point<int>> anchorOf(int operatorId, int key, bool outlet) const;

    Rack& rack;
    std::map<patch::CableId, std::unique_ptr<CableComp>> cables;
    /** The fills of the last paint, one per look, kept so that their storage is reused. */
    std::vector<std::pair<juce::Colour, juce::Path>> looks;
    juce::Path selectedUnder, selectedOver;
};
