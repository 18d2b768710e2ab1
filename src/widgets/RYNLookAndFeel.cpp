/*
 * Fills a JUCE colour table while a single look-and-feel object is being constructed, and installs
 * that object as the default. makeDefault asks getInstance, which creates or fetches the object
 * through one lazy holder, and the destructor reports to the same holder. Palette colours are
 * copied once, during construction, so a later palette change does not reach the table.
 */
#include "widgets/RYNLookAndFeel.h"

#include "foundation/memory/LazyInstance.h"
#include "widgets/StyleColours.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// A function-local static is constructed on the first call, thread-safely, so the holder exists
// before getInstance or the destructor uses it.
LazyInstance<RYNLookAndFeel>& instance()
{
    static LazyInstance<RYNLookAndFeel> lazy;
    return lazy;
}
} // namespace

RYNLookAndFeel* RYNLookAndFeel::getInstance()
{
    // The factory only allocates; the DeletedAtShutdown base registers the object so that JUCE
    // deletes it.
    return instance().get([] { return new RYNLookAndFeel(); });
}

void RYNLookAndFeel::makeDefault()
{
    auto* lookAndFeel = getInstance();

    // Passing null on would put JUCE back on its built-in style. The comparison avoids the
    // look-and-feel change message that JUCE sends to all desktop components on each switch.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() != lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
}

// LookAndFeel_V2 has already set its own colours at this point, so an id missing from the table
// keeps the V2 value.
RYNLookAndFeel::RYNLookAndFeel()
{
    const auto text = getStyleColour(5);

    struct Entry
    {
        int id;
        juce::Colour colour;
    };

    // brighter moves each channel slightly towards 255: a channel at 100 becomes 255 - 155 /
    // 1.025, cut to 103. Entries of 0x00000000 are fully transparent, which makes that background,
    // outline or shadow invisible.
    const Entry table[] = {
        {juce::PopupMenu::backgroundColourId, getStyleColour(0).brighter(0.025f)},
        {juce::PopupMenu::textColourId, text},
        {juce::PopupMenu::headerTextColourId, text},
        {juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xfff6ae2d)},
        {juce::PopupMenu::highlightedTextColourId, juce::Colour(0xff202020)},
        {juce::ListBox::backgroundColourId, getStyleColour(1)},
        {juce::ListBox::outlineColourId, juce::Colour(0x00000000)},
        {juce::ListBox::textColourId, text},
        {juce::TextButton::buttonColourId, juce::Colour(0xff808080)},
        {juce::TextButton::buttonOnColourId, getStyleColour(4)},
        {juce::TextButton::textColourOffId, text},
        {juce::TextButton::textColourOnId, text},
        {juce::DrawableButton::backgroundOnColourId, juce::Colour(0x00000000)},
        {juce::Label::textColourId, text},
        {juce::TextEditor::backgroundColourId, juce::Colour(0xff4a4a4a)},
        {juce::TextEditor::textColourId, text},
        {juce::TextEditor::highlightColourId, juce::Colour(0xff1976d2)},
        {juce::TextEditor::highlightedTextColourId, text},
        {juce::TextEditor::outlineColourId, juce::Colour(0xff202020)},
        {juce::TextEditor::focusedOutlineColourId, getStyleColour(4)},
        {juce::TextEditor::shadowColourId, juce::Colour(0x00000000)},
        {juce::CaretComponent::caretColourId, juce::Colour(0xffffffff)},
        {juce::CodeEditorComponent::backgroundColourId, juce::Colour(0xfffafafa)},
        {juce::CodeEditorComponent::highlightColourId, juce::Colour(0xffc4c4c4)},
        {juce::CodeEditorComponent::lineNumberTextId, juce::Colour(0xff404040)},
        {juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000)},
        {juce::ScrollBar::thumbColourId, juce::Colour(0xffa0a0a0)},
        {juce::FileChooserDialogBox::titleTextColourId, juce::Colour(0xffffffff)},
        {juce::AlertWindow::backgroundColourId, getStyleColour(0)},
        {juce::AlertWindow::textColourId, text},
        {juce::ColourSelector::backgroundColourId, juce::Colour(0xff484848)},
        {juce::ComboBox::backgroundColourId, juce::Colour(0xff4a4a4a)},
        {juce::ComboBox::textColourId, text},
        {juce::TreeView::backgroundColourId, juce::Colour(0xff4a4a4a)},
        {juce::TreeView::dragAndDropIndicatorColourId, juce::Colour(0xff8099b7)},
        {juce::TooltipWindow::backgroundColourId, juce::Colour(0xfff0f0f0)},
        {juce::TooltipWindow::textColourId, juce::Colour(0xff101010)},
        {juce::DirectoryContentsDisplayComponent::highlightColourId, getStyleColour(2)},
    };

    // Setting an id again replaces its colour, so the last entry wins if an id is listed twice.
    for (const auto& entry : table)
        setColour(entry.id, entry.colour);
}

RYNLookAndFeel::~RYNLookAndFeel()
{
    instance().clear(this);
}
