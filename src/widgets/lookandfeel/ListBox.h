#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ryn
{

/**
    The list box of every page: a JUCE list box that repaints whenever the
    keyboard focus enters or leaves it (or its children), so that its selected
    rows can change shade (see drawListRowBackground). Message thread.
*/
class ListBox : public juce::ListBox, private juce::FocusChangeListener
{
public:
    ListBox(const juce::String& name, juce::ListBoxModel* model);
    ~ListBox() override;

private:
    void globalFocusChanged(juce::Component*) override;

    bool hadFocus = false;

    JUCE_DECLARE_NON_COPYABLE(ListBox)
};

} // namespace ryn
