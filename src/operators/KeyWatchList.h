#pragma once

#include <vector>

/**
    The key identities (keyIdentity::of) that operators watch, one entry per
    watcher, so that a key stays watched while any of its operators remains.
    The base of the editor-to-patch key carriers (KeyPressEvents, KeyStates),
    which pass on only watched keys. Changing the list passes nothing on.

    Message thread only.
*/
class KeyWatchList
{
public:
    /** One more watcher of the identity (duplicates allowed). */
    void registerKey(int identity);

    /** Removes one watcher of the identity; nothing when none. */
    void unregisterKey(int identity);

    /** Whether at least one watcher has the identity. */
    bool isWatched(int identity) const noexcept;

protected:
    KeyWatchList() = default;
    ~KeyWatchList() = default;

private:
    std::vector<int> watched;
};
