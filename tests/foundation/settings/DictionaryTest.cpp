/*
 * Drives Dictionary through its public calls: text, XML and nested groups are stored under a key,
 * read back with a default, and carried to and from JUCE XML elements. A key holds one kind of
 * entry at a time, so storing a group or XML replaces what stood there. The helpers parse a
 * document and list child names, so the tests can check the written order as well as the values.
 */
#include "foundation/settings/Dictionary.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}

juce::StringArray childNames(const juce::XmlElement& e)
{
    juce::StringArray names;

    for (auto* child : e.getChildIterator())
        names.add(child->getStringAttribute("name"));

    return names;
}
} // namespace

TEST(DictionaryTest, EntriesAreWrittenInCaseSensitiveKeyOrder)
{
    Dictionary d;
    d.setText("b", "1");
    d.setText("a", "2");
    d.setText("B", "3");

    juce::XmlElement e("LAYOUT");
    d.writeToXml(e);
    // Capital B comes before small a by character code, whatever the order of the calls.
    EXPECT_EQ(childNames(e), juce::StringArray({"B", "a", "b"}));
}

TEST(DictionaryTest, NumbersAndBooleansAreStoredAsText)
{
    Dictionary d;
    d.setInt("n", 42);
    EXPECT_EQ(d.getInt("n", 7), 42);
    EXPECT_TRUE(d.getBool("n", false));
    EXPECT_EQ(d.getText("n", {}), "42");

    // Of these texts "false" alone reads as false; "0", "False" and the empty text are true. The
    // default passed is the opposite of the expected result, so falling back to it would fail.
    const std::pair<const char*, bool> bools[] = {{"0", true}, {"false", false}, {"False", true}, {"", true}};

    for (auto [text, expected] : bools)
    {
        d.setText("b", text);
        EXPECT_EQ(d.getBool("b", !expected), expected) << text;
    }

    d.setBool("flag", false);
    EXPECT_EQ(d.getText("flag", {}), "false");
    d.setText("word", "abc");
    // A text that exists never gives way to the default: "abc" reads as 0, not 9, and "12px" as
    // its leading 12.
    EXPECT_EQ(d.getInt("word", 9), 0);
    d.setText("lead", "12px");
    EXPECT_EQ(d.getInt("lead", 9), 12);
}

TEST(DictionaryTest, AnEntryOfAnotherKindReadsAsTheDefault)
{
    Dictionary d;
    d.createGroup("g");
    d.setXml("x", juce::XmlElement("X"));

    EXPECT_EQ(d.getText("g", "def"), "def");
    EXPECT_EQ(d.getInt("x", 5), 5);
    EXPECT_EQ(d.getXml("g"), nullptr);
    EXPECT_EQ(d.getXml("missing"), nullptr);
    EXPECT_TRUE(d.getXml("x")->hasTagName("X"));
}

TEST(DictionaryTest, GettingAGroupOverATextItemReplacesIt)
{
    Dictionary d;
    d.setText("k", "text");
    // Asking for a group is also a write: the text under the key is dropped and an empty group
    // takes its place.
    auto& group = d.getGroup("k");

    EXPECT_EQ(group.size(), 0);
    EXPECT_EQ(d.getText("k", "gone"), "gone");

    group.setText("inner", "1");
    EXPECT_EQ(d.getGroup("k").getText("inner", {}), "1");
}

TEST(DictionaryTest, StoringXmlOverAGroupDeletesTheGroup)
{
    Dictionary d;
    d.getGroup("k").setText("inner", "1");
    d.setXml("k", juce::XmlElement("STATE"));

    EXPECT_NE(d.getXml("k"), nullptr);
    // This call puts a fresh group over the XML, so the XML has to be checked before it.
    EXPECT_EQ(d.getGroup("k").getText("inner", "gone"), "gone");
}

TEST(DictionaryTest, WriteThenReadReproducesNestedGroups)
{
    Dictionary d;
    d.setText("a", "x");
    auto& g = d.getGroup("g");
    g.setInt("n", 3);
    g.getGroup("deeper").setBool("on", true);
    juce::XmlElement state("STATE");
    state.setAttribute("w", 10);
    g.setXml("xml", state);

    juce::XmlElement first("LAYOUT");
    d.writeToXml(first);

    Dictionary copy;
    ASSERT_TRUE(copy.readFromXml(first));
    juce::XmlElement second("LAYOUT");
    copy.writeToXml(second);

    // Comparing the two written documents covers the whole tree; false means the attribute order
    // must match too.
    EXPECT_TRUE(first.isEquivalentTo(&second, false));
    EXPECT_EQ(copy.getGroup("g").getXml("xml")->getIntAttribute("w"), 10);
    EXPECT_TRUE(copy.getGroup("g").getGroup("deeper").getBool("on", false));
}

TEST(DictionaryTest, AnItemWithoutANameStopsTheReadAndKeepsWhatCameBefore)
{
    Dictionary d;
    d.setText("old", "1");
    auto xml = parse("<LAYOUT><TEXT-ITEM name=\"a\">1</TEXT-ITEM><TEXT-ITEM>2</TEXT-ITEM></LAYOUT>");

    EXPECT_FALSE(d.readFromXml(*xml));
    EXPECT_EQ(d.getText("a", {}), "1");
    // The earlier content is cleared even though the read fails.
    EXPECT_EQ(d.getText("old", "cleared"), "cleared");
}

TEST(DictionaryTest, AGroupReadLastWinsOverATextItemOfTheSameName)
{
    Dictionary d;
    auto xml = parse("<LAYOUT><GROUP name=\"k\"><TEXT-ITEM name=\"i\">v</TEXT-ITEM></GROUP>"
                     "<TEXT-ITEM name=\"k\">t</TEXT-ITEM><text-item name=\"e\"/></LAYOUT>");

    // The group wins although the text item follows it in the document. The lower-case tag is
    // accepted, and its empty element gives an empty text rather than the default.
    ASSERT_TRUE(d.readFromXml(*xml));
    EXPECT_EQ(d.getText("k", "none"), "none");
    EXPECT_EQ(d.getGroup("k").getText("i", {}), "v");
    EXPECT_EQ(d.getText("e", "none"), "");
}

TEST(DictionaryTest, AnXmlItemWithoutAnElementIsSkipped)
{
    Dictionary d;
    auto xml = parse("<LAYOUT><XML-ITEM name=\"x\"/><TEXT-ITEM name=\"t\">1</TEXT-ITEM></LAYOUT>");

    EXPECT_TRUE(d.readFromXml(*xml));
    EXPECT_EQ(d.getXml("x"), nullptr);
    EXPECT_EQ(d.getText("t", {}), "1");
}

TEST(DictionaryTest, GroupsNestedBeyondTheLimitAreRefused)
{
    auto nest = [](int depth)
    {
        juce::String text;

        for (int i = 0; i < depth; ++i)
            text << "<GROUP name=\"g\">";

        for (int i = 0; i < depth; ++i)
            text << "</GROUP>";

        return juce::parseXML("<LAYOUT>" + text + "</LAYOUT>");
    };

    Dictionary d;
    EXPECT_TRUE(d.readFromXml(*nest(Dictionary::maxDepth)));
    // One level past maxDepth is enough to make the read fail.
    EXPECT_FALSE(d.readFromXml(*nest(Dictionary::maxDepth + 1)));
}
