/*
 * Decodes drawings for the cache in the base class and hands out copies of them. getResource calls
 * create on the first request for a path; createCopy goes through getResource, so it shares that
 * cache and its errors.
 */
#include "foundation/resources/SvgResourceHolder.h"

#include "foundation/files/OutsideXml.h"
#include "foundation/memory/LazyInstance.h"

namespace
{
LazyInstance<SvgResourceHolder> instance;
}

SvgResourceHolder* SvgResourceHolder::getInstance()
{
    return instance.get([] { return new SvgResourceHolder(); });
}

SvgResourceHolder::SvgResourceHolder(SharedResources* source) : ResourceHolder(source) {}

SvgResourceHolder::~SvgResourceHolder()
{
    instance.clear(this);
}

// The cached drawable is shared, and a JUCE drawable is a component that can have only one parent,
// so a caller who wants to show or change it needs a copy.
std::unique_ptr<juce::Drawable> SvgResourceHolder::createCopy(const juce::String& path)
{
    auto* cached = getResource(path);
    return cached != nullptr ? cached->createCopy() : nullptr;
}

std::unique_ptr<juce::DrawableComposite> SvgResourceHolder::create(const unsigned char* data, size_t size)
{
    // JUCE hands the bytes of a drawable that is no image to its XML parser.
    if (!xml::isAcceptableDocument(data, size))
        return nullptr;

    auto drawable = juce::Drawable::createFromImageData(data, size);

    // Ownership is released only once the cast has succeeded. A drawable of another type stays
    // with its unique_ptr and is deleted on return, and the result is null, as it is when nothing
    // was decoded.
    if (auto* composite = dynamic_cast<juce::DrawableComposite*>(drawable.get()))
    {
        drawable.release();
        return std::unique_ptr<juce::DrawableComposite>(composite);
    }

    return nullptr;
}
