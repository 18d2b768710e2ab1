/*
 * Converts between a sorted map of texts and XML children, one child per entry. The constructor
 * silently stops reading at the limit, whereas fromXml() counts the children first and builds no
 * tag when there are too many. Numbers share the same text entries, so setInt() and getInt() work
 * on what setString() and getString() see.
 */
#include "mappings/base/Tag.h"

#include <climits>
#include <cstdlib>

namespace controller
{

Tag::Tag(const juce::XmlElement& element)
{
    int read = 0;
    for (auto* child : element.getChildIterator())
    {
        // The count advances only for non-text children, so whitespace between elements uses up
        // none of the limit, while a repeated name does.
        if (!child->isTextElement() && read++ < maxEntries)
        {
            auto* text = child->getFirstChildElement();
            entries[child->getTagName()] =
                text != nullptr && text->isTextElement() ? text->getText() : juce::String();
        }
    }
}

std::optional<Tag> Tag::fromXml(const juce::XmlElement& element)
{
    int count = 0;
    for (auto* child : element.getChildIterator())
        if (!child->isTextElement() && ++count > maxEntries)
            return std::nullopt;

    return Tag(element);
}

bool Tag::saveToXml(juce::XmlElement& element) const
{
    for (auto& [key, value] : entries)
        element.createNewChildElement(key)->addTextElement(value);

    return true;
}

juce::String Tag::getString(const juce::String& key) const
{
    auto found = entries.find(key);
    return found != entries.end() ? found->second : juce::String();
}

int Tag::getInt(const juce::String& key) const
{
    auto found = entries.find(key);
    if (found == entries.end())
        return 0;

    // Where long is wider than int, 3000000000 arrives intact and is limited below instead of
    // wrapping in the cast; where it is not, strtol itself saturates.
    auto value = std::strtol(found->second.toRawUTF8(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void Tag::setString(const juce::String& key, const juce::String& value)
{
    entries[key] = value;
}

void Tag::setInt(const juce::String& key, int value)
{
    entries[key] = juce::String(value);
}

juce::String Tag::getKey(int index) const
{
    if (index < 0 || index >= size())
        return {};

    return std::next(entries.begin(), index)->first;
}

void Tag::remove(const juce::String& key)
{
    entries.erase(key);
}

} // namespace controller
