#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>

namespace module
{
class ExportHost;
}

namespace library
{

/**
    What the library's models show of themselves: the items' icons, the
    warning alert of a failed import or export, the hover box and the export's
    description dialog. They are drawn by the GUI (src/ui/library), which the
    program installs once at start-up. Without one (the models' own tests,
    programs without a window) items have no icon, failures are told nobody
    and the export command shows nothing.
*/
class LibraryGui
{
public:
    enum class Icon
    {
        folder,
        macro,
        module
    };

    /** Hears "OK" in the export's description dialog: the text, with what the dialog was made for. */
    class ExportListener
    {
    public:
        virtual ~ExportListener() = default;
        virtual void exportRequested(const std::set<int>& selection, const juce::String& path,
                                     const juce::String& description, module::ExportHost& host) = 0;
    };

    virtual ~LibraryGui() = default;

    /** The icon, owned by the GUI until shutdown; null when its picture is missing. Message thread. */
    virtual juce::Drawable* getIcon(Icon icon) = 0;

    /** The product's warning alert with the message; returns at once. Message thread. */
    virtual void showWarning(const juce::String& message) = 0;

    /** Shows the content, which it takes, in a hover box at target (relative to parent). Message thread. */
    virtual void showHoverBox(juce::Component* content, juce::Component& parent,
                              juce::Rectangle<int> target) = 0;

    /**
        A new description dialog for exporting the selection, offering path and
        showing description; its "OK" tells the listener. The listener and the
        host must outlive the dialog. Message thread.
    */
    virtual std::unique_ptr<juce::Component> makeExportDescriptionDialog(const std::set<int>& selection,
                                                                         const juce::String& path,
                                                                         const juce::String& description,
                                                                         module::ExportHost& host,
                                                                         ExportListener& listener) = 0;

    /** Puts the GUI in (null takes it out); it must outlive every use. Any thread. */
    static void install(LibraryGui* gui) noexcept;

    /** The installed GUI, or null. Any thread. */
    static LibraryGui* get() noexcept;

    /** The installed GUI's icon; null without one. Message thread. */
    static juce::Drawable* findIcon(Icon icon);
};

} // namespace library
