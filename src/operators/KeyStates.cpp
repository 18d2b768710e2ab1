/*
 * Keeps the held keys on the message thread and publishes their identities as a whole new set
 * after each change, which isDown() searches on the audio thread.
 */
#include "operators/KeyStates.h"

#include "operators/KeyIdentity.h"

#include <algorithm>

KeyStates::KeyStates() : KeyStates([](const juce::KeyPress& key) { return key.isCurrentlyDown(); }) {}

KeyStates::KeyStates(KeyDownTest test) : isCurrentlyDown(std::move(test)) {}

KeyStates::~KeyStates() = default;

bool KeyStates::keyPressed(const juce::KeyPress& key)
{
    if (!isWatched(keyIdentity::of(key)))
        return false;

    held.push_back(key);
    publish();
    return true;
}

void KeyStates::keyStateChanged()
{
    const auto before = held.size();
    // A repeating key has several entries in held; all of them fail the test once it is up, so one
    // call removes them together.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [this](const juce::KeyPress& key) { return !isCurrentlyDown(key); }),
               held.end());

    if (held.size() != before)
        publish();
}

bool KeyStates::isDown(int identity) noexcept
{
    const auto* current = snapshots.takeNewest();
    return current != nullptr && std::find(current->begin(), current->end(), identity) != current->end();
}

void KeyStates::publish()
{
    // The audio thread gets its own copy of the identities, so held can change freely afterwards.
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->reserve(held.size());
    for (const auto& key : held)
        snapshot->push_back(keyIdentity::of(key));

    snapshots.post(std::move(snapshot));
}
