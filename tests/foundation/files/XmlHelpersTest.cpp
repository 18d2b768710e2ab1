/*
 * Pins down how typed values are written to and read from XML children and an element's own text:
 * what falls back to the default, what saturates, how doubles are rounded and how carriage returns
 * survive a document. Several tests send the values through text and back, so they cover what a
 * loaded document gives, not just the tree in memory. The last test covers the step migration,
 * which turns a stored position into a step index and writes it again for another number of steps.
 */
#include <climits>
#include "foundation/files/XmlHelpers.h"
#include "foundation/parameters/StepMigration.h"

#include <gtest/gtest.h>

namespace
{

// An element read back from text, as a loaded document gives it.
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    // The result is null when the text can't be parsed.
    return juce::parseXML(juce::String(text));
}

// Values are written by type, turned into text and parsed again before they are read.
TEST(XmlHelpers, childTextsRoundTripEveryType)
{
    juce::XmlElement e("Settings");
    xml::addChildText(e, "Name", juce::String("Lead"));
    // A plain literal converts to bool more readily than to juce::String, so this shows that it is
    // written as text and not as "true".
    xml::addChildText(e, "Label", "pad");
    xml::addChildText(e, "Size", 16);
    // Needs more than 32 bits, so a write or read through int would lose it.
    xml::addChildText(e, "Big", std::int64_t(-5000000000));
    xml::addChildText(e, "Tempo", 0.1234567);
    xml::addChildText(e, "Enabled", true);

    auto reread = parse(e.toString().toRawUTF8());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(xml::getChildText(*reread, "Name", "x"), "Lead");
    EXPECT_EQ(xml::getChildText(*reread, "Label", "x"), "pad");
    EXPECT_EQ(xml::getChildInt(*reread, "Size", 0), 16);
    EXPECT_EQ(xml::getChildInt64(*reread, "Big", 0), -5000000000);
    // Only "0.123457" reaches the text, so the seventh digit of 0.1234567 is gone for good and the
    // number read next is the rounded one.
    EXPECT_EQ(xml::getChildText(*reread, "Tempo", ""), "0.123457");
    EXPECT_DOUBLE_EQ(xml::getChildDouble(*reread, "Tempo", 0.0), 0.123457);
    EXPECT_TRUE(xml::getChildBool(*reread, "Enabled", false));
    EXPECT_EQ(xml::getChildText(*reread, "Enabled", ""), "true");
}

// Values out of range stop at the nearest limit of the type asked for, in both directions.
TEST(XmlHelpers, integerTextsOfAnyLengthSaturateInsteadOfWrapping)
{
    struct Case
    {
        const char* text;
        int asInt;
        std::int64_t asInt64;
    };
    // The first two lie on either side of the 64-bit maximum. The third is 10 times 2^64 plus 10,
    // so wrapping arithmetic would read it as 10. The last is one below the 32-bit minimum and
    // still fits 64 bits, so only the int result saturates.
    const Case cases[] = {
        {"9223372036854775807", INT_MAX, INT64_MAX},
        {"9223372036854775808", INT_MAX, INT64_MAX},
        {"184467440737095516170", INT_MAX, INT64_MAX},
        {"-9223372036854775808", INT_MIN, INT64_MIN},
        {"-99999999999999999999999999", INT_MIN, INT64_MIN},
        {"-2147483649", INT_MIN, -2147483649LL},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        juce::XmlElement e("E");
        xml::addChildText(e, "N", juce::String(c.text));
        EXPECT_EQ(xml::getChildInt(e, "N", 0), c.asInt);
        EXPECT_EQ(xml::getChildInt64(e, "N", 0), c.asInt64);
    }
}

TEST(XmlHelpers, doublesAreWrittenWithSixSignificantDigits)
{

    juce::XmlElement e("E");
    // Each call appends another child with the same tag, so the four values are collected by
    // walking the children instead of by name.
    for (double value : {0.5, 120.0, 0.1234567, 1e-7})
        xml::addChildText(e, "D", value);

    juce::StringArray texts;
    for (auto* child : e.getChildIterator())
        texts.add(xml::getText(*child));

    // Trailing zeros and a needless decimal point are left out, and a small value switches to an
    // exponent.
    EXPECT_EQ(texts.joinIntoString(" "), "0.5 120 0.123457 1e-07");
}

