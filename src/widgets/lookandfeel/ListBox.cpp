/*
 * Listens to focus changes across the whole desktop while the list exists, and repaints only when
 * focus enters or leaves the list as a whole.
 */
#include "widgets/lookandfeel/ListBox.h"

namespace ryn
{

ListBox::ListBox(const juce::String& name, juce::ListBoxModel* model) : juce::ListBox(name, model)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

ListBox::~ListBox()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void ListBox::globalFocusChanged(juce::Component*)
{
    const bool focused = hasKeyboardFocus(true);

    if (focused == hadFocus)
        return;

    hadFocus = focused;
    repaint();
}

} // namespace ryn
