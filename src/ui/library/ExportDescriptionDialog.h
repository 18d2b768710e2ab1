#pragma once

#include "foundation/notification/ListenerList.h"
#include "library/LibraryGui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>

namespace module
{

class ExportHost;

/**
    The small dialog in which the user describes the modules he exports: a
    title, a multi-line description (Return starts a new line) and the buttons
    "OK" and "Cancel". "OK" hands the text, with the selection and the file
    the dialog was opened for, to the listeners; either button, and Escape in
    the text, then closes the hover box the dialog is shown in. Message thread.
*/
class ExportDescriptionDialog : public juce::Component,
                                public juce::Button::Listener,
                                public juce::TextEditor::Listener
{
public:
    /** The export (library/Export) listens, through the model's side of the library GUI. */
    using Listener = library::LibraryGui::ExportListener;

    /** 400 × 310, showing the description; the host must outlive the dialog. */
    ExportDescriptionDialog(const std::set<int>& selection, const juce::String& path,
                            const juce::String& description, ExportHost& host);
    ~ExportDescriptionDialog() override;

    /** Safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { close(); }

private:
    void close();

    const std::set<int> selection;
    const juce::String path;
    ExportHost& host;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::Label> descriptionLabel;
    std::unique_ptr<juce::TextEditor> description;
    std::unique_ptr<juce::TextButton> ok;
    std::unique_ptr<juce::TextButton> cancel;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(ExportDescriptionDialog)
};

} // namespace module