// The default stands in for a value that isn't there. Text that is there but isn't a number is
// read as far as its digits go: "12px" gives 12 and "abc" gives 0, not 16.
TEST(XmlHelpers, integerChildrenFallBackOnlyWhenMissingOrEmpty)
{
    auto e = parse(
        "<E><Size>abc</Size><Width/><Height>12px</Height><Depth> -7</Depth><Huge>99999999999</Huge></E>");
    ASSERT_NE(e, nullptr);

    EXPECT_EQ(xml::getChildInt(*e, "Size", 16), 0);
    EXPECT_EQ(xml::getChildInt(*e, "Width", 16), 16);
    EXPECT_EQ(xml::getChildInt(*e, "Missing", 16), 16);
    EXPECT_EQ(xml::getChildInt(*e, "Height", 16), 12);
    EXPECT_EQ(xml::getChildInt(*e, "Depth", 16), -7);
    // The same child saturates as an int and is read whole as a 64-bit integer on the next line.
    EXPECT_EQ(xml::getChildInt(*e, "Huge", 16), 2147483647);
    EXPECT_EQ(xml::getChildInt64(*e, "Huge", 16), 99999999999);
    EXPECT_EQ(xml::getChildDouble(*e, "Size", 1.5), 0.0);
    EXPECT_EQ(xml::getChildDouble(*e, "Width", 1.5), 1.5);
}

// Only the exact texts "true", "1", "false" and "0" decide the result here. Other spellings, even
// with a capital or a leading space, give the fallback.
TEST(XmlHelpers, booleansAreReadExactly)
{
    struct Case
    {
        const char* text;
        bool fallback, expected;
    };

    // The first four use a fallback opposite to the expected result, so they can't pass by falling
    // back. "True" and "TRUE" have different fallbacks and each gets its own, which shows that
    // neither is recognised.
    for (auto c : {Case{"true", false, true}, Case{"1", false, true}, Case{"false", true, false},
                   Case{"0", true, false}, Case{"True", false, false}, Case{"TRUE", true, true},
                   Case{"yes", false, false}, Case{" 1", false, false}})
    {
        juce::XmlElement e("E");
        xml::addChildText(e, "B", juce::String(c.text));
        EXPECT_EQ(xml::getChildBool(e, "B", c.fallback), c.expected) << c.text;
    }

    auto e = parse("<E><B/></E>");
    // An empty child counts as no value, as it does for numbers.
    EXPECT_TRUE(xml::getChildBool(*e, "B", true));
    EXPECT_FALSE(xml::getChildBool(*e, "Missing", false));
}

// Text differs from numbers and booleans here: an empty string is a value of its own, so the
// default is used only when the child is absent.
TEST(XmlHelpers, anEmptyTextChildReadsAsEmptyAndAMissingOneAsTheDefault)
{
    auto e = parse("<E><Name/></E>");
    EXPECT_TRUE(xml::hasChild(*e, "Name"));
    EXPECT_FALSE(xml::hasChild(*e, "Other"));
    EXPECT_EQ(xml::getChildText(*e, "Name", "x"), "");
    EXPECT_EQ(xml::getChildText(*e, "Other", "x"), "x");
}

// Writing never replaces an earlier child. Code that wants to change a value can't do it by adding
// the tag again.
TEST(XmlHelpers, writingATagTwiceAppendsAndReadersSeeTheFirst)
{
    juce::XmlElement e("E");
    xml::addChildText(e, "Size", 1);
    xml::addChildText(e, "Size", 2);

    EXPECT_EQ(e.getNumChildElements(), 2);
    EXPECT_EQ(xml::getChildInt(e, "Size", 0), 1);
}

TEST(XmlHelpers, findChildWithAttributeMatchesTheValueExactly)
{
    auto e = parse("<E><Item id=\"a\"/><Other id=\"b\"/><Item id=\"B\"/><Item id=\"b\" n=\"1\"/><Item "
                   "id=\"b\" n=\"2\"/></E>");

    // The search passes over the first Item for its value, Other for its tag and "B" for its case.
    // Two Items then match, and the earlier one is returned.
    auto* found = xml::findChildWithAttribute(*e, "Item", "id", "b");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getStringAttribute("n"), "1");
    EXPECT_EQ(xml::findChildWithAttribute(*e, "Item", "id", "c"), nullptr);
    // No Item has a "name" attribute. An absent attribute must not match an empty value, though
    // reading it as a string would give one.
    EXPECT_EQ(xml::findChildWithAttribute(*e, "Item", "name", ""), nullptr);
}

TEST(XmlHelpers, anElementsOwnTextIsReadAndWrittenLikeAChilds)
{
    juce::XmlElement empty("E");
    EXPECT_EQ(xml::getText(empty), "");
    // The type of the default selects the type that is read, hence the explicit int64_t on the
    // next line.
    EXPECT_EQ(xml::getText(empty, 5), 5);
    EXPECT_EQ(xml::getText(empty, std::int64_t(6)), 6);
    EXPECT_EQ(xml::getText(empty, 2.5), 2.5);
    EXPECT_TRUE(xml::getText(empty, true));

    juce::XmlElement number("N");
    xml::setText(number, 0.25);
    EXPECT_EQ(xml::getText(number), "0.25");
    EXPECT_EQ(xml::getText(number, 1.0), 0.25);
    // Reading "0.25" as an integer stops at the point and gives 0. The 9 isn't used because the
    // text isn't empty.
    EXPECT_EQ(xml::getText(number, 9), 0);

    juce::XmlElement flag("F");
    xml::setText(flag, false);
    EXPECT_FALSE(xml::getText(flag, true));

    juce::XmlElement count("C");
    xml::setText(count, -42);
    EXPECT_EQ(xml::getText(count, std::int64_t(0)), -42);

    juce::XmlElement name("S");
    // A literal again, which must not be taken for a bool.
    xml::setText(name, "name");
    EXPECT_EQ(xml::getText(name), "name");
}

