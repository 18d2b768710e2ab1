#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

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

namespace module
{

/** Where new modules go; passed through the library unchanged. */
struct Placement
{
    /** Creation: also show the new module on the panel. Import: the document must have a panel area. */
    bool onPanel = false;
    bool hasGraphPosition = false;
    /** The new module's graph position, or the top-left corner of the fragment's graph area. */
    int graphX = 0, graphY = 0;
    /** Import only. */
    bool hasPanelPosition = false;
    /** Import: where the fragment's panel area goes. Creation with onPanel: added to the panel bounds. */
    int panelX = 0, panelY = 0;
};

/** Where an import ended up; all zero when nothing was inserted. */
struct InsertResult
{
    bool inserted = false;
    bool hasPanelArea = false;
    juce::Rectangle<int> graphArea;
    juce::Rectangle<int> panelArea;
};

/** Tells the user why an operation failed; the product's warning alert unless a test gives its own. */
using FailureAlert = std::function<void(const juce::String& message)>;

/** Where the line of a refused fragment goes; the program's log unless a test gives its own. */
using RefusalLog = std::function<void(const juce::String& line)>;

/**
    Imports a fragment document into the macro parentId (0: the top level) as
    one undoable step, at the placement or else at the first free spots, then
    selects the new top-level modules and the cables touching them.

    Never throws: a failure shows "Fragment could not be instantiated because "
    + reason + "." and answers the empty result with the document as it was; the
    log also gets the line "Fragment "<name>" refused: " and that text. The text is
    checked as outside XML before it is parsed. Message thread.
*/
InsertResult importFragment(const juce::String& documentText, int parentId, const Placement& placement,
                            Patch& patch, arrange::Lanes& lanes, pattern::Playlist& playlist,
                            ActionHandler& actions, OperatorSelection& selection, SelectedCables& cables,
                            const FailureAlert& alert = nullptr, const juce::String& documentName = {},
                            const RefusalLog& log = nullptr);

/** The product's warning alert with the message, through the installed library GUI (LibraryGui). */
void showFailureAlert(const juce::String& message);

/** The largest fragment the program takes, from a file or from the clipboard: 16 MiB. */
constexpr juce::int64 maxFragmentBytes = 16 * 1024 * 1024;

/** True when the file is larger than any fragment the program takes, so that it is refused before it
    is read; a missing file is not too large. */
bool isFragmentFileTooLarge(const juce::File& file);

} // namespace module
