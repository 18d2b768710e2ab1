#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/AttributeRelay.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
    class Action
    {
    public:
        virtual ~Action() = default;
        /** The label of the module menu's item. */
        virtual juce::String getName() const = 0;
        virtual void perform() = 0;
    };
    class SendNullaryAction;
    class SendConstantAction;
    class EditAction;
    class ViewObjectAction;
    class OpenLuaScriptAction;
    class OpenMacroAction;

    /**
        An extra beside the box while it is hovered or selected, on the canvas's
        overlay. The area it reports counts as part of the box, shown or not.
    */
    class ContextualBits
    {
    public:
        virtual ~ContextualBits() = default;
        /** Follows the box's position and size. */
        virtual void updatePosition() = 0;
        virtual void show() = 0;
        virtual void hide() = 0;
        virtual bool contains(juce::Point<int> canvasPoint) const = 0;
    };
    class EditDataButton;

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
    /** In the order the module menu lists them; a double click runs the first. */
    const std::vector<std::unique_ptr<Action>>& getActions() const noexcept { return actions; }
    /** What "edit--activate" and "edit--alt-activate" run; null when nothing. */
    Action* getActivateAction() const noexcept { return activateAction; }
    Action* getAltActivateAction() const noexcept { return altActivateAction; }
    /** The operator's own control inside the box; null for most operators. */
    SubComponentController* getController() const noexcept { return controller.get(); }
    const std::vector<std::unique_ptr<ContextualBits>>& getContextualBits() const noexcept { return extras; }
    /** Whether a canvas point lies in an area one of the extras claims for the box. */
    bool extrasContain(juce::Point<int> canvasPoint) const;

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
    /** On a locked graph (the overlay takes every click otherwise): a press selects this box alone, a double
        click runs the first action. */
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void broadcasterChanged(Broadcaster& source) override;
    /** The name or the pill colour repaints the title; "graphBounds" moves the box. */
    void attributeChanged(PersistableAttribute& changed) override;

    /** A step sequencer's colour, which its name sits on; null for other operators. */
    ColourProperty* getColourAttribute() const noexcept { return colour; }

private:
    void applyMouseRule();
    void placeArgPanel();
    void makeActions();
    void applyExtrasRule();
    bool isLocked() const;

    Operator& op;
    const int operatorId;
    Rack& rack;
    std::vector<PinRecord> inlets, outlets;
    std::vector<std::unique_ptr<Action>> actions;
    Action* activateAction = nullptr;
    Action* altActivateAction = nullptr;
    std::vector<std::unique_ptr<ContextualBits>> extras;
    bool hovered = false, selected = false;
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
