#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

/**
    A document refused as a whole: what() is the text the user is shown, the
    reason says for the log which part refused it and why (empty when nothing
    more is known). Thrown by DocumentState's loads; caught as the
    std::runtime_error it is.
*/
class DocumentRefusal : public std::runtime_error
{
public:
    DocumentRefusal(const char* message, const juce::String& why) : std::runtime_error(message), reason(why)
    {
    }

    const juce::String& getReason() const noexcept { return reason; }

    /** The line the log and the console get for a refused document: "<kind> "<name>" refused: "
        and the exception's text, with the reason of a DocumentRefusal in parentheses after it;
        without a name the quotes are left out. */
    static juce::String describe(const juce::String& kind, const juce::String& name, const std::exception& e);

private:
    juce::String reason;
};
