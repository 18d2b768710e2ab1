#pragma once

#include "ui/pages/panel/ControllerBase.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/text/TextDisplay.h"

class AttrString;

namespace panel
{

/**
    The text of a "data" (207) or "template" (50) operator, typed in place
    inside its module on the graph: a text display over the operator's
    "value". A committed text that differs is one performed step that melds
    with the next one within the history's window; the data operator's edit
    also signals it, the template's does not. Message thread.
*/
class InlineTextController : public ControllerBase
{
public:
    class CompContainer : public juce::Component,
                          private AttributeRelay::Listener,
                          private TextDisplay::Listener
    {
    public:
        CompContainer(InlineTextController& owner, AttrString& value, bool signalling);
        ~CompContainer() override;

        TextDisplay& getDisplay() noexcept { return display; }
        void resized() override;

    private:
        void attributeChanged(PersistableAttribute& changed) override;
        void textDisplayChanged(TextDisplay&, const juce::String& newText) override;

        InlineTextController& owner;
        TextDisplay display;
        AttrString& value;
        AttributeRelay relay{*this};
        const bool signalling;
    };

    InlineTextController(const PanelServices& services, Operator& op, bool signalling);

    /** Opens the display's in-place editor. */
    void edit() override;

    CompContainer& getContainer() noexcept { return *container; }

private:
    void commitText(const juce::String& oldText, const juce::String& newText, bool signalling);

    CompContainer* container;
};

} // namespace panel
