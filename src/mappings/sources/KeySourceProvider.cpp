/*
 * Parses the key description in a tag and builds a source that holds the resulting key press.
 */
#include "mappings/sources/KeySourceProvider.h"

#include "mappings/sources/KeyPressSource.h"
#include "mappings/sources/SourceTags.h"

namespace controller
{

juce::String KeySourceProvider::getOwnerId() const
{
    return sourceOwnerIds::keyPress;
}

std::unique_ptr<Source> KeySourceProvider::createSource(const Tag& tag)
{
    const auto key = juce::KeyPress::createFromDescription(tag.getString("Key"));
    // Code 0 marks an invalid juce::KeyPress, so this test catches text that names no key.
    if (key.getKeyCode() == 0)
        return nullptr;

    return std::make_unique<KeyPressSource>(tag, key);
}

} // namespace controller
