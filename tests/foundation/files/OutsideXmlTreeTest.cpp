/*
 * Holds the outside reader to a known result: a document that passes xml::isAcceptableDocument
 * must give the tree that JUCE's own parser gives for the same text. One shared helper checks
 * acceptance, runs both parsers and compares the trees. It is fed hand-picked shapes, text written
 * by JUCE itself and seeded random documents. The tests look at both the whole document and its
 * outer element alone. One further test checks a very long value against an expected string built
 * beside it.
 */
#include "foundation/files/OutsideXml.h"
#include "support/DeepDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tree JUCE's own parser gives, handed the text the outside reader sees
// (up to the first zero byte, without a byte order mark).
std::unique_ptr<juce::XmlElement> treeFromJuce(std::string text, xml::Extent extent)
{
    // With no zero byte, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));

    // The mark is looked for at the very start only, and its three bytes go before the text is
    // decoded.
    if (text.rfind("\xef\xbb\xbf", 0) == 0)
        text.erase(0, 3);

    // The length is passed along, so the decoding doesn't depend on a terminator.
    juce::XmlDocument document(juce::String::fromUTF8(text.data(), (int)text.size()));
    return document.getDocumentElement(extent == xml::Extent::outerElementOnly);
}

// Text for failure messages. A missing tree is printed as a word, so a case where one parser gave
// nothing can still be shown.
juce::String shown(const std::unique_ptr<juce::XmlElement>& tree)
{
    return tree == nullptr ? juce::String("(none)")
                           : tree->toString(juce::XmlElement::TextFormat().withoutHeader());
}

// The trees must match in nesting, text and attributes. The label and both trees are printed on a
// mismatch, since many cases run through this one helper.
void expectTheTreeJuceGives(const std::string& what, const std::string& text,
                            xml::Extent extent = xml::Extent::wholeDocument)
{
    // A fatal assertion leaves only this helper, so a loop in the calling test goes on with its
    // next case.
    ASSERT_TRUE(xml::isAcceptableDocument(text.data(), text.size())) << what;

    // The extent goes to both parsers, as an outer element can be compared only with another outer
    // element.
    const auto ours = xml::parseOutsideDocument(text.data(), text.size(), extent);
    const auto juces = treeFromJuce(text, extent);

    // Both parsers must succeed or both must fail. After this line one null check covers the two
    // trees.
    ASSERT_EQ(ours == nullptr, juces == nullptr)
        << what << "\nours: " << shown(ours) << "\nJUCE: " << shown(juces);

    if (ours != nullptr)
    {
        // The false argument means that attribute order counts: b="2" z="1" would not equal z="1"
        // b="2".
        EXPECT_TRUE(ours->isEquivalentTo(juces.get(), false))
            << what << "\nours: " << shown(ours) << "\nJUCE: " << shown(juces);
    }
}

struct TreeCase
{
    const char* what;
    // A std::string rather than a C string, because one case holds a zero byte in its middle: 8
    // bytes of "<a>x</a>", the zero and 4 bytes of "<b/>" make the 13 given there.
    std::string text;
};

TEST(OutsideXmlTree, equalsTheTreeOfJucesParserForEveryAcceptedShape)
{
    // Every text here must pass the acceptance check first, so a shape which that check refuses
    // can't be added to this table. The label is what tells cases apart in a failure.
    const TreeCase cases[] = {
        {"each entity in attributes", "<a v=\"&amp;&lt;&gt;&quot;&apos;\" w='&amp;amp;x&amp;'/>"},
        {"character references",
         "<a v=\"&#65;&#x42;&#xe9;&#233;&#x20AC;&#x1F600;&#00000065;\">&#x1f3b5;&#9;</a>"},
        {"attribute order and a repeated name", "<a z=\"1\" b=\"2\" z=\"3\" m=\"4\"/>"},
        {"raw tab, line breaks and '>' in a value", "<a v=\"one\ntwo\r\nthree\rfour\tfive>six\"/>"},
        {"empty values and the other quote", "<a e=\"\" q='\"' s=\"'\" both='&apos;\"'/>"},
        {"spaces around '='", "<a b = \"1\"\n\tc\t=\t'2' />"},
        {"nested elements apart by white space and comments",
         "<a>\n  <b x=\"1\">\n    <c/>\n  </b>\n  <!-- c -->\n  <d>t</d>\n</a>"},
        {"siblings holding text", "<a><b>1</b><c>two words</c><d/><e></e></a>"},
        {"white space around text", "<a>  hello \t world \n</a>"},
        {"line breaks in text", "<a>one\r\ntwo\rthree\r\r\nfour\r\n\r</a>"},
        {"a carriage return before markup", "<a>x\r&amp;y\r<!-- c -->\nz\r</a>"},
        {"carriage return and line feed by reference", "<a>x&#13;&#10;y&#13;</a>"},
        {"references that look like markup", "<a>&lt;b/&gt; &lt;!-- no --&gt; &amp;amp;</a>"},
        {"comments inside text", "<a><!-- c -->text<!-- d --> more <!-- e --></a>"},
        {"white space only", "<a> \n\t\r\n </a>"},
        {"white space and comments only", "<a> <!-- only --> \n</a>"},
        {"white space only, by reference", "<a> &#32;&#10;&#9;&#13; </a>"},
        {"a reference among white space", "<a> \n &amp; \n</a>"},
        {"no-break space", "<a>\xc2\xa0</a>"},
        {"no-break space by reference", "<a>&#xA0;</a>"},
        {"ideographic space", "<a>\xe3\x80\x80</a>"},
        {"next line", "<a>\xc2\x85</a>"},
        {"UTF-8 in names' values and text",
         "<a n=\"caf\xc3\xa9 \xf0\x9f\x8e\xb5\">\xe2\x82\xac\xf0\x9f\x8e\xb5</a>"},
        {"names of every allowed character", "<ns:a.b-c_d x:y.z-1_2=\"v\"><_e/></ns:a.b-c_d>"},
        {"a closing tag with space", "<a><b></b ></a >"},
        {"declaration, byte order mark and comments around the root",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<a x=\"1\"/>\n<!-- after "
         "-->\n"},
        {"declaration in single quotes without space before '?>'", "<?xml version='1.0'?><a/>"},
        {"\"?>\" inside the declaration's value", "<?xml version=\"1.0?>\"?><a/>"},
        {"a zero byte ends the text", std::string("<a>x</a>\0<b/>", 13)},
        {"nested to the limit", testsupport::nestedElements(xml::maxDepth)},
    };

    for (const auto& c : cases)
        expectTheTreeJuceGives(c.what, c.text);
}

