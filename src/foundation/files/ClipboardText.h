#pragma once

#include <juce_core/juce_core.h>

/**
    The tagged text of the internal clipboard: a kind, "//" and the payload.

    The clipboard itself is one string owned by each processor core (so each
    plug-in instance has its own), never written to the system clipboard or saved.
    An empty string is an empty clipboard. Kinds in use: "PATCH", "ARRANGE",
    "TRACKS", "PLUGINS" and "sequence-data"; each owner defines its payload.
*/
namespace clipboard
{

/** Replaces the clipboard with the kind, "//" and the payload. */
void makeText(juce::String& clipboard, const juce::String& kind, const juce::String& payload);

/** True when the text is not empty and begins with the bare kind. */
bool hasKind(const juce::String& text, const juce::String& kind);

/** Everything after the first "//", or empty when there is none. */
juce::String getPayload(const juce::String& text);

} // namespace clipboard
