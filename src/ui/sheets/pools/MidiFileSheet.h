#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/pools/MidiPoolElement.h"

#include <functional>
#include <memory>
#include <vector>

class AbstractAction;
class EditorBase;
class Properties;
class PropertiesDisplay;

namespace midi
{
/**
    What the "MIDI File" property sheet of a pool element shows and how its
    two editable rows edit: the rows in the order the sheet adds them, and
    the controllers of the "Name" and "Colour" rows, each edit one undo step.

    The sheet keeps its element alive but may outlive its place in the pool
    (the element removed while the sheet is shown): the controllers then
    refuse to make an edit instead of addressing an index past the pool.
    Message thread.
*/
namespace sheet
{
/** Performs an action and records it as one undo step (the core's action handler). */
using PerformAction = std::function<bool(std::shared_ptr<AbstractAction> action, bool allowMeld)>;

struct Row
{
    enum class Kind
    {
        text,
        colour
    };

    juce::String group;
    juce::String label;
    juce::String text; // what a read-only row shows; empty for the editable rows
    Kind kind = Kind::text;
    int flags = 1;
    bool readOnly = true;
};

/**
    "General": Name, Colour, Event Channels, Num Tracks; "Tracks": one row
    "Track <i>" per track with its name or "-"; then "General" again: Length
    and Modification Time. The read-only texts are what holds now; `now`
    decides what "Today" is.
*/
std::vector<Row> buildRows(PoolElement& element, juce::Time now = juce::Time::getCurrentTime());

/** The "Name" row: shows the element's name and follows its renames, undo included. */
class NameController : public Broadcaster, private Broadcaster::Listener
{
public:
    NameController(std::shared_ptr<PoolElement> element, PerformAction perform);
    ~NameController() override;

    juce::String getValue() const { return element->getName(); }
    /** Renames through an undoable action; false when the element has left the pool. */
    bool setValue(const juce::String& text);

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    std::shared_ptr<PoolElement> element;
    PerformAction perform;
};

/** The "Colour" row: a live drag recolours directly; its end records one undo step. */
class ColourController
{
public:
    ColourController(std::shared_ptr<PoolElement> element, PerformAction perform);

    bool hasAlpha() const noexcept { return false; }
    juce::Colour getColour() const { return element->getColour(); }
    void beginColourChange();
    void setColour(juce::Colour colour);
    /** False when the element has left the pool: nothing is recorded. */
    bool endColourChange();

private:
    std::shared_ptr<PoolElement> element;
    PerformAction perform;
    juce::Colour startColour;
};

/**
    The on-screen "MIDI File" sheet of an element (what the sheet catalogue
    shows for it): the rows of buildRows() in their groups, the "Name" and "Colour" rows
    editing through the editor's action handler, one undo step per edit. The open
    groups and the scroll position are the element's own PropertiesSettings.
    Owned by the caller, who then calls showProperties().
*/
std::unique_ptr<Properties> makeMidiFileProperties(PropertiesDisplay& display, EditorBase& editor,
                                                   std::shared_ptr<PoolElement> element);
} // namespace sheet
} // namespace midi
