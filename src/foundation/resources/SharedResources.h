#pragma once

#include "foundation/resources/EmbeddedPackages.h"
#include "foundation/resources/ResourceBundleSet.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace logging
{
class LogFile;
}

/** Every file the program carries inside itself, served by path
    ("plugin/default.xml", "framework/search.svg").

    The singleton mounts the built-in packages framework, plugin and linux32
    once per process, on first use, copying each package's bytes once. A
    package whose header is bad is logged and stops the mounting: the ones
    before it stay readable. Read-only afterwards; any thread may use it.
    The resource holders decode on top of it and cache what they decode.
*/
class SharedResources : public juce::DeletedAtShutdown
{
public:
    /** The process-wide instance, created (and mounted) on first use; null
        only for a call made from inside its own construction.
    */
    static SharedResources* getInstance();

    /** Mounts the packages in order, logging each step to log (may be null).
        Never throws: a bad package is logged and ends the mounting.
    */
    SharedResources(const std::vector<EmbeddedPackage>& packages, logging::LogFile* log);
    ~SharedResources() override;

    /** The file's bytes, valid as long as this object. Throws
        std::runtime_error "Could not find file " + name (or the whole path
        when no package has the path's first component).
    */
    ResourceBundle::File getFile(const juce::String& path) const;

    juce::StringArray listFolders(const juce::String& path) const;
    juce::StringArray listFiles(const juce::String& path) const;

private:
    std::vector<std::unique_ptr<juce::MemoryBlock>> blocks;
    std::unique_ptr<ResourceBundleSet> bundles;

    JUCE_DECLARE_NON_COPYABLE(SharedResources)
};
