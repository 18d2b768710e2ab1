/*
 * Copies the embedded packages into memory blocks, mounts them in a bundle set and serves lookups
 * from there. The bundles hold plain pointers into the blocks, so a block has to exist before its
 * mount and outlive the set. Lookups only translate between JUCE strings and the UTF-8 std::string
 * paths the bundles compare byte by byte.
 */
#include "foundation/resources/SharedResources.h"

#include "foundation/memory/LazyInstance.h"
#include "foundation/logging/LogFile.h"

#include <limits>
#include <stdexcept>

namespace
{
LazyInstance<SharedResources> instance;

juce::StringArray toStringArray(const std::vector<std::string>& names)
{
    juce::StringArray result;

    for (auto& n : names)
        result.add(juce::String::fromUTF8(n.data(), (int)n.size()));

    return result;
}
} // namespace

SharedResources* SharedResources::getInstance()
{
    return instance.get(
        [] { return new SharedResources(getEmbeddedPackages(), logging::LogFile::getInstance()); });
}

SharedResources::SharedResources(const std::vector<EmbeddedPackage>& packages, logging::LogFile* log)
    : bundles(std::make_unique<ResourceBundleSet>())
{
    auto say = [log](const juce::String& text)
    {
        if (log != nullptr)
            log->write(text);
    };

    say("Loading static shared resources");

    // One try around the whole loop: the first failure skips the remaining packages and the
    // success message too.
    try
    {
        for (auto& package : packages)
        {
            say(juce::String("Loading file ") + package.fileName);

            // The bundle takes a 32-bit size. Without this test a package of 4 GiB plus 100 bytes
            // would be cast to 100 and mounted as if it were that short.
            if (package.size > std::numeric_limits<uint32_t>::max())
                throw std::runtime_error("Could not open resource file.");

            // The block is stored before mounting so that the bundle points at bytes this object
            // owns. When the vector grows it moves only the unique_ptrs, so the addresses already
            // given to bundles stay valid.
            blocks.push_back(std::make_unique<juce::MemoryBlock>(package.data, package.size));
            auto& block = *blocks.back();
            bundles->mount(package.name, (uint32_t)block.getSize(),
                           static_cast<const unsigned char*>(block.getData()));
        }

        say("Static shared resources loaded OK");
    }
    catch (const std::runtime_error& e)
    {
        say(e.what());
    }
}

SharedResources::~SharedResources()
{
    // The bundles go first, while the blocks they point into still exist.
    bundles.reset();
    instance.clear(this);
}

ResourceBundle::File SharedResources::getFile(const juce::String& path) const
{
    return bundles->getFile(path.toStdString());
}

juce::StringArray SharedResources::listFolders(const juce::String& path) const
{
    return toStringArray(bundles->listFolders(path.toStdString()));
}

juce::StringArray SharedResources::listFiles(const juce::String& path) const
{
    return toStringArray(bundles->listFiles(path.toStdString()));
}
