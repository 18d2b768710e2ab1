#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/** A small nested key/value store that persists as XML: the editor's layout
    and view state, kept under the settings key "Layout".

    Keys compare case-sensitively, character by character; each key holds one
    text, one XML element or one nested group. Numbers and booleans are text.
    Getters never fail: a missing key or an entry of another kind gives the
    default. Message thread only; there is no lock.
*/
class Dictionary
{
public:
    struct Node
    {
        enum Kind
        {
            text = 1,
            xml = 2,
            group = 3
        };

        explicit Node(int k) : kind(k) {}
        virtual ~Node() = default;

        const int kind;
    };

    struct NTextItem : Node
    {
        explicit NTextItem(const juce::String& t) : Node(text), value(t) {}
        juce::String value;
    };

    struct NXmlItem : Node
    {
        explicit NXmlItem(const juce::XmlElement& e)
            : Node(xml), element(std::make_unique<juce::XmlElement>(e))
        {
        }
        std::unique_ptr<juce::XmlElement> element;
    };

    struct NGroup : Node
    {
        NGroup();
        std::unique_ptr<Dictionary> dictionary;
    };

    /** Groups nested deeper than this in a file are refused by readFromXml. */
    static constexpr int maxDepth = 64;

    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    juce::String getText(const juce::String& key, const juce::String& defaultValue) const;
    int getInt(const juce::String& key, int defaultValue) const;
    /** False exactly when the stored text is "false". */
    bool getBool(const juce::String& key, bool defaultValue) const;
    /** The stored element (owned by the store), or null. */
    const juce::XmlElement* getXml(const juce::String& key) const;

    void setText(const juce::String& key, const juce::String& text);
    void setInt(const juce::String& key, int value);
    void setBool(const juce::String& key, bool value);
    void setXml(const juce::String& key, const juce::XmlElement& element);

    /** Replaces whatever the key held with a new, empty group. */
    Dictionary& createGroup(const juce::String& key);

    /** The key's group; a missing key or one of another kind gets a new,
        empty group first (its old entry is lost).
    */
    Dictionary& getGroup(const juce::String& key);

    /** Appends one child per entry in key order: "TEXT-ITEM", "XML-ITEM" or
        "GROUP", each with a "name" attribute.
    */
    void writeToXml(juce::XmlElement& element) const;

    /** Replaces the content with the element's. Returns false when an item
        lacks its "name" or groups nest deeper than maxDepth; the entries read
        until then stay. An "XML-ITEM" without a child element is skipped.
    */
    bool readFromXml(const juce::XmlElement& element);

    int size() const noexcept { return (int)entries.size(); }

private:
    struct KeyOrder
    {
        bool operator()(const juce::String& a, const juce::String& b) const noexcept
        {
            return a.compare(b) < 0;
        }
    };

    const Node* find(const juce::String& key, int kind) const;
    bool read(const juce::XmlElement& element, int depth);

    std::map<juce::String, std::unique_ptr<Node>, KeyOrder> entries;
};
