#pragma once

#include "mappings/base/SourceProvider.h"

namespace controller
{

/**
    Makes KeyPressSource objects from tags {"OwnerId" "keyPress", "Key"}, where
    "Key" is a key press's text description. Holds nothing and never broadcasts.
    Message thread.
*/
class KeySourceProvider : public SourceProvider
{
public:
    KeySourceProvider() = default;

    /** "keyPress". */
    juce::String getOwnerId() const override;

    /** Null unless "Key" reads back as a key press with a key code (an empty "Key" does not). */
    std::unique_ptr<Source> createSource(const Tag& tag) override;
};

} // namespace controller
