#pragma once

#include "foundation/undo/AbstractAction.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <set>

namespace midi
{
class Pool;

/**
    The undoable edits of the MIDI pool, made unperformed for the action
    handler. They address elements by index and keep the data of what they
    remove, so undo and redo make new element objects sharing the same files.

    Adding and removing do not notify: wrap them with makeNotifyAction around
    the pool. Renaming broadcasts the pool (the name is part of the audio
    thread's snapshot); recolouring broadcasts only the element.

    An index that no longer addresses an element (a sheet outliving its
    element) makes perform and undo change nothing and return false, so no
    edit reaches past the pool and nothing is recorded.
*/
std::shared_ptr<AbstractAction> makeAddElementToPoolAction(Pool& pool, const juce::String& name,
                                                           juce::Colour colour, juce::Time time,
                                                           std::shared_ptr<const juce::MidiFile> file);

/** Every index must address an element now. */
std::shared_ptr<AbstractAction> makeRemoveElementsFromPoolAction(Pool& pool, const std::set<int>& indices);

/** The old name is the element's name now; an invalid index gives an action that refuses to run. */
std::shared_ptr<AbstractAction> makeRenameElementsAction(Pool& pool, const juce::String& newName, int index);

std::shared_ptr<AbstractAction> makeColourElementsAction(Pool& pool, juce::Colour oldColour,
                                                         juce::Colour newColour, int index);
} // namespace midi
