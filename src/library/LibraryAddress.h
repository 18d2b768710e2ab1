#pragma once

#include "library/FragmentImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ActionHandler;
class OperatorSelection;
class Patch;
class SelectedCables;

namespace arrange
{
class Lanes;
}

namespace keyboard
{
class Shortcuts;
}

namespace pattern
{
class Playlist;
}

namespace library
{

class LibFolder;
class LibFragment;
class Library;

/**
    The address of a library item, the drag-and-drop text of the panel:
    "lib://" and the escaped names from the root "Library" down to the item,
    joined by "/" (so "lib://Library/Built-in/Maths/add"). Message thread.
*/
juce::String makeUrl(Library& library, const LibFragment& fragment);

/** The item at the address; null for another scheme, a folder or a missing item. Refreshes nothing. */
LibFragment* findFragment(Library& library, const juce::String& url);

/** Depth first, the first item whose add command the key triggers; null when none. */
LibFragment* findFragmentForKey(keyboard::Shortcuts& shortcuts, const juce::KeyPress& key, LibFolder& folder);

/**
    The one way an editor puts a library item into the patch. Null items and
    items that cannot go into the macro answer the empty result silently; a
    module that cannot be made is reported in the warning alert ("Module
    cannot be created.", or through the given alert) and answers the empty
    result. Message thread.
*/
module::InsertResult instantiateFragment(const LibFragment* fragment, const module::Placement& placement,
                                         Patch& patch, arrange::Lanes& lanes, pattern::Playlist& playlist,
                                         int parentId, ActionHandler& actions, OperatorSelection& selection,
                                         SelectedCables& cables, const module::FailureAlert& alert = nullptr);

} // namespace library
