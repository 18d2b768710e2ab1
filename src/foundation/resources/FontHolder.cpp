/*
 * Fonts are built from typefaces that are read from the shared resources on first request and then
 * cached. The four weights each have their own slot, other faces share a map keyed by name, and
 * one mutex guards both. The height is set on each returned font, not on the cached typeface.
 */
#include "foundation/resources/FontHolder.h"

#include "foundation/memory/LazyInstance.h"

#include <cmath>

namespace
{
LazyInstance<FontHolder> instance;
constexpr float standardHeight = 15.0f;
} // namespace

FontHolder* FontHolder::getInstance()
{
    return instance.get([] { return new FontHolder(); });
}

FontHolder::FontHolder(SharedResources* sourceToUse) : source(sourceToUse) {}

FontHolder::~FontHolder()
{
    instance.clear(this);
}

juce::Typeface::Ptr FontHolder::loadTypeface(const juce::String& path)
{
    auto* resources = source != nullptr ? source : SharedResources::getInstance();

    if (resources == nullptr)
        throw std::runtime_error("Could not find file " + path.toStdString());

    const auto file = resources->getFile(path);
    return juce::Typeface::createSystemTypefaceFor(file.data, file.size);
}

juce::Font FontHolder::withStandardHeight(const juce::Typeface::Ptr& typeface)
{
    // A file that is no font leaves the typeface empty; the default face
    // keeps the text readable.
    if (typeface == nullptr)
        return juce::Font(standardHeight);

    juce::Font font(typeface);
    font.setHeight(standardHeight);
    return font;
}

juce::Font FontHolder::weight(juce::Typeface::Ptr& slot, const char* path)
{
    std::lock_guard<std::mutex> guard(lock);

    // If loading throws or yields no typeface, the slot stays null and the next call tries again.
    if (slot == nullptr)
        slot = loadTypeface(path);

    return withStandardHeight(slot);
}

juce::Font FontHolder::getLightFont()
{
    return weight(light, "plugin/Font-Light.ttf");
}
juce::Font FontHolder::getRegularFont()
{
    return weight(regular, "plugin/Font-Regular.ttf");
}
juce::Font FontHolder::getSemiboldFont()
{
    return weight(semibold, "plugin/Font-Semibold.ttf");
}
juce::Font FontHolder::getBoldFont()
{
    return weight(bold, "plugin/Font-Bold.ttf");
}

juce::Font FontHolder::getTypeface(const juce::String& name)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = named.find(name);

    // Loading comes before the insertion, so a missing file leaves no entry behind. A file that is
    // no font does get one, with a null typeface, and is not read again.
    if (found == named.end())
        found = named.emplace(name, loadTypeface("plugin/" + name + ".ttf")).first;

    return withStandardHeight(found->second);
}

float fontSizeForStep(int step)
{
    // Step 0 gives 15, step 13 gives 30 and step -13 gives 7.5; the result is narrowed to float
    // only at the end.
    return (float)(15.0L * std::pow(2.0L, (long double)step / 13.0L));
}
