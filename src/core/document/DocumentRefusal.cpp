/*
 * Turns any standard exception into one log line, adding a reason only when the exception proves
 * to be a DocumentRefusal.
 */
#include "core/document/DocumentRefusal.h"

juce::String DocumentRefusal::describe(const juce::String& kind, const juce::String& name,
                                       const std::exception& e)
{
    auto line = kind + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String()) + " refused: " + e.what();

    // Casting the pointer gives null for other exception types instead of throwing.
    if (auto* refusal = dynamic_cast<const DocumentRefusal*>(&e);
        refusal != nullptr && refusal->reason.isNotEmpty())
        line << " (" << refusal->reason << ")";

    // One line whatever the names and reasons hold.
    return line.replaceCharacters("\r\n", "  ");
}
