/*
 * Keeps one options element per transform name and moves the collection to and from XML. Loading
 * empties the map, filters each "Setting" through the size checks and hands the survivors to
 * set(), the one place that stores copies and notifies. Saving writes fresh copies, so the
 * document and the map never share an element.
 */
#include "sequencers/transforms/TransformSettings.h"

namespace transform
{

namespace
{
// Far above what any options panel writes ("Options" with one short child).
constexpr int maxNameLength = 64;
constexpr int maxDepth = 4;
constexpr int maxElements = 32;
constexpr int maxTextLength = 256;

// Walks the tree depth first. The caller starts `elements` at 0, and the one counter runs through
// the whole recursion, so the limit of 32 covers the entire tree, text nodes included, not each
// level.
bool withinBounds(const juce::XmlElement& element, int depth, int& elements)
{
    // The top element has depth 0, so five levels pass and a sixth fails.
    if (depth > maxDepth || ++elements > maxElements)
        return false;
    if (element.isTextElement())
        return element.getText().length() <= maxTextLength;
    if (element.getNumAttributes() > maxElements)
        return false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeValue(i).length() > maxTextLength)
            return false;
    for (const auto* child = element.getFirstChildElement(); child != nullptr;
         child = child->getNextElement())
        if (!withinBounds(*child, depth + 1, elements))
            return false;
    return true;
}
} // namespace

const juce::XmlElement* TransformSettings::get(const juce::String& name) const
{
    const auto found = settings.find(name);
    return found != settings.end() ? found->second.get() : nullptr;
}

void TransformSettings::set(const juce::String& name, const juce::XmlElement* options)
{
    const auto found = settings.find(name);
    if (found == settings.end() && options == nullptr)
        return;
    // True ignores attribute order. Handing back the pointer get() gave for this name also ends
    // here, before the erase below could destroy it.
    if (found != settings.end() && options != nullptr && found->second->isEquivalentTo(options, true))
        return;

    // The old entry has to go first, as emplace() leaves an existing key untouched.
    if (found != settings.end())
        settings.erase(found);
    if (options != nullptr)
        settings.emplace(name, std::make_unique<juce::XmlElement>(*options));
    notifyChanged();
}

bool TransformSettings::loadFromXml(const juce::XmlElement& element)
{
    settings.clear();
    for (const auto* setting : element.getChildWithTagNameIterator("Setting"))
    {
        const auto name = setting->getStringAttribute("Name");
        if (name.isEmpty() || name.length() > maxNameLength)
            continue;
        const juce::XmlElement* options = nullptr;
        // Text children are skipped; the first real element is taken and later ones are ignored.
        for (const auto* child = setting->getFirstChildElement(); child != nullptr && options == nullptr;
             child = child->getNextElement())
            if (!child->isTextElement())
                options = child;
        int elements = 0;
        // A "Setting" without an element child passes with null, which makes set() remove an
        // earlier entry of that name.
        if (options != nullptr && !withinBounds(*options, 0, elements))
            continue;
        set(name, options);
    }
    return true;
}

void TransformSettings::saveToXml(juce::XmlElement& element) const
{
    for (const auto& [name, options] : settings)
    {
        auto* setting = element.createNewChildElement("Setting");
        setting->setAttribute("Name", name);
        // The parent takes ownership of the child it is given, hence the copy.
        setting->addChildElement(new juce::XmlElement(*options));
    }
}

} // namespace transform
