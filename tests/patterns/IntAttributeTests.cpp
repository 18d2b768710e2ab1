/*
 * Checks how an integer attribute is read from XML: leading blanks are skipped, digits count up to
 * the first other character, and large values are pinned.
 */
#include "patterns/IntAttribute.h"

#include <gtest/gtest.h>

#include <climits>

TEST(IntAttribute, ReadsLikeTheXmlLibraryButPinsValuesBeyondTheIntRange)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
        {"99999999999999999999999", INT_MAX},
    };

    for (const auto& c : cases)
    {
        juce::XmlElement element("Row");
        element.setAttribute("Id", c.text);
        EXPECT_EQ(pattern::readIntAttribute(element, "Id", 5), c.expected) << '"' << c.text << '"';
    }

    // The default of 5 is for an absent attribute; one that is present but empty or not numeric
    // gives 0.
    EXPECT_EQ(pattern::readIntAttribute(juce::XmlElement("Row"), "Id", 5), 5);
}