TEST(OutsideXmlTree, equalsJucesOuterElementWithoutItsContent)
{
    // Only the root's name and attributes matter here. The children and text are present to show
    // that they are left out of both trees alike.
    const TreeCase cases[] = {
        {"root with children", "<Bank Name=\"b&amp;c\" n='&#x1F600;'><Program a=\"1\"/><Program/></Bank>"},
        {"root with text", "<Bank Name=\"b\">text &amp; more</Bank>"},
        {"empty root after a declaration", "<?xml version=\"1.0\"?>\n<Bank/>"},
        {"repeated attribute names", "<Bank x=\"1\" x=\"2\"><a/></Bank>"},
    };

    for (const auto& c : cases)
        expectTheTreeJuceGives(c.what, c.text, xml::Extent::outerElementOnly);
}

TEST(OutsideXmlTree, equalsJucesTreeForEverythingTheProgramWritesOfAnyCharacter)
{
    // One string with every code point from 1 to 0x30ff. Zero is left out because it would end the
    // string.
    juce::String awkward;
    for (juce::juce_wchar c = 1; c < 0x3100; ++c)
        if (c < 0xd800 || c > 0xdfff)
            awkward += juce::String::charToString(c);
    awkward += juce::String::fromUTF8("\xf0\x9f\x8e\xb5 <?\?> ]]> <!DOCTYPE> -- &#0; \r\n \r");

    juce::XmlElement element("Program");
    element.setAttribute("Name", awkward);
    // The same characters go into an attribute and a text, as the two are escaped and read by
    // different rules.
    element.createNewChildElement("Notes")->addTextElement(awkward);
    // White space with a no-break space at its end, for the rule that decides whether a text
    // counts as blank.
    element.createNewChildElement("Blank")->addTextElement(" \t\n\xc2\xa0");
    element.createNewChildElement("Empty");

    // The default format may put line breaks and indents between elements, while the single-line
    // one doesn't, so the white space around the children differs.
    for (const auto& format : {juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine()})
    {
        const auto text = element.toString(format);
        // The two parsers are compared with each other on the written text, not with the element
        // it was written from.
        expectTheTreeJuceGives("written as a document", text.toStdString());
    }
}

TEST(OutsideXmlTree, aValueDenseWithReferencesIsReadWhole)
{
    // 4 MB of references in one attribute and in one text: a parser that
    // measures the value at each reference takes minutes over this.
    const int count = 800000;
    // The expected value and its escaped form grow side by side, so no parser is needed to say
    // what is right.
    std::string value, escaped;
    // Upper bounds that avoid regrowth: a step adds at most 2 characters to the value and 7 to the
    // escaped text.
    value.reserve((size_t)count * 2);
    escaped.reserve((size_t)count * 10);

    for (int i = 0; i < count; ++i)
    {
        // Even steps give "<" from "&lt;", odd ones a quote and a slash from "&quot;/". The plain
        // slash makes the reader switch between references and ordinary characters. On average a
        // step adds 5.5 escaped bytes, 4.4 million in all.
        value += i % 2 == 0 ? "<" : "\"/";
        escaped += i % 2 == 0 ? "&lt;" : "&quot;/";
    }

    const auto text = "<Settings val=\"" + escaped + "\"><Text>" + escaped + "</Text></Settings>";
    const auto parsed = xml::parseOutsideDocument(text.data(), text.size());

    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getStringAttribute("val"), juce::String::fromUTF8(value.data(), (int)value.size()));
    // The attribute was checked against the expected value just above, so comparing the text with
    // it is enough.
    EXPECT_EQ(parsed->getChildByName("Text")->getAllSubText(), parsed->getStringAttribute("val"));
}

