#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/AttributeRelay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ArgPanel;
class ColourProperty;
class Operator;
class Rack;
class SubComponentController;

/**
    The box of one operator on the graph canvas: frame, name and display text,
    inlet pins along the top edge, outlet pins along the bottom, the error icon
    while the operator is in error, or the operator's own embedded control inside
    the frame. While the graph is editable the canvas's overlay takes every click.
    Message thread.
*/
class RackModule : public juce::Component, public Broadcaster::Listener, public AttributeRelay::Listener
{
public:
    /** One pin as the cable layer, the tools and the labels see it. */
    struct PinRecord
    {
        int type = 0;
        int operatorId = 0;
        int key = 0;
        int flags = 0;
        juce::String name;
    };

    /** Something the box offers to do: in its menu, on a double click and on the activate keys. */
    struct Action
    {
        juce::String label;
        std::function<void()> run;
    };

    RackModule(Operator& op, Rack& rack);
    ~RackModule() override;

    Operator& getOperator() const noexcept { return op; }
    int getOperatorId() const noexcept { return operatorId; }
    const std::vector<PinRecord>& getInlets() const noexcept { return inlets; }
    const std::vector<PinRecord>& getOutlets() const noexcept { return outlets; }
    bool hasEmbeddedControl() const noexcept { return controller != nullptr; }
    /** The argument texts above the inlets: for an operator with arguments or a macro, else null. On the
        canvas's overlay only while the box has inlets. */
    ArgPanel* getArgPanel() const noexcept { return argPanel.get(); }
    /** Whether the argument panel is on the overlay and shown. */
    bool isArgPanelShown() const noexcept;
    const std::vector<Action>& getActions() const noexcept { return actions; }
    /** What "edit--activate" and "edit--alt-activate" run; null when nothing. */
    const Action* getActivateAction() const noexcept { return actions.empty() ? nullptr : &actions.front(); }
    const Action* getAltActivateAction() const noexcept { return nullptr; }

    /** Canvas position of the inlet or outlet with the key; none when the key is not a pin of the box. */
    juce::Point<int> getInletAnchor(int key) const;
    juce::Point<int> getOutletAnchor(int key) const;

    void updateInlets();
    void updateOutlets();
    /** Moves the box to the operator's stored "graphBounds", repainting the old and new area. */
    void followGraphBounds();
    /** The frame tick: refreshes the display text and the error flag, repainting only what changed. */
    void refresh();

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void broadcasterChanged(Broadcaster& source) override;
    /** The name or the pill colour repaints the title; "graphBounds" moves the box. */
    void attributeChanged(PersistableAttribute& changed) override;

    /** A step sequencer's colour, which its name sits on; null for other operators. */
    ColourProperty* getColourAttribute() const noexcept { return colour; }

private:
    void applyMouseRule();
    void placeArgPanel();

    Operator& op;
    const int operatorId;
    Rack& rack;
    std::vector<PinRecord> inlets, outlets;
    std::vector<Action> actions;
    std::unique_ptr<SubComponentController> controller;
    void updateOrderNumber();

    juce::String displayText;
    int orderNumber = -1;
    bool error = false;
    juce::Font regular, bold;
    juce::TextLayout titleLayout;
    juce::String titleName, titleDisplayText;
    juce::Colour titleColour;
    juce::Image titleImage;
    float titleImageScale = 0.0f, titleImageLeft = 0.0f;
    bool titleLaidOut = false;
    ColourProperty* colour = nullptr;
    std::unique_ptr<ArgPanel> argPanel;
    AttributeRelay relay{*this};
};
