#pragma once

#include "foundation/notification/Broadcaster.h"
#include "operators/panel/ComboOperator.h"
#include "ui/mappings/MappableComponent.h"
#include "ui/pages/panel/ControllerBase.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/controls/DropDown.h"

class AttrInt;

namespace panel
{

/**
    The dropdown (198): a MappableComponent<SubCompDropDown> whose entries are
    the operator's options (ids 0, 1, ...) and whose selection is its "value".
    Each choice is a performed, signalling undo step of its own; new options
    keep the index without recording anything. Message thread.
*/
class ComboController : public ControllerBase,
                        private AttributeRelay::Listener,
                        private DropDown::Listener,
                        private Broadcaster::Listener
{
public:
    /** The drop-down drawn in the operator's style: a rounded box, the selected text and the arrows. */
    class SubCompDropDown : public DropDown
    {
    public:
        struct Style
        {
            juce::Colour backgroundColour;
            juce::Colour borderColour;
            juce::Colour fontColour;
            float radius = 0.0f;
            float fontSize = 14.0f;
            int fontStyle = 1;
            float borderWidth = 0.0f;
        };

        void setStyle(const Style& newStyle) { style = newStyle; }
        const Style& getStyle() const noexcept { return style; }

        /** The frame the background fills and the border outlines, and its corner radius. */
        juce::Rectangle<float> getFrame() const;
        float getCornerRadius() const;
        /** The square the arrows are drawn in, at the right. */
        juce::Rectangle<int> getArrowBox() const;

        void paint(juce::Graphics&) override;

    private:
        Style style;
    };

    ComboController(const PanelServices& services, ComboOperator& op);
    ~ComboController() override;

    SubCompDropDown& getDropDown() noexcept { return *dropDown; }

private:
    void attributeChanged(PersistableAttribute& changed) override;
    void dropDownChanged(DropDown*, int selectedId) override;
    void broadcasterChanged(Broadcaster& source) override;

    void pushItems();
    void pushStyle();

    SubCompDropDown* dropDown;
    AttrInt& value;
    ComboOperator::Options& options;
    AttributeRelay relay{*this};
};

} // namespace panel
