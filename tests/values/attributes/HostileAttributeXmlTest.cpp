/*
 * Feeds extreme or malformed content to the array, bit grid, row and step grid attributes through
 * loadFromXml. Loading must not throw, and its result must match the table. Bad sizes are refused,
 * while oversized run lengths are accepted and cut off where the target ends. Each fragment gets a
 * new attribute, so its default size serves as the sign that a refused load changed nothing.
 */
#include "values/attributes/ArrayAttribute.h"
#include "values/grids/Bitgrid.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The name labels failures, but the array test also picks out one row by it, so renaming "two
// colons" there changes what is checked. The accepted field is the result expected from
// loadFromXml.
struct Fragment
{
    const char* name;
    const char* xml;
    bool accepted;
};

// Fragments have to be well-formed XML, since the tests are about their content and not about
// JUCE's parser.
std::unique_ptr<juce::XmlElement> parse(const char* xml)
{
    auto e = juce::parseXML(juce::String(xml));
    EXPECT_NE(e, nullptr) << xml;
    return e;
}

} // namespace

TEST(HostileAttributeXml, arrayFragmentsWithBadSizesAreRefusedAndLeaveTheValuesAsTheyWere)
{
    // The largest size is 1048576; one more is refused. A run of 2147483647 in an array of four
    // fills the four and leaves no room for what follows. Two such runs in a row would overflow an
    // int if their lengths were simply added up.
    for (auto& f : std::vector<Fragment>{
             {"negative size", "<b><Size>-1</Size><Data>1</Data></b>", false},
             {"very negative size", "<b><Size>-2147483648</Size><Data>1</Data></b>", false},
             {"size beyond the limit", "<b><Size>1048577</Size><Data>1</Data></b>", false},
             {"size beyond int", "<b><Size>99999999999999999999</Size><Data>1</Data></b>", false},
             {"two colons", "<b><Size>4</Size><Data>1:2:3</Data></b>", false},
             {"huge run length", "<b><Size>4</Size><Data>2147483647:1,5</Data></b>", true},
             {"huge run lengths in a row", "<b><Size>4</Size><Data>2147483647:1,2147483647:2,3</Data></b>",
              true},
             {"negative run length", "<b><Size>4</Size><Data>-2147483648:1,5</Data></b>", true},
             {"size at the limit", "<b><Size>1048576</Size><Data>1048576:1</Data></b>", true},
         })
    {
        attr::ArrayAttribute a;
        bool result = true;
        EXPECT_NO_THROW(result = a.loadFromXml(*parse(f.xml))) << f.name;
        EXPECT_EQ(result, f.accepted) << f.name;

        // In the "two colons" row the size 4 is valid and only the data is bad, so the array is
        // not held to its default size of 16 there.
        if (!f.accepted && juce::String(f.name) != "two colons")
        {
            EXPECT_EQ(a.getSize(), 16) << f.name;
        }
    }
}

TEST(HostileAttributeXml, bitGridFragmentsWithBadDimensionsOrDataAreRefusedAndLeaveTheGridAsItWas)
{
    // Both dimensions are required, and their product is limited too: 4096 by 4096 is 16777216
    // cells. The declared byte count must be checked before it is narrowed, because 4294967298 is
    // 2 more than a full 32-bit range and would be cut to 2, exactly what the nine cells of a 3 by
    // 3 grid need.
    for (auto& f : std::vector<Fragment>{
             {"missing rows", "<g><NumColumns>3</NumColumns><Data>2.QD.</Data></g>", false},
             {"missing columns", "<g><NumRows>3</NumRows><Data>2.QD.</Data></g>", false},
             {"negative rows", "<g><NumRows>-5</NumRows><NumColumns>3</NumColumns><Data>2.QD.</Data></g>",
              false},
             {"negative columns", "<g><NumRows>3</NumRows><NumColumns>-2</NumColumns><Data>2.QD.</Data></g>",
              false},
             {"rows beyond int",
              "<g><NumRows>99999999999999999999</NumRows><NumColumns>1</NumColumns><Data>0.</Data></g>",
              false},
             {"huge rows", "<g><NumRows>2147483647</NumRows><NumColumns>1</NumColumns><Data>0.</Data></g>",
              false},
             {"too many cells", "<g><NumRows>4096</NumRows><NumColumns>4096</NumColumns><Data>0.</Data></g>",
              false},
             {"empty data", "<g><NumRows>3</NumRows><NumColumns>3</NumColumns><Data></Data></g>", false},
             {"data without a dot", "<g><NumRows>3</NumRows><NumColumns>3</NumColumns><Data>QD</Data></g>",
              false},
             {"huge declared bytes",
              "<g><NumRows>3</NumRows><NumColumns>3</NumColumns><Data>99999999999999.QD.</Data></g>", false},
             {"declared bytes past int",
              "<g><NumRows>3</NumRows><NumColumns>3</NumColumns><Data>4294967298.QD.</Data></g>", false},
             {"negative declared bytes",
              "<g><NumRows>3</NumRows><NumColumns>3</NumColumns><Data>-5.QD.</Data></g>", false},
             {"the diagonal", "<g><NumRows>3</NumRows><NumColumns>3</NumColumns><Data>2.QD.</Data></g>",
              true},
         })
    {
        attr::Bitgrid g;
        bool result = true;
        EXPECT_NO_THROW(result = g.loadFromXml(*parse(f.xml))) << f.name;
        EXPECT_EQ(result, f.accepted) << f.name;

        // 8 by 8 is the size of a new grid, so seeing it means that the fragment's dimensions were
        // not taken over.
        if (!f.accepted)
        {
            EXPECT_EQ(g.getNumRows(), 8) << f.name;
            EXPECT_EQ(g.getNumColumns(), 8) << f.name;
        }
    }
}

TEST(HostileAttributeXml, rowAndGridTextsWithHugeRunLengthsStopAtTheLastStep)
{
    for (auto& f : std::vector<Fragment>{
             {"huge run", "<r>2147483647:5,2147483647:6</r>", true},
             {"saturated run", "<r>999999999999999999999:5</r>", true},
             {"negative run", "<r>-2147483648:5,4</r>", true},
             {"two colons", "<r>1:2:3</r>", false},
         })
    {
        FixedRange range(0, 127, 1);
        RowAttr row(2, range, 1);
        bool result = false;
        EXPECT_NO_THROW(result = row.loadFromXml(*parse(f.xml))) << f.name;
        EXPECT_EQ(result, f.accepted) << f.name;
    }

    GridAttr grid(nullptr, 2);
    // The first run sets row 0 up to step 1023 and stops. The run of -9 writes nothing, so the
    // single 1 after it lands in cell 0 of row 1 and cell 1 stays clear.
    EXPECT_TRUE(grid.loadFromXml(*parse("<g><Subrow>2147483647:1</Subrow><Subrow>-9:1,1</Subrow></g>")));
    EXPECT_TRUE(grid.getCell(0, 1023));
    EXPECT_TRUE(grid.getCell(1, 0));
    EXPECT_FALSE(grid.getCell(1, 1));
}
