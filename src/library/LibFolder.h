#pragma once

#include "library/FragmentImport.h"
#include "patch/descriptors/ModuleTypeInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ActionHandler;
class OperatorSelection;
class Patch;
class SelectedCables;

namespace arrange
{
class Lanes;
}

namespace pattern
{
class Playlist;
}

namespace library
{

class LibFragment;

/**
    A folder of the building-blocks library: a name, an icon, subfolders and
    fragments. The built-in folders never change; a folder of the user's
    fragments brings its lists up to date on refresh(), destroying the items
    that left the disk, so whoever holds item pointers drops them before
    refreshing again. Message thread.
*/
class LibFolder
{
public:
    explicit LibFolder(LibFolder* parentFolder) : parent(parentFolder) {}
    virtual ~LibFolder() = default;

    /** Null for the root. */
    LibFolder* getParent() const noexcept { return parent; }

    virtual juce::String getName() const = 0;
    /** Shared and owned by the library's icons; may be null when the asset is missing. */
    virtual juce::Drawable* getIcon() const = 0;
    virtual bool canShowDirectory() const = 0;
    /** Opens the folder in the desktop's file manager. */
    virtual void showDirectory() = 0;
    virtual void refresh() = 0;

    virtual int getNumFolders() const = 0;
    virtual LibFolder* getFolder(int index) const = 0;
    virtual int getNumFragments() const = 0;
    virtual LibFragment* getFragment(int index) const = 0;

private:
    LibFolder* const parent;

    JUCE_DECLARE_NON_COPYABLE(LibFolder)
};

/**
    A leaf of the library: a native module type, a built-in macro or one of
    the user's fragment files, and how it goes into the patch. Queries of a
    user's fragment read its file again once its modification time changed.
    Message thread.
*/
class LibFragment
{
public:
    explicit LibFragment(LibFolder* parentFolder) : parent(parentFolder) {}
    virtual ~LibFragment() = default;

    LibFolder* getParent() const noexcept { return parent; }

    virtual juce::String getName() const = 0;
    /** The module help or the fragment's "Info" text. */
    virtual juce::String getDescription() const = 0;
    virtual operators::ModuleSize getGraphSize() const = 0;
    virtual bool hasCommand() const = 0;
    /** Empty when there is no add command. */
    virtual juce::String getCommandId() const = 0;
    virtual bool hasPanel() const = 0;
    virtual operators::ModuleSize getPanelSize() const = 0;
    virtual bool canShowDirectory() const = 0;
    virtual void showDirectory() const = 0;
    virtual juce::Drawable* getIcon() const = 0;
    /** Whether the item may go into the macro parentId (0: the top level of the patch). */
    virtual bool canCreateIn(int parentId) const = 0;
    /** Puts the item into the patch; throws std::runtime_error when a module cannot be made. */
    virtual module::InsertResult create(const module::Placement& placement, Patch& patch,
                                        arrange::Lanes& lanes, pattern::Playlist& playlist, int parentId,
                                        ActionHandler& actions, OperatorSelection& selection,
                                        SelectedCables& cables) const = 0;
    /** One of the user's fragment files. */
    virtual bool isExternal() const = 0;

private:
    LibFolder* const parent;

    JUCE_DECLARE_NON_COPYABLE(LibFragment)
};

/** Which items a view of the library shows. */
class LibraryFilter
{
public:
    virtual ~LibraryFilter() = default;
    virtual bool acceptFragment(const LibFragment* fragment) const = 0;
    virtual bool acceptFolder(const LibFolder* folder) const = 0;
};

/** Starts the desktop's file opener on the path, given as one argument, with no shell between. */
void revealInFileManager(const juce::File& fileOrFolder);

} // namespace library
