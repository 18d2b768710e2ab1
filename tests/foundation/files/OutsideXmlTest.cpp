/*
 * Checks the gate that XML from outside passes before it is parsed. isAcceptableDocument() judges
 * the raw bytes against a narrow subset of XML, and parseOutsideDocument() and parseOutsideFile()
 * return null for what it refuses. The tests cover accepted and refused texts, the nesting limit,
 * the end of the text at a zero byte, and a round trip through JUCE's own XML writer.
 */
#include "foundation/files/OutsideXml.h"
#include "support/DeepDocuments.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passes the size along with the data, so zero bytes inside the text reach the check.
bool acceptable(const std::string& text)
{
    return xml::isAcceptableDocument(text.data(), text.size());
}

TEST(OutsideXml, acceptsWhatTheProgramWrites)
{
    // Covers a byte order mark, comments around the root, both quote styles, spaces around '=' and
    // character references. Text may stand beside a comment, but beside an element only white
    // space may.
    const char* const documents[] = {
        "<Program/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Program Version=\"1\">\n  <Patch/>\n</Program>\n",
        "<?xml version='1.0'?><a b='x' c = \"y\"><c>text &amp; &lt;more&gt; "
        "&quot;&apos;&#9;&#x1F600;</c></a>",
        "\xef\xbb\xbf<a>caf\xc3\xa9 \xf0\x9f\x8e\xb5</a>",
        "<!-- a comment --><a><!-- inside --></a><!-- after -->",
        "<a></a >",
        "<a>\n  <b>text</b>\n  <!-- c -->\n</a>",
        "<ns:a.b-c_d/>",
    };

    for (const auto* document : documents)
        EXPECT_TRUE(acceptable(document)) << document;
}

TEST(OutsideXml, refusesEverythingElse)
{
    struct Case
    {
        const char* what;
        std::string text;
    };

    const Case cases[] = {
        {"empty", ""},
        {"white space only", " \n"},
        {"text only", "Tavrelion"},
        {"empty processing instructions", "<?\?><m n=\"\"><?\?>e"},
        {"processing instruction inside", "<a><?php x?></a>"},
        {"declaration not at the start", "<a/><?xml version=\"1.0\"?>"},
        {"unterminated declaration", "<?xml version=\"1.0\"<a/>"},
        {"DOCTYPE", "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>"},
        {"CDATA", "<a><![CDATA[x]]></a>"},
        {"invalid UTF-8 after a tag", std::string("<0>\xff", 4)},
        {"lone continuation byte", "<a>\x80</a>"},
        {"overlong slash", "<a>\xc0\xaf</a>"},
        {"surrogate", "<a>\xed\xa0\x80</a>"},
        {"above U+10FFFF", "<a>\xf4\x90\x80\x80</a>"},
        {"cut multi-byte character", "<a>\xe2\x82"},
        {"control character", "<a>\x01</a>"},
        {"unclosed element", "<a><b></b>"},
        {"text before an element", "<a>t<b><c/></b></a>"},
        {"text after an element", "<a><b/>t</a>"},
        {"a reference beside an element", "<a><b/>&amp;</a>"},
        {"mismatched closing tag", "<a><b></a></b>"},
        {"closing tag without opening", "</a>"},
        {"two roots", "<a/><b/>"},
        {"text after the root", "<a/>x"},
        {"text before the root", "x<a/>"},
        {"a root opened by another character", "xa/>"},
        {"a root opened by a quote after a comment", "<!-- c -->\"a/>"},
        {"name starting with a digit", "<0/>"},
        {"space after '<'", "< a/>"},
        {"attribute without value", "<a b/>"},
        {"attribute without quotes", "<a b=c/>"},
        {"attributes not apart", "<a b=\"1\"c=\"2\"/>"},
        {"'<' in an attribute", "<a b=\"<\"/>"},
        {"unterminated attribute", "<a b=\"x/>"},
        {"unknown entity", "<a>&nbsp;</a>"},
        {"entity in upper case", "<a>&AMP;</a>"},
        {"bare ampersand", "<a>&</a>"},
        {"character zero", "<a>&#0;</a>"},
        {"character out of range", "<a>&#x110000;</a>"},
        {"character surrogate", "<a>&#xD800;</a>"},
        {"too many digits", "<a>&#0000000065;</a>"},
        {"digits that are not", "<a>&#6a;</a>"},
        {"no digits", "<a>&#;</a>"},
        {"'<' in a comment", "<a><!-- <?xml version=\"1.0\"?> --></a>"},
        {"double dash in a comment", "<a><!-- a -- b --></a>"},
        {"unterminated comment", "<a/><!--"},
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE(acceptable(c.text)) << c.what;
        // The parser must refuse the same texts as the check, since callers may use it alone.
        EXPECT_EQ(xml::parseOutsideDocument(c.text.data(), c.text.size()), nullptr) << c.what;
    }
}

