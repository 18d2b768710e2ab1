#pragma once

#include "library/LibraryGui.h"

namespace library
{

/**
    The program's library GUI: the icons of LibIcons, the product's warning
    alert, the toolkit's hover box and the ExportDescriptionDialog. It holds
    nothing; install() puts the process's one instance in, which the program
    does at start-up and GUI tests do before they show the library.
*/
class LibraryGuiImpl : public LibraryGui
{
public:
    juce::Drawable* getIcon(Icon icon) override;
    void showWarning(const juce::String& message) override;
    void showHoverBox(juce::Component* content, juce::Component& parent,
                      juce::Rectangle<int> target) override;
    std::unique_ptr<juce::Component> makeExportDescriptionDialog(const std::set<int>& selection,
                                                                 const juce::String& path,
                                                                 const juce::String& description,
                                                                 module::ExportHost& host,
                                                                 ExportListener& listener) override;

    /** Installs the process's one instance (LibraryGui::install); again is harmless. Any thread. */
    static void install() noexcept;
};

} // namespace library
