#pragma once

#include "foundation/resources/ResourceHolder.h"

/** Text files of the shared resources, read as UTF-8 ("plugin/default.xml",
    "plugin/moduleinfo.json"). A process-wide singleton; see ResourceHolder.
*/
class StringResourceHolder : public ResourceHolder<juce::String>, public juce::DeletedAtShutdown
{
public:
    static StringResourceHolder* getInstance();

    explicit StringResourceHolder(SharedResources* source = nullptr);
    ~StringResourceHolder() override;

protected:
    std::unique_ptr<juce::String> create(const unsigned char* data, size_t size) override;
};
