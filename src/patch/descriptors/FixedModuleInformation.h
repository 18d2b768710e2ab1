#pragma once

#include <juce_events/juce_events.h>

#include <map>

/**
    The help text of each module type, read from the help file "plugin/moduleinfo.json"
    of the plugin asset package.

    The file's root is an object whose member "info" is an array of objects with
    "type" (an integer) and "text" (a string, pin names marked with backticks). The
    first non-empty text of a type wins; a type whose texts are all empty has no
    help. A file that is not JSON, or has no "info", gives no help for any type.

    One instance per process, created on first use and deleted at shutdown.
    Read-only after construction, so lookups may come from any thread; the
    property sheets and the building-blocks library ask on the message thread.
*/
class FixedModuleInformation : public juce::DeletedAtShutdown
{
public:
    /**
        The process-wide instance, created on first use under a global lock.
        Creation reads the help file from the shared resources and passes their
        error on when the file is missing; a later call tries again. Returns null
        only when called again from within its own creation.
    */
    static FixedModuleInformation* getInstance();

    /** Builds the table from the text of a help file. */
    explicit FixedModuleInformation(const juce::String& helpFileText);

    /** Clears the process-wide instance when it is this one. */
    ~FixedModuleInformation() override;

    /** Whether a help text is stored for the type. */
    bool hasInfo(int type) const;

    /** The type's help text; empty when it has none (callers ask hasInfo first). */
    juce::String getInfo(int type) const;

private:
    std::map<int, juce::String> texts;

    JUCE_DECLARE_NON_COPYABLE(FixedModuleInformation)
};