// The text must come back unchanged from every format, with single, doubled, leading and trailing
// carriage returns.
TEST(XmlHelpers, textsKeepTheirCarriageReturnsThroughADocument)
{
    const juce::XmlElement::TextFormat formats[] = {juce::XmlElement::TextFormat(),
                                                     juce::XmlElement::TextFormat().singleLine(),
                                                     juce::XmlElement::TextFormat().withoutHeader()};

    // The last holds the private-use character a carriage return is first replaced by.
    for (const char* utf8 : {"a\rb", "line\r\nnext\r\n", "\rx", "x\r\r\n\ny", "plain",
                             "\xee\x80\x80 and\r\xee\x80\x81"})
        for (const auto& format : formats)
        {
            const auto text = juce::String::fromUTF8(utf8);
            juce::XmlElement root("Root");
            // The same text is stored as an attribute and as a child's text, so one pass checks
            // both ways of escaping.
            root.setAttribute("attr", text);
            xml::setText(*root.createNewChildElement("Text"), text);

            const auto document = xml::toDocumentText(root, format);
            const auto again = juce::parseXML(document);

            ASSERT_NE(again, nullptr) << document;
            EXPECT_EQ(again->getStringAttribute("attr"), text);
            EXPECT_EQ(xml::getChildText(*again, "Text", "missing"), text) << document;
            // Compares the whole tree, so anything added while writing the carriage returns would
            // show up here as well.
            EXPECT_TRUE(again->isEquivalentTo(&root, false));
        }
}

TEST(XmlHelpers, aDocumentWithoutCarriageReturnsIsWrittenAsTheLibraryWritesIt)
{
    juce::XmlElement root("Root");
    // The attribute does hold a carriage return, and the output still equals the library's. Only
    // those in element text call for different writing.
    root.setAttribute("attr", "a\r\nb");
    xml::setText(*root.createNewChildElement("Text"), juce::String("one\ntwo"));
    root.createNewChildElement("Empty");

    for (const auto& format : {juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().withoutHeader()})
        EXPECT_EQ(xml::toDocumentText(root, format), root.toString(format));
}

// The index is the value times the old number of steps, rounded down and held to the last step. It
// is stored again as index / (new steps - 1).
TEST(StepMigration, aStoredStepKeepsItsIndexUnderTheNewNumberOfSteps)
{
    juce::XmlElement e("Control");
    e.setAttribute("value", 0.6); // step 2 of 4

    // 0.6 * 4 = 2.4 gives index 2, and 2 of 5 steps is stored as 2 / 4 = 0.5.
    EXPECT_TRUE(migrateStepAttribute(e, "value", 4, 5));
    EXPECT_DOUBLE_EQ(e.getDoubleAttribute("value"), 2.0 / 4.0);

    e.setAttribute("value", 1.0); // the top clamps to the last step
    // Index 3 is kept even though three steps end at index 2, so the result is 1.5. This form
    // writes to another attribute and leaves the source as it was.
    EXPECT_TRUE(migrateStepAttributeTo(e, "value", 4, 3, "migrated"));
    EXPECT_DOUBLE_EQ(e.getDoubleAttribute("migrated"), 3.0 / 2.0);
    EXPECT_DOUBLE_EQ(e.getDoubleAttribute("value"), 1.0);

    e.setAttribute("value", 0.3);
    // 0.3 * 4 = 1.2 gives index 1, which the function maps to 2 before it is stored as 2 / 4.
    EXPECT_TRUE(migrateStepAttributeMapped(e, "value", 4, 5, [](int i) { return 3 - i; }));
    EXPECT_DOUBLE_EQ(e.getDoubleAttribute("value"), 2.0 / 4.0);

    // A missing attribute is reported by false and isn't created.
    EXPECT_FALSE(migrateStepAttribute(e, "missing", 4, 5));
    EXPECT_FALSE(e.hasAttribute("missing"));

    // With one step the divisor would be zero, so the stored value must be a plain 0.
    EXPECT_TRUE(migrateStepAttribute(e, "value", 4, 1));
    EXPECT_EQ(e.getDoubleAttribute("value"), 0.0);
}

} // namespace
