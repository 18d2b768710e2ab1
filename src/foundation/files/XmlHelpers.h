#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/**
    Simple settings stored as text children: a child element whose first child
    is one text node, such as <Size>16</Size> or <Enabled>true</Enabled>. Every
    writer formats numbers and booleans the same way (doubles with six
    significant digits under the "C" convention) and every reader applies the
    same defaults: only a missing child, or one with no text, gives the default.

    Child look-up is the XML library's by tag name (the first match, ignoring
    case). Message thread, or any thread that owns the element.
*/
namespace xml
{

/** Append a child `tag` holding the value as text (never replaces an existing child). */
void addChildText(juce::XmlElement& element, juce::StringRef tag, const juce::String& value);
void addChildText(juce::XmlElement& element, juce::StringRef tag, const char* value);
void addChildText(juce::XmlElement& element, juce::StringRef tag, int value);
void addChildText(juce::XmlElement& element, juce::StringRef tag, std::int64_t value);
void addChildText(juce::XmlElement& element, juce::StringRef tag, double value);
void addChildText(juce::XmlElement& element, juce::StringRef tag, bool value);

/** Append a text node holding the value to the element itself. */
void setText(juce::XmlElement& element, const juce::String& value);
void setText(juce::XmlElement& element, const char* value);
void setText(juce::XmlElement& element, int value);
void setText(juce::XmlElement& element, double value);
void setText(juce::XmlElement& element, bool value);

/** True when a child with the tag name exists. */
bool hasChild(const juce::XmlElement& element, juce::StringRef tag);

/** The child's text; "" when the child holds no text; `fallback` when there is no such child. */
juce::String getChildText(const juce::XmlElement& element, juce::StringRef tag, const juce::String& fallback);

/** The child's text in base 10 (text without digits gives 0); `fallback` when missing or empty. */
int getChildInt(const juce::XmlElement& element, juce::StringRef tag, int fallback);
std::int64_t getChildInt64(const juce::XmlElement& element, juce::StringRef tag, std::int64_t fallback);

/** The child's text as a double (nothing readable gives 0.0); `fallback` when missing or empty. */
double getChildDouble(const juce::XmlElement& element, juce::StringRef tag, double fallback);

/** "true" or "1" give true, "false" or "0" false, exactly; any other text, or none, gives `fallback`. */
bool getChildBool(const juce::XmlElement& element, juce::StringRef tag, bool fallback);

/** The first child with the tag name whose attribute equals the value exactly; null when none. */
juce::XmlElement* findChildWithAttribute(const juce::XmlElement& element, juce::StringRef tag,
                                         juce::StringRef attribute, juce::StringRef value);

/** The element as document text, exactly as `element.toString (format)` gives it,
    except that a carriage return inside a text node is written "&#13;". The XML
    library writes those raw, and every reader takes a raw one for a line end, so
    a text holding one would come back changed from a save and a load. */
juce::String toDocumentText(const juce::XmlElement& element, juce::XmlElement::TextFormat format);

/** The same text, written to a stream. */
void writeDocument(const juce::XmlElement& element, juce::OutputStream& out,
                   juce::XmlElement::TextFormat format);

/** The element's own text (its first child node); "" when it has no child. */
juce::String getText(const juce::XmlElement& element);

/** The element's own text read as for the child readers; `fallback` when it has no text. */
int getText(const juce::XmlElement& element, int fallback);
std::int64_t getText(const juce::XmlElement& element, std::int64_t fallback);
double getText(const juce::XmlElement& element, double fallback);
bool getText(const juce::XmlElement& element, bool fallback);

} // namespace xml
