/*
 * Links the search dialog to the canvas: watch() attaches to one dialog at a time, a choice goes
 * to the rack, and closing detaches again.
 */
#pragma once

#include "graph_editor/Rack.h"
#include "library/QuickDialog.h"

/** Hands the search's choice to the canvas and the focus back to it when the search closes. */
class Rack::SearchListener : public library::QuickDialog::Listener
{
public:
    explicit SearchListener(Rack& rack) : rack(rack) {}

    ~SearchListener() override
    {
        if (dialog != nullptr)
            dialog->removeListener(this);
    }

    void watch(library::QuickDialog& shown)
    {
        if (dialog != nullptr)
            dialog->removeListener(this);
        dialog = &shown;
        shown.addListener(this);
    }

    void fragmentChosen(library::QuickDialog&, const library::LibFragment* fragment, int parentId,
                        const juce::Point<int>& position) override
    {
        rack.addFromSearch(fragment, parentId, position);
    }

    void dialogClosed(library::QuickDialog& closed) override
    {
        closed.removeListener(this);
        /* Cleared so that neither the destructor nor the next watch() detaches a second time. */
        dialog = nullptr;
        /* JUCE gives keyboard focus only to a component that is showing. */
        if (rack.isShowing())
            rack.grabKeyboardFocus();
    }

private:
    Rack& rack;
    /* Turns null by itself if the dialog is deleted first. */
    juce::Component::SafePointer<library::QuickDialog> dialog;
};
