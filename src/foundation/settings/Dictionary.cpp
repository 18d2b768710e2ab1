/*
 * Keeps keyed entries of three kinds in one sorted map and turns the whole tree into XML and back.
 * The getters share one lookup that checks the entry's kind, and the setters overwrite or replace
 * the map entry. A group owns a further dictionary, so writing and reading recurse through it.
 * Pointers and references handed out belong to an entry and end with it, also when the content is
 * read anew.
 */
#include "foundation/settings/Dictionary.h"

#include <cstdlib>

Dictionary::NGroup::NGroup() : Node(group), dictionary(std::make_unique<Dictionary>()) {}

// A missing key and an entry of another kind both give null, so a caller may cast a non-null
// result straight to the class of the kind it asked for.
const Dictionary::Node* Dictionary::find(const juce::String& key, int kind) const
{
    auto found = entries.find(key);
    return found != entries.end() && found->second->kind == kind ? found->second.get() : nullptr;
}

juce::String Dictionary::getText(const juce::String& key, const juce::String& defaultValue) const
{
    if (auto* item = static_cast<const NTextItem*>(find(key, Node::text)))
        return item->value;

    return defaultValue;
}

int Dictionary::getInt(const juce::String& key, int defaultValue) const
{
    // Parsing stops at the first character that does not fit a number: "12px" gives 12, and "abc"
    // gives 0 rather than the default.
    if (auto* item = static_cast<const NTextItem*>(find(key, Node::text)))
        return (int)std::strtol(item->value.toRawUTF8(), nullptr, 10);

    return defaultValue;
}

bool Dictionary::getBool(const juce::String& key, bool defaultValue) const
{
    if (auto* item = static_cast<const NTextItem*>(find(key, Node::text)))
        return item->value != "false";

    return defaultValue;
}

const juce::XmlElement* Dictionary::getXml(const juce::String& key) const
{
    if (auto* item = static_cast<const NXmlItem*>(find(key, Node::xml)))
        return item->element.get();

    return nullptr;
}

void Dictionary::setText(const juce::String& key, const juce::String& text)
{
    // Indexing inserts a null slot for a new key, hence the null test before the kind is read.
    auto& slot = entries[key];

    if (slot != nullptr && slot->kind == Node::text)
        static_cast<NTextItem&>(*slot).value = text;
    else
        slot = std::make_unique<NTextItem>(text);
}

void Dictionary::setInt(const juce::String& key, int value)
{
    setText(key, juce::String(value));
}

void Dictionary::setBool(const juce::String& key, bool value)
{
    setText(key, value ? "true" : "false");
}

void Dictionary::setXml(const juce::String& key, const juce::XmlElement& element)
{
    // Copy first: the element may live inside the entry being replaced.
    auto item = std::make_unique<NXmlItem>(element);
    entries[key] = std::move(item);
}

Dictionary& Dictionary::createGroup(const juce::String& key)
{
    auto group = std::make_unique<NGroup>();
    // The nested dictionary is a heap object of its own, so this reference stays good after the
    // group moves into the map.
    auto& nested = *group->dictionary;
    entries[key] = std::move(group);
    return nested;
}

Dictionary& Dictionary::getGroup(const juce::String& key)
{
    auto found = entries.find(key);

    if (found != entries.end() && found->second->kind == Node::group)
        return *static_cast<NGroup&>(*found->second).dictionary;

    return createGroup(key);
}

void Dictionary::writeToXml(juce::XmlElement& element) const
{
    for (auto& [key, node] : entries)
    {
        switch (node->kind)
        {
        case Node::text:
        {
            auto* child = element.createNewChildElement("TEXT-ITEM");
            child->setAttribute("name", key);
            child->addTextElement(static_cast<const NTextItem&>(*node).value);
            break;
        }

        case Node::xml:
        {
            auto* child = element.createNewChildElement("XML-ITEM");
            child->setAttribute("name", key);
            // The parent takes ownership of the child it is given, so it gets a copy and the
            // stored element stays here.
            child->addChildElement(new juce::XmlElement(*static_cast<const NXmlItem&>(*node).element));
            break;
        }

        case Node::group:
        {
            auto* child = element.createNewChildElement("GROUP");
            child->setAttribute("name", key);
            static_cast<const NGroup&>(*node).dictionary->writeToXml(*child);
            break;
        }

        default:
            break;
        }
    }
}

bool Dictionary::readFromXml(const juce::XmlElement& element)
{
    return read(element, 0);
}

// The kinds are read in separate passes, so when a name occurs under several tags the later pass
// wins: a group replaces a text of the same name. A failure in a nested group ends the whole read.
bool Dictionary::read(const juce::XmlElement& element, int depth)
{
    entries.clear();

    for (auto* item : element.getChildWithTagNameIterator("TEXT-ITEM"))
    {
        if (!item->hasAttribute("name"))
            return false;

        auto* first = item->getFirstChildElement();
        setText(item->getStringAttribute("name"), first != nullptr ? first->getAllSubText() : juce::String());
    }

    for (auto* item : element.getChildWithTagNameIterator("XML-ITEM"))
    {
        if (!item->hasAttribute("name"))
            return false;

        auto* content = item->getFirstChildElement();

        while (content != nullptr && content->isTextElement())
            content = content->getNextElement();

        if (content != nullptr)
            setXml(item->getStringAttribute("name"), *content);
    }

    for (auto* item : element.getChildWithTagNameIterator("GROUP"))
    {
        if (!item->hasAttribute("name"))
            return false;

        // The top level has depth 0 and a group inside it is read at depth 1, so groups 64 levels
        // down are still accepted and one inside those fails. This bounds the recursion.
        if (depth >= maxDepth)
            return false;

        if (!createGroup(item->getStringAttribute("name")).read(*item, depth + 1))
            return false;
    }

    return true;
}
