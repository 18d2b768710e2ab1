#pragma once

#include "foundation/files/URLs.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    What the preset manager reads from the settings file and from names the
    user types, bounded and checked before use: the settings file is outside
    input (another instance, an older version or a hand edit may have written
    it), and names become folder names and comma-separated setting values.
    Stateless; message thread.
*/
namespace presetbrowser
{
/** "Favourites" keeps at most this many entries of at most maxFavouriteLength characters. */
constexpr int maxFavourites = 4096;
constexpr int maxFavouriteLength = 1024;
/** A remembered layout or tree state longer than this is ignored: the program writes a few kilobytes. */
constexpr int maxLayoutTextLength = 1 << 20;

bool hasControlCharacter(const juce::String& text);

/**
    True for a six-character tag ("[User]"), alone or followed by "/" and
    parts that are neither empty, "." nor "..", without control characters.
    Such a path cannot climb out of the place its tag names.
*/
bool isSafeTaggedPath(const juce::String& path);

/**
    The favourites: the entries of "Favourites" that are safe tagged paths
    no longer than maxFavouriteLength, the first maxFavourites of them,
    duplicates (case ignored) dropped. Empty without settings.
*/
URLs readFavourites(const juce::PropertySet* settings);

/**
    The element a settings value holds, when the value is at most
    maxLayoutTextLength long, passes the outside-XML check and its root has
    the tag (any tag when empty); null otherwise.
*/
std::unique_ptr<juce::XmlElement> readXmlSetting(const juce::PropertySet* settings, const juce::String& key,
                                                 const juce::String& tag = {});

/**
    Why the text cannot name a preset category (empty when it can): the
    categories are stored joined with ",", so a comma would make two of one.
    The text is expected trimmed.
*/
juce::String checkCategoryName(const juce::String& name);

} // namespace presetbrowser
