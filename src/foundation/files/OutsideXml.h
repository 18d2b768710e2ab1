#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/**
    The one way in for XML that comes from outside the running program: host
    states, presets and banks, ".fxp"/".fxb" chunks, the library's files, the
    settings file and its XML values, asset package entries.

    JUCE's parser is recursive and trusts its input (it loops for ever on some
    processing instructions and reads past the end of text that is not
    UTF-8), and takes time in the square of a value's length when the value
    is dense with references. So no such document reaches it: one linear,
    non-recursive pass checks that the document holds nothing but what the
    program itself writes and builds the tree JUCE's parser would give for it:

    - valid UTF-8 (an optional byte order mark at the start), no control
      characters other than tab, line feed and carriage return;
    - an optional XML declaration at the start, then exactly one element, with
      white space and comments around it;
    - elements with attributes (quoted values without '<'), holding either
      text or elements (white space aside) and comments, closing tags that
      match their opening tags, elements nested at most `maxDepth` deep;
    - references only to the five predefined entities and to characters by
      number (a Unicode scalar value other than 0);
    - no processing instruction, DOCTYPE or CDATA section; no '<' inside a
      comment.

    The text runs to the first zero byte, or to the end of the data: JUCE's
    strings end there too.

    A document that fails the check gives null exactly as one that does not
    parse. Any thread; nothing is shared.
*/
namespace xml
{
/** The deepest nesting of elements accepted. The program writes fewer than a
    hundred levels (a patch holds macros nested at most 64 deep, one level
    each); the recursive walks over a parsed tree (JUCE's writer, copy and
    destructor among them) need a stack frame per level.
*/
constexpr int maxDepth = 256;

/** Whether to parse the whole document or only its outer element's tag and
    attributes (the check always covers the whole text).
*/
enum class Extent
{
    wholeDocument,
    outerElementOnly
};

/** True when the bytes pass the check described above. Linear in the size. */
bool isAcceptableDocument(const void* data, size_t size) noexcept;

/** The document element of bytes that pass the check; null otherwise. */
std::unique_ptr<juce::XmlElement> parseOutsideDocument(const void* data, size_t size,
                                                       Extent extent = Extent::wholeDocument);

/** The same for text already in a string (a value of the settings file). */
std::unique_ptr<juce::XmlElement> parseOutsideDocument(const juce::String& text,
                                                       Extent extent = Extent::wholeDocument);

/** The same for a file's bytes; null when the file cannot be read. */
std::unique_ptr<juce::XmlElement> parseOutsideFile(const juce::File& file,
                                                   Extent extent = Extent::wholeDocument);

} // namespace xml
