#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

namespace controller
{

/**
    Names a mapping source or sink and is saved with the mapping: an ordered map
    of text keys to text values. The "OwnerId" entry names the provider that
    understands the tag; that provider defines the other keys. Numbers are kept as
    their decimal text.

    A value type: copied freely and compared by content (keys and values exactly,
    case-sensitive). Message thread.
*/
class Tag
{
public:
    /** The most entries a tag read from a document may have; more refuse the tag. */
    static constexpr int maxEntries = 64;

    Tag() = default;

    /**
        One entry per child element, in document order: the child's tag name is the
        key, the text of its first child node the value ("" when it has none); a later
        child of the same name replaces the earlier value. Reads nothing beyond
        maxEntries children; use fromXml() to find out whether an element is acceptable.
    */
    explicit Tag(const juce::XmlElement& element);

    /** The tag an element holds, or nothing when it has more than maxEntries children. */
    static std::optional<Tag> fromXml(const juce::XmlElement& element);

    /** Appends one child per entry, in key order, named by the key and holding the value as text. True. */
    bool saveToXml(juce::XmlElement& element) const;

    /** The value, or "" when the key is absent. */
    juce::String getString(const juce::String& key) const;

    /** The value read as a base-10 integer (leading blanks and a sign allowed, stops at the first
        non-digit, limited to the range of int); 0 when absent or without digits. */
    int getInt(const juce::String& key) const;

    void setString(const juce::String& key, const juce::String& value);
    void setInt(const juce::String& key, int value);

    int size() const noexcept { return static_cast<int>(entries.size()); }

    /** The key of the entry at that index in key order; "" outside 0 to size - 1. */
    juce::String getKey(int index) const;

    void remove(const juce::String& key);
    void clear() noexcept { entries.clear(); }

    bool operator==(const Tag& other) const { return entries == other.entries; }
    bool operator!=(const Tag& other) const { return !(*this == other); }

private:
    // juce::String's < compares code points, so "CC" sorts before "Channel".
    std::map<juce::String, juce::String> entries;
};

} // namespace controller