TEST(OutsideXml, nestingIsBoundedWithoutRecursion)
{
    EXPECT_TRUE(acceptable(testsupport::nestedElements(xml::maxDepth)));
    EXPECT_FALSE(acceptable(testsupport::nestedElements(xml::maxDepth + 1)));
    // The outer <a> counts as a level, so this is one too deep.
    EXPECT_FALSE(acceptable("<a>" + testsupport::nestedElements(xml::maxDepth, "b") + "</a>"));

    std::string emptyAtTheLimit = testsupport::nestedElements(xml::maxDepth - 1);
    // The first closing tag belongs to the innermost element, so <x/> lands at level maxDepth. An
    // element that closes itself counts as a level too, and the limit itself is allowed.
    emptyAtTheLimit.insert(emptyAtTheLimit.find("</E>"), "<x/>");
    EXPECT_TRUE(acceptable(emptyAtTheLimit));

    // Far beyond any stack: the check itself holds no frame per level.
    EXPECT_FALSE(acceptable(testsupport::nestedElements(1000000)));
}

TEST(OutsideXml, theTextEndsAtTheFirstZeroByte)
{
    // The nine bytes are the document, a zero, two bytes that are invalid UTF-8 and the start of
    // an instruction. The tail would be refused if it were looked at.
    const std::string withTail("<a/>\0\xff\xff<?\?>", 9);
    EXPECT_TRUE(acceptable(withTail));
    EXPECT_NE(xml::parseOutsideDocument(withTail.data(), withTail.size()), nullptr);

    // The text ends after "<a>", which leaves the element open, so the closing tag behind the zero
    // does not help.
    EXPECT_FALSE(acceptable(std::string("<a>\0</a>", 8)));
    EXPECT_FALSE(xml::isAcceptableDocument(nullptr, 4));
}

TEST(OutsideXml, anyTextTheProgramStoresComesBackUnchanged)
{
    juce::String awkward;
    // A lone carriage return in text reads back as a line feed, in any XML.
    for (juce::juce_wchar c = 1; c < 0x300; ++c)
        if (c != '\r')
            awkward += juce::String::charToString(c);
    // Adds a character outside the 16-bit range and pieces of markup that would be refused or
    // misread if they were written unescaped.
    awkward += juce::String::fromUTF8("\xf0\x9f\x8e\xb5 <?\?> ]]> <!DOCTYPE> -- &#0;");

    juce::XmlElement element("Program");
    element.setAttribute("Name", awkward);
    element.createNewChildElement("Notes")->addTextElement(awkward);

    // The two formats lay out white space differently, and neither may alter the stored text.
    for (const auto& format : {juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine()})
    {
        const auto text = element.toString(format);
        // A raw control character is refused, as tested above, so this passes only if the writer
        // turns such characters into numeric references and the check accepts those.
        ASSERT_TRUE(xml::isAcceptableDocument(text.toRawUTF8(), text.getNumBytesAsUTF8()));

        const auto parsed = xml::parseOutsideDocument(text);
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(parsed->getStringAttribute("Name"), awkward);
        EXPECT_EQ(parsed->getChildByName("Notes")->getAllSubText(), awkward);
    }
}

TEST(OutsideXml, parsesOnlyTheOuterElementWhenAsked)
{
    const std::string text = "<Bank Name=\"b\"><Program/></Bank>";
    // The attributes of the outer element are kept while its children are left out of the result.
    const auto outer = xml::parseOutsideDocument(text.data(), text.size(), xml::Extent::outerElementOnly);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getStringAttribute("Name"), "b");
    EXPECT_EQ(outer->getNumChildElements(), 0);
}

TEST(OutsideXml, filesAreCheckedAsTheirBytes)
{
    const auto file = juce::File::createTempFile(".xml");

    // Written as raw bytes, so that the invalid 0xff reaches the file without any text conversion.
    ASSERT_TRUE(file.replaceWithData("<0>\xff", 4));
    EXPECT_EQ(xml::parseOutsideFile(file), nullptr);

    ASSERT_TRUE(file.replaceWithText("<Program Name=\"p\"/>"));
    const auto parsed = xml::parseOutsideFile(file);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getStringAttribute("Name"), "p");

    // Removes the temporary file and at the same time sets up the last case, a file that does not
    // exist.
    file.deleteFile();
    EXPECT_EQ(xml::parseOutsideFile(file), nullptr);
}

} // namespace
