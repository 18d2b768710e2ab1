#pragma once

#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/panel/RectComp.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/perframe/PerFrame.h"

class LedModule;
class UiRect;

namespace panel
{

/** The graph (58) and panel (182) rectangles: a RectComp following the six style attributes. */
class UiRectController : public ControllerBase, private AttributeRelay::Listener
{
public:
    UiRectController(const PanelServices& services, UiRect& op);

    RectComp& getRect() noexcept { return *rect; }

private:
    void attributeChanged(PersistableAttribute&) override { refresh(); }
    void refresh();

    RectComp* rect;
    AttributeRelay relay{*this};
};

/**
    The LED (105): a rounded lamp in the on or off colour. The operator's
    state is written on the engine's thread; the control reads it once per
    frame and repaints only when it differs from what it shows, so a state
    that flips and flips back between two frames is not shown.
*/
class LedModuleController : public ControllerBase,
                            private PerFrame::Listener,
                            private AttributeRelay::Listener
{
public:
    class Comp : public juce::Component
    {
    public:
        struct Style
        {
            float radius = 0.0f;
            float borderWidth = 0.0f;
            juce::Colour borderColour;
            juce::Colour offColour;
            juce::Colour onColour;
        };

        Comp();

        void setStyle(const Style& newStyle);
        /** Stores and repaints when it differs. */
        void setOn(bool on);
        bool isOn() const noexcept { return on; }
        /** How often a change of state repainted the lamp. */
        int getStateRepaints() const noexcept { return stateRepaints; }
        juce::Rectangle<float> getFrame() const;

        void paint(juce::Graphics&) override;

    private:
        Style style;
        bool on = false;
        int stateRepaints = 0;
    };

    LedModuleController(const PanelServices& services, LedModule& op);
    ~LedModuleController() override;

    Comp& getLed() noexcept { return *led; }

    void onFrame() override;

private:
    void attributeChanged(PersistableAttribute&) override { refresh(); }
    void refresh();

    AttributeRelay relay{*this};
    LedModule& ledOp;
    Comp* led;
};

} // namespace panel
