#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <set>

class Patch;

namespace pattern
{
class Playlist;
}

namespace module
{

/** A written fragment document and the rectangles its modules occupy. */
struct WrittenFragment
{
    juce::String text;
    juce::Rectangle<int> graphArea;
    juce::Rectangle<int> panelArea; ///< all zero when no written module shows on the panel
};

/** Whether the arrangement has an operator lane for the module of an id. */
using LaneQuery = std::function<bool(int operatorId)>;

/**
    Writes the selected modules (a macro with all it holds), the cables among
    them and their playlist cells as one single-line "Fragment" document with
    the description as "Info", under the "C" numeric convention.

    Every id of the selection must name a module of the patch. Reads the model
    only and cannot fail. Message thread.
*/
WrittenFragment writeFragment(Patch& patch, const std::set<int>& selection, const LaneQuery& hasLane,
                              const pattern::Playlist& playlist, const juce::String& info);

/**
    Writes the fragment of the selection into the file, replacing the file
    only once the new one is complete. Answers "" on success, else the text to
    show the user: "Module(s) could not be exported because " with the reason
    and "." (the old file is then untouched). Message thread.
*/
juce::String exportFragmentToFile(Patch& patch, const std::set<int>& selection, const LaneQuery& hasLane,
                                  const pattern::Playlist& playlist, const juce::File& file,
                                  const juce::String& description);

} // namespace module