// Documents built at random from the pieces the check admits, some of them
// then damaged a little, so that the ones accepted mix every shape.
class RandomDocuments
{
public:
    // The seed fixes the random sequence, so a failing document can be produced again.
    explicit RandomDocuments(juce::int64 seed) : random(seed) {}

    // Builds a well-formed document, then makes up to two small random edits. The result may be
    // malformed, so the caller has to check it before use.
    std::string next()
    {
        std::string text = random.nextBool() ? "<?xml version=\"1.0\"?>" : "";
        text += pick(spaces);
        element(text, 0);
        text += pick(spaces);

        // Zero, one or two edits. The empty check matters because the next line needs a range
        // above zero to pick from.
        for (int damage = random.nextInt(3); --damage >= 0 && !text.empty();)
        {
            const auto at = (size_t)random.nextInt((int)text.size());
            const auto piece = pick(damages);
            // Half of the edits replace a byte and the others insert. Erasing the last byte leaves
            // the position equal to the size, where insert is still valid.
            if (random.nextBool())
                text.erase(at, 1);
            text.insert(at, piece);
        }

        return text;
    }

private:
    // The array length is deduced from the argument, so a list can grow without a count to update.
    template <size_t n>
    std::string pick(const char* const (&pieces)[n])
    {
        return pieces[random.nextInt((int)n)];
    }

    // Appends one element and calls itself for its children. Children are added only below depth
    // 4, so at most five levels are built.
    void element(std::string& text, int depth)
    {
        const auto tag = pick(tags);
        text += "<" + tag;

        // Up to three attributes, whose names come from the tag list and may therefore repeat.
        for (int i = random.nextInt(4); --i >= 0;)
        {
            const auto quote = random.nextBool() ? '"' : '\'';
            text += " " + pick(tags) + pick(equals) + quote;
            for (int j = random.nextInt(5); --j >= 0;)
            {
                const auto piece = pick(values);
                // A piece holding the value's own quote character would end the value early, so it
                // is dropped. The other kind of quote stays.
                if (piece.find(quote) == std::string::npos)
                    text += piece;
            }
            text += quote;
        }

        if (random.nextInt(4) == 0)
        {
            text += "/>";
            return;
        }

        text += ">";

        // An element gets either child elements with spaces and comments between them, or a run of
        // text pieces.
        if (depth < 4 && random.nextBool())
        {
            for (int i = random.nextInt(4); --i >= 0;)
            {
                text += pick(spaces);
                element(text, depth + 1);
            }
            text += pick(spaces);
        }
        else
        {
            for (int i = random.nextInt(6); --i >= 0;)
                text += pick(texts);
        }

        text += "</" + tag + ">";
    }

    juce::Random random;

    static constexpr const char* tags[] = {"a", "b", "ns:c", "d.e-f_1", "x"};
    static constexpr const char* equals[] = {"=", " = ", "\t=\n"};
    static constexpr const char* spaces[] = {"", " ", "\n  ", "\r\n\t", "<!-- c -->", " <!-- c --> \r"};
    static constexpr const char* values[] = {
        "v",        "&amp;",        "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x1F600;",
        "&#10;",    "&#13;",        "\r\n", "\r",   "\n",     "\t",     " ",     "\xc3\xa9",
        "\xc2\xa0", "\xe3\x80\x80", "'",    "\"",   ">",      "?>"};
    static constexpr const char* texts[] = {"t",
                                            "two words",
                                            " ",
                                            "\n",
                                            "\r",
                                            "\r\n",
                                            "\t",
                                            "&amp;",
                                            "&lt;b/&gt;",
                                            "&#32;",
                                            "&#xA0;",
                                            "&#13;",
                                            "\xc2\xa0",
                                            "\xe3\x80\x80",
                                            "\xc2\x85",
                                            "<!-- c -->",
                                            ">",
                                            "]]>",
                                            "\xf0\x9f\x8e\xb5"};
    // The empty piece turns a replacement into a plain deletion and an insertion into no change at
    // all.
    static constexpr const char* damages[] = {"<",  ">",   "&",    "\"", "'", "/", " ",
                                              "\r", "-->", "<!--", "?>", "a", ""};
};

TEST(OutsideXmlTree, equalsJucesTreeForRandomDocumentsItAccepts)
{
    RandomDocuments documents(20261218);
    int accepted = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto text = documents.next();

        // Refused documents are skipped, because the helper treats a refusal as a failure.
        if (!xml::isAcceptableDocument(text.data(), text.size()))
            continue;

        ++accepted;
        // The document serves as its own label, so a failure prints the text that caused it.
        expectTheTreeJuceGives(text, text);
        expectTheTreeJuceGives(text, text, xml::Extent::outerElementOnly);
    }

    // The damage leaves most documents acceptable: the comparison covers many.
    EXPECT_GT(accepted, 1000);
}
} // namespace
