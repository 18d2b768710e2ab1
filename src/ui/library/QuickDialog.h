#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace keyboard
{
class Shortcuts;
}

namespace library
{

class LibFragment;

/**
    The type-to-search list of library items that the editors open at a point
    of their canvas: the candidates whose name holds the search text, best
    matches first, each with its icon, description and the keys of its add
    command. Return or a double click hands the chosen item, with the macro
    and the point the dialog was made for, to the listeners; then the dialog
    closes its hover box.

    The caller adds every candidate and then sets the text; the candidates
    must stay alive while the dialog is open. Message thread.
*/
class QuickDialog : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user chose the item; parentId and position are those the dialog was made with. */
        virtual void fragmentChosen(QuickDialog& dialog, const LibFragment* fragment, int parentId,
                                    const juce::Point<int>& position) = 0;
        /** The dialog closed, after a choice or without one. */
        virtual void dialogClosed(QuickDialog& dialog) = 0;
    };

    /** A dialog 320 × 32 (the search row) for the macro parentId (0: the top level) and the canvas point. */
    static std::unique_ptr<QuickDialog> create(keyboard::Shortcuts& shortcuts, int parentId,
                                               juce::Point<int> position);

    /** Safe during a notification: a listener removed meanwhile is not called. */
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    /** Puts the text into the search field, which takes the focus, and lists the matches soon after. */
    virtual void setText(const juce::String& text) = 0;
    /** Appends a candidate; the list follows at the next setText. */
    virtual void addFragment(const LibFragment* fragment) = 0;
};

} // namespace library
