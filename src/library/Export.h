#pragma once

#include "library/FragmentWriter.h"
#include "patch/Patch.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <set>

class ActionHandler;

namespace filesystem
{
class FileSystem;
}

namespace pattern
{
class Playlist;
}

namespace module
{

class ExportHost;

/**
    The fragment exporter's memory of the last export: the exported operator
    ids, the description and the file. Exporting modules that overlap the last
    export offers the same description and file again; once every module of
    the last export has left the patch, the memory is empty again. Not saved.

    The export command asks offerFor() what its description dialog starts
    with, reports the confirmed text through descriptionChosen(), asks
    proposeFile() where its save dialog starts and hands the chosen file to
    exportToFile(), which does the rest.

    Owned by the processor core; borrows the patch, which must outlive it.
    Message thread only.
*/
class Export : public Patch::OpCollectionListener
{
public:
    /** What the description dialog opens with. */
    struct Offer
    {
        juce::String description;
        juce::String path;
    };

    static constexpr int macroType = 14;
    static constexpr int luaScriptType = 49;

    explicit Export(Patch& patch);
    ~Export() override;

    /**
        The export command: opens the description dialog for the selection
        over the host's main component, starting with offerFor()'s text.
        "OK" remembers the text, offers proposeFile()'s file in the host's save
        dialog ("Export module(s)", "*.frag") and exports into the chosen file
        (exportToFile()); a failure is shown through the host. Cancelling
        either dialog writes nothing. The dialog is the installed library
        GUI's (LibraryGui); without one the command does nothing.
    */
    void exportSelection(const std::set<int>& selection, ExportHost& host);

    /**
        One macro or script: its "info", and the last file when the selection
        overlaps the last export. One other module: the last description and
        file when overlapping, else its "info". Anything else: the last
        description and file when overlapping, else nothing.
    */
    Offer offerFor(const std::set<int>& selection) const;

    /**
        The file the save dialog starts on: the dialog's path when it has one;
        otherwise the single module's name (or "Untitled Fragment") cleaned of
        characters that files and paths cannot hold, with the extension
        ".frag", in the library's "Fragments" folder. No file when that folder
        cannot be made.
    */
    juce::File proposeFile(const std::set<int>& selection, const juce::String& dialogPath,
                           const filesystem::FileSystem& fileSystem) const;

    /** The file name proposeFile() makes of a module name. */
    static juce::String makeFileName(const juce::String& name);

    /** The user confirmed the description; remembered even if the save dialog is then cancelled. */
    void descriptionChosen(const juce::String& description) { lastDescription = description; }

    /**
        Exports the selection into the chosen file (its extension becomes
        ".frag"): remembers the file, lets a single macro or script whose
        "info" differs take the description (one undoable step through the
        action handler), writes the fragment and remembers the selection.
        Answers "" on success, else the message to show the user; the memory
        is updated either way.
    */
    juce::String exportToFile(const std::set<int>& selection, const juce::File& chosen,
                              const juce::String& description, const LaneQuery& hasLane,
                              const pattern::Playlist& playlist, ActionHandler& actions);

    const std::set<int>& getLastSelection() const noexcept { return lastSelection; }
    const juce::String& getLastDescription() const noexcept { return lastDescription; }
    const juce::String& getLastPath() const noexcept { return lastPath; }

    void operatorRemoved(Operator* op) override;

private:
    bool overlapsLastExport(const std::set<int>& selection) const;
    Operator* findSingleModule(const std::set<int>& selection) const;

    class DlgCallback;

    Patch& patch;
    std::unique_ptr<DlgCallback> dialogCallback;
    std::set<int> lastSelection;
    juce::String lastDescription;
    juce::String lastPath;

    JUCE_DECLARE_NON_COPYABLE(Export)
};

} // namespace module
