/*
 * Keeps a text display and an operator's string attribute in step, in both directions. A change of
 * the attribute refills the display; a text entered in the display goes through the container to
 * the controller, which commits it as an undoable action. The attribute is not written directly
 * here.
 */
#include "ui/pages/panel/InlineTextController.h"

#include "foundation/resources/FontHolder.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{

InlineTextController::CompContainer::CompContainer(InlineTextController& owner, AttrString& value,
                                                   bool signalling)
    : owner(owner), value(value), signalling(signalling)
{
    auto font = FontHolder::getInstance()->getTypeface("deja-vu-sans-mono");
    font.setHeight(13.0f);
    display.setFont(font);
    display.setBorder(4, 4);
    display.setMultiLine(true);
    display.setText(value.getValue());
    display.setBackgroundColour(juce::Colour(0xffe8e8e8));
    display.setTextColour(juce::Colour(0xff404040));
    display.setJustification(juce::Justification::topLeft);
    display.setScrollBarEnabled(false);

    addAndMakeVisible(display);
    // Registered after the first setText, so that the initial fill cannot come back as an edit.
    display.addListener(this);
    relay.add(value);
    // The container itself lets clicks through, while the display inside it still receives them.
    setInterceptsMouseClicks(false, true);
}

InlineTextController::CompContainer::~CompContainer()
{
    display.removeListener(this);
}

void InlineTextController::CompContainer::resized()
{
    display.setBounds(getLocalBounds());
}

void InlineTextController::CompContainer::attributeChanged(PersistableAttribute&)
{
    display.setText(value.getValue());
}

void InlineTextController::CompContainer::textDisplayChanged(TextDisplay&, const juce::String& newText)
{
    // The attribute still holds the text from before the edit, which becomes the undo side of the
    // action.
    owner.commitText(value.getValue(), newText, signalling);
}

InlineTextController::InlineTextController(const PanelServices& s, Operator& textOp, bool signalling)
    : ControllerBase(s, textOp),
      container(own(std::make_unique<CompContainer>(*this, find<AttrString>("value"), signalling)))
{
}

void InlineTextController::edit()
{
    container->getDisplay().showEditor();
}

void InlineTextController::commitText(const juce::String& oldText, const juce::String& newText,
                                      bool signalling)
{
    // Also stops a refill from the attribute from being committed, since both texts are then
    // equal.
    if (newText == oldText)
        return;

    commit(
        [&] {
            return attribute::SetValueAction<AttrString>::make(oldText, newText,
                                                               accessor<AttrString>("value"));
        },
        true, signalling ? Signalling::on : Signalling::off);
}

} // namespace panel
