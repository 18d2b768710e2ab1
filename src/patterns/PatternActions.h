#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "patterns/Patterns.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

/**
    Adds, removes or restores one pattern of a sequencer, found through the
    container accessor on every perform and undo.

    Modes: add (perform adds the pattern, then reads the state after into it;
    undo removes it), remove (the reverse, reading the state before back on
    undo) and restore (perform reads the state after, undo the state before).
    A state of another kind leaves the pattern as it is without failing. A
    removal takes the pattern's timeline clips with it and keeps them; the add
    that reverses it appends them to the arrangement again and broadcasts it.

    perform and undo return false, with nothing changed, when the container
    cannot be found, an add finds its index taken or outside the range, or a
    remove or restore finds no pattern. A bare action notifies nobody: wrap it
    in makePatternsBroadcastAction(). Message thread, under the document lock.
*/
class SetPatternAction : public AbstractAction
{
public:
    enum class Mode
    {
        restore = 0,
        add = 1,
        remove = 2
    };

    SetPatternAction(std::shared_ptr<Accessor<Patterns>> container, int index, Mode mode,
                     std::unique_ptr<juce::XmlElement> stateBefore, std::unique_ptr<juce::XmlElement> stateAfter);

    bool perform() override;
    bool undo() override;

private:
    bool apply(Mode forward, const juce::XmlElement* state);
    void restoreClips(Patterns& patterns);

    std::shared_ptr<Accessor<Patterns>> container;
    const int index;
    const Mode mode;
    std::unique_ptr<juce::XmlElement> stateBefore;
    std::unique_ptr<juce::XmlElement> stateAfter;
    /** The timeline clips the last removal took with the pattern; the next add brings them back. */
    std::vector<arrange::ClipData> removedClips;
};

/** Runs an inner action and, when it succeeds, broadcasts the container's change. */
class PatternsBroadcastAction : public AbstractAction
{
public:
    PatternsBroadcastAction(std::shared_ptr<Accessor<Patterns>> container, std::shared_ptr<AbstractAction> inner);

    /** False, without a broadcast, when the inner action fails or the container is gone. */
    bool perform() override;
    bool undo() override;

private:
    bool broadcastIf(bool succeeded);

    std::shared_ptr<Accessor<Patterns>> container;
    std::shared_ptr<AbstractAction> inner;
};

/** The state of the pattern at the index as an element "Pattern"; null when there is none. */
std::unique_ptr<juce::XmlElement> makePatternState(const Patterns& patterns, int index);

/** Adds a pattern at the index that then reads a copy of the state (may be null). */
std::unique_ptr<SetPatternAction> makeAddPatternAction(std::shared_ptr<Accessor<Patterns>> container, int index,
                                                       const juce::XmlElement* state);

/** Removes the pattern at the index, keeping its present state for undo. */
std::unique_ptr<SetPatternAction> makeRemovePatternAction(std::shared_ptr<Accessor<Patterns>> container, int index);

/** Swaps the pattern at the index between its present state and a copy of the given one (may be null). */
std::unique_ptr<SetPatternAction> makeSetPatternStateAction(std::shared_ptr<Accessor<Patterns>> container,
                                                            int index, const juce::XmlElement* state);

std::unique_ptr<PatternsBroadcastAction> makePatternsBroadcastAction(std::shared_ptr<Accessor<Patterns>> container,
                                                                     std::shared_ptr<AbstractAction> inner);

/**
    Copies of the source patterns at the free indices from 0 upward, in the
    order of their sources, skipping indices in use: with {0, 1, 4},
    duplicating {1, 4} gives 1 -> 2 and 4 -> 3, entered into newIndices. One
    broadcast action around a compound of add actions; sources without a
    pattern, and sources past the last free index, are left out. Null when the
    container cannot be found.
*/
std::unique_ptr<PatternsBroadcastAction> makeDuplicatePatternsAction(std::shared_ptr<Accessor<Patterns>> container,
                                                                     const std::set<int>& sources,
                                                                     std::map<int, int>& newIndices);
