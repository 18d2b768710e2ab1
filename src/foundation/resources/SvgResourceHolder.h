#pragma once

#include "foundation/resources/ResourceHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Vector drawings of the shared resources ("plugin/add.svg"), decoded once
    with JUCE's drawable factory. A process-wide singleton; see ResourceHolder.
*/
class SvgResourceHolder : public ResourceHolder<juce::DrawableComposite>, public juce::DeletedAtShutdown
{
public:
    static SvgResourceHolder* getInstance();

    explicit SvgResourceHolder(SharedResources* source = nullptr);
    ~SvgResourceHolder() override;

    /** A copy of the cached drawable that the caller owns and may change;
        null when the file does not decode. Throws like getResource.
    */
    std::unique_ptr<juce::Drawable> createCopy(const juce::String& path);

protected:
    std::unique_ptr<juce::DrawableComposite> create(const unsigned char* data, size_t size) override;
};
