#pragma once

#include "foundation/undo/MeldableAction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/**
    The document's linear list of performed actions, with a cursor between what can
    be undone and what can be redone.

    The document undo (DocumentUndo) performs an action and, when it succeeded,
    adds it here. A new action melds into the newest one when the caller allows it, nothing
    waits to be redone, both are meldable, the newest accepts it and at most 500 ms
    have passed since the previous add. The history keeps the document's modified
    flag in step with undo and redo, and can save and restore a snapshot of itself.

    An undo or redo that fails (false) or throws leaves the cursor, the flags and
    the modified flag as they were, and tells its caller.

    Message thread only; the caller (the document undo) holds the document mutex
    around undo and redo.
*/
class UndoHistory
{
public:
    /** The document's modified flag, as the history needs it; the document implements it. */
    class ModifiedFlag
    {
    public:
        virtual ~ModifiedFlag() = default;
        virtual bool isSet() const = 0;
        virtual void set(bool modified) = 0;
    };

    /** A monotonic millisecond counter that may wrap around. */
    using Clock = std::function<std::uint32_t()>;

    /** Two successive adds at most this far apart may meld. */
    static constexpr std::uint32_t meldWindowMilliseconds = 500;

    /**
        An empty history. The flag is not owned and must outlive the history.
        Without a clock, JUCE's millisecond counter is used.
    */
    explicit UndoHistory(ModifiedFlag& modifiedFlag, Clock clock = {});

    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    /**
        Records an action that the caller has already performed (never null). A redo
        tail is dropped first, and then nothing melds. A meld test that throws counts
        as "does not meld": the action is appended.
    */
    void add(const std::shared_ptr<AbstractAction>& action, bool allowMeld);

    /**
        Undoes the newest performed action. Returns true when it did; false when
        there was nothing to undo or the action's undo returned false, in which case
        nothing changes. An exception from the action passes on with nothing changed.
    */
    bool undo();

    /** The same for performing again the oldest undone action. */
    bool redo();

    bool canUndo() const noexcept { return undoable; }
    bool canRedo() const noexcept { return redoable; }

    /** Drops every action; the snapshot and the time of the last add stay. */
    void clear();

    /** Saves the list and the cursor (the actions themselves are shared, not copied). */
    void pushSnapshot();

    /** Brings back the saved list and cursor, releasing the actions added since. Leaves the modified flag
     * alone. */
    void popSnapshot();

private:
    static bool canMeld(const MeldableAction& newest, const MeldableAction& later) noexcept;
    void updateFlags() noexcept;

    ModifiedFlag& modified;
    Clock clock;
    bool undoable = false;
    bool redoable = false;
    std::vector<std::shared_ptr<AbstractAction>> actions;
    size_t cursor = 0;
    std::vector<std::shared_ptr<AbstractAction>> snapshotActions;
    size_t snapshotCursor = 0;
    std::uint32_t lastAddTime = 0;
};
