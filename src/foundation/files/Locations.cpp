/*
 * Sorts locations by the six-character tag they begin with and edits them purely as text, without
 * looking at the disk. The tag tests are case-sensitive and say nothing about what follows the
 * tag.
 */
#include "foundation/files/Locations.h"

#include "foundation/settings/ProductInfo.h"

namespace filesystem
{
bool isUserPath(const juce::String& l)
{
    return l.startsWith("[User]");
}
bool isFavouritesPath(const juce::String& l)
{
    return l.startsWith("[Fvrt]");
}
bool isRecentPath(const juce::String& l)
{
    return l.startsWith("[Rcnt]");
}
bool isFactoryPath(const juce::String& l)
{
    return l.startsWith("[Fact]");
}
bool isCategoryPath(const juce::String& l)
{
    return l.startsWith("[Ctgr]");
}
bool isBankCheckPath(const juce::String& l)
{
    return l.startsWith("[BkCk]");
}
bool isUserBankPath(const juce::String& l)
{
    return l.startsWith("[UsBk]");
}
bool isUserFxpPath(const juce::String& l)
{
    return l.startsWith("[UsFp]");
}
bool isUserFxbPath(const juce::String& l)
{
    return l.startsWith("[UsFb]");
}
bool isPartsetPath(const juce::String& l)
{
    return l.startsWith("[Part]");
}
bool isFactoryPartsetPath(const juce::String& l)
{
    return l.startsWith("[FPrt]");
}

juce::String replaceTag(const juce::String& location, const juce::String& tag)
{
    // Only the length is checked, not the tag being replaced: the new tag covers as many
    // characters as it has itself. "[UsBk]/A" with "[User]" gives "[User]/A".
    if (location.length() < tag.length())
        return {};

    return tag + location.substring(tag.length());
}

juce::String getContainingFolder(const juce::String& location)
{
    auto upToLastSlash = [](const juce::String& text)
    {
        const auto slash = text.lastIndexOfChar('/');
        // Text without a slash is returned whole, so a bare "[User]" is its own containing folder.
        return slash < 0 ? text : text.substring(0, slash);
    };

    if (location.isEmpty())
        return {};

    if (isFactoryPath(location))
        return "[Fact]";

    if (isUserPath(location) || isUserFxpPath(location))
        return upToLastSlash(location);

    // Bank locations lose two levels: "[UsBk]/Sub/B/P" becomes "[UsBk]/Sub".
    if (isUserBankPath(location) || isUserFxbPath(location))
        return upToLastSlash(upToLastSlash(location));

    return {};
}

void splitPath(const juce::String& location, juce::StringArray& parts)
{
    // Tokens are appended, so parts keeps what it already held. The tag becomes the first new
    // part.
    parts.addTokens(location, "/", {});
}

juce::String joinPath(const juce::String& a, const juce::String& b)
{
    // The slash is added without looking at either side, so "a/" and "b" give "a//b".
    return a + "/" + b;
}

bool isPlainName(const juce::String& name)
{
    // Both kinds of slash are refused, so a name cannot add a folder level on any platform.
    return name.isNotEmpty() && !name.containsChar('/') && !name.containsChar('\\');
}

juce::String showDirectoryLabel()
{
    return "Show Directory";
}

bool isOwnApplication(const juce::String& applicationName)
{
    return applicationName.equalsIgnoreCase(product::name);
}

} // namespace filesystem
