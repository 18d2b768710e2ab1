#pragma once

#include <juce_core/juce_core.h>

/** Locations: a place in the preset library written as a six-character
    bracketed tag, then "/" and a path inside that place ("[User]/Sub/A.xml",
    "[Fact]/3", "[UsBk]/Bank.xml/2"). Tags compare case-sensitively, at the
    start of the text only. Any thread.
*/
namespace filesystem
{
bool isUserPath(const juce::String& location);           // "[User]"
bool isFavouritesPath(const juce::String& location);     // "[Fvrt]"
bool isRecentPath(const juce::String& location);         // "[Rcnt]"
bool isFactoryPath(const juce::String& location);        // "[Fact]"
bool isCategoryPath(const juce::String& location);       // "[Ctgr]"
bool isBankCheckPath(const juce::String& location);      // "[BkCk]"
bool isUserBankPath(const juce::String& location);       // "[UsBk]"
bool isUserFxpPath(const juce::String& location);        // "[UsFp]"
bool isUserFxbPath(const juce::String& location);        // "[UsFb]"
bool isPartsetPath(const juce::String& location);        // "[Part]"
bool isFactoryPartsetPath(const juce::String& location); // "[FPrt]"

/** The tag followed by the location without its first tag-length
    characters; empty when the location is shorter than the tag.
*/
juce::String replaceTag(const juce::String& location, const juce::String& tag);

/** The location of the folder holding a preset: "[Fact]" for factory
    presets, the text before the last "/" for "[User]" and "[UsFp]", before
    the last two for "[UsBk]" and "[UsFb]"; empty otherwise.
*/
juce::String getContainingFolder(const juce::String& location);

/** Appends the parts between "/" characters, left to right. */
void splitPath(const juce::String& location, juce::StringArray& parts);

juce::String joinPath(const juce::String& a, const juce::String& b);

/** False for the empty text and any text holding "/" or "\". */
bool isPlainName(const juce::String& name);

/** "Show Directory". */
juce::String showDirectoryLabel();

/** True for "Tavrelion", ignoring case. */
bool isOwnApplication(const juce::String& applicationName);

} // namespace filesystem
