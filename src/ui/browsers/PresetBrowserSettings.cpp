/*
 * Reads the preset manager's stored favourites and XML layouts and vets category names, treating
 * each value as possibly damaged. hasControlCharacter is the shared base check: the path test and
 * the category test both use it, and readFavourites keeps an entry only when the path test passes.
 * Bad input ends in a shorter or empty list, a null pointer or a message.
 */
#include "ui/browsers/PresetBrowserSettings.h"

#include "foundation/files/OutsideXml.h"

namespace presetbrowser
{

bool hasControlCharacter(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

bool isSafeTaggedPath(const juce::String& path)
{
    // The brackets must sit at indexes 0 and 5, so "[User]" passes and "[Usr]" does not.
    constexpr int tagLength = 6;
    if (path.length() < tagLength || path[0] != '[' || path[tagLength - 1] != ']' ||
        hasControlCharacter(path))
        return false;

    const auto rest = path.substring(tagLength);
    if (rest.isEmpty())
        return true;
    if (!rest.startsWithChar('/'))
        return false;

    // "[User]/Bass/Deep.xml" splits into "Bass" and "Deep.xml" and passes; "[User]/a//b" yields an
    // empty part and fails.
    for (const auto& part : juce::StringArray::fromTokens(rest.substring(1), "/", {}))
        if (part.isEmpty() || part == "." || part == "..")
            return false;

    return true;
}

URLs readFavourites(const juce::PropertySet* settings)
{
    URLs favourites;
    if (settings == nullptr)
        return favourites;

    // Walked once, by hand: a hostile value of a million commas must become neither a million strings nor a
    // walk from the start for each of them (indexes into UTF-8 text count from the start).
    const auto text = settings->getValue("Favourites");
    auto p = text.getCharPointer();
    while (!p.isEmpty() && favourites.size() < maxFavourites)
    {
        const auto start = p;
        int length = 0;
        while (!p.isEmpty() && *p != ',')
        {
            ++p;
            ++length;
        }

        // An overlong entry is walked past without being copied, and it does not count towards
        // maxFavourites.
        if (length > 0 && length <= maxFavouriteLength)
        {
            const juce::String entry(start, p);
            if (entry.trim().isNotEmpty() && isSafeTaggedPath(entry))
                favourites.add(entry);
        }

        if (!p.isEmpty())
            ++p;
    }

    return favourites;
}

std::unique_ptr<juce::XmlElement> readXmlSetting(const juce::PropertySet* settings, const juce::String& key,
                                                 const juce::String& tag)
{
    if (settings == nullptr)
        return nullptr;

    const auto text = settings->getValue(key);
    // The length is tested before parsing, so an oversized text never reaches the parser.
    if (text.isEmpty() || text.length() > maxLayoutTextLength)
        return nullptr;

    auto element = xml::parseOutsideDocument(text);
    if (element == nullptr || (tag.isNotEmpty() && !element->hasTagName(tag)))
        return nullptr;

    return element;
}

juce::String checkCategoryName(const juce::String& name)
{
    if (name.containsChar(',') || name == "." || name == ".." || hasControlCharacter(name))
        return "This name cannot be used because it contains invalid letters.";
    return {};
}

} // namespace presetbrowser
