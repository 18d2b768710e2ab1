/*
 * Checks how transform options are stored per function name, saved to and loaded from XML, and
 * read as bounded numbers or flags. Options go in as an XML element under a name, a null element
 * removes the name, and a change in what is stored reaches the listeners through an attached
 * notifier. The last test needs no settings object: it passes options straight to the reading
 * functions, which must cope with null, malformed and oversized input.
 */
#include "sequencers/transforms/TransformOptions.h"
#include "sequencers/transforms/TransformSettings.h"
#include "values/attributes/SyncNotifier.h"

#include "TransformTestItems.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace transform;
using transformtest::optionsWith;

namespace
{
// Settings wired to a counter. Tests compare the count right after each call, so the notifier has
// to deliver before set returns.
struct CountingSettings
{
    struct Count : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++count; }
        int count = 0;
    };

    CountingSettings()
    {
        // The listener is added before the move, because the local pointer is empty afterwards.
        auto notifier = std::make_unique<SyncNotifier>();
        notifier->addListener(&changes);
        settings.addNotifier(std::move(notifier));
    }

    TransformSettings settings;
    Count changes;
};

// Writes on a single line without the XML header, so the result can be compared as one exact
// string.
juce::String saved(const TransformSettings& settings)
{
    juce::XmlElement element("TransformSettings");
    settings.saveToXml(element);
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

TEST(TransformSettings, SavesOneSettingPerNameInCodePointOrder)
{
    TransformSettings settings;
    // The options element is destroyed at the end of this statement, so the settings must keep
    // their own copy for the later save.
    settings.set("add", optionsWith("Value", "1").get());
    settings.set("Shift", optionsWith("Amount", "2").get());
    settings.set("Add", optionsWith("Value", "3").get());
    settings.set("Left Shift", optionsWith("Amount", "3").get());

    // The order follows character codes rather than insertion: A, L and S come before lowercase a.
    // "Add" and "add" differ in case and so remain two settings.
    EXPECT_EQ(saved(settings), "<TransformSettings>"
                               "<Setting Name=\"Add\"><Options><Value>3</Value></Options></Setting>"
                               "<Setting Name=\"Left Shift\"><Options><Amount>3</Amount></Options></Setting>"
                               "<Setting Name=\"Shift\"><Options><Amount>2</Amount></Options></Setting>"
                               "<Setting Name=\"add\"><Options><Value>1</Value></Options></Setting>"
                               "</TransformSettings>");
}

TEST(TransformSettings, NotifiesOnlyWhenTheStoredOptionsChange)
{
    CountingSettings rig;
    juce::XmlElement first("Options");
    first.setAttribute("a", 1);
    first.setAttribute("b", 2);
    juce::XmlElement reordered("Options");
    reordered.setAttribute("b", 2);
    reordered.setAttribute("a", 1);

    // Only a real change counts: the first store gives 1, equal options and the removal of an
    // unknown name add nothing, and removing the stored entry gives 2.
    rig.settings.set("Set", &first);
    EXPECT_EQ(rig.changes.count, 1);
    rig.settings.set("Set", &reordered); // equal but for the order of attributes
    EXPECT_EQ(rig.changes.count, 1);
    rig.settings.set("Other", nullptr); // nothing to remove
    EXPECT_EQ(rig.changes.count, 1);
    rig.settings.set("Set", nullptr);
    EXPECT_EQ(rig.changes.count, 2);
    EXPECT_EQ(rig.settings.get("Set"), nullptr);
}

TEST(TransformSettings, LoadingReplacesEverythingAndSkipsSettingsItCannotUse)
{
    TransformSettings settings;
    settings.set("Old", optionsWith("Value", "1").get());

    juce::String hugeText;
    for (int i = 0; i < 300; ++i)
        hugeText << "9";
    // Of these entries only "Reverse" is kept, and its second occurrence wins, so Amount is 2. The
    // entry without a name, the one without options, the one with 300 digits and the element with
    // another tag are skipped without making the load fail.
    const auto document =
        juce::parseXML("<TransformSettings>"
                       "<Setting Name=\"Reverse\"><Options><Amount>1</Amount></Options></Setting>"
                       "<Setting Name=\"Reverse\"><Options><Amount>2</Amount></Options></Setting>"
                       "<Setting><Options/></Setting>"
                       "<Setting Name=\"Empty\"/>"
                       "<Setting Name=\"Huge\"><Options><Value>" +
                       hugeText +
                       "</Value></Options></Setting>"
                       "<Other Name=\"Set\"><Options/></Other>"
                       "</TransformSettings>");
    // An assertion that ends the test here, since the next line dereferences the document.
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(settings.loadFromXml(*document));

    EXPECT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.get("Old"), nullptr);
    ASSERT_NE(settings.get("Reverse"), nullptr);
    EXPECT_EQ(settings.get("Reverse")->getChildByName("Amount")->getAllSubText(), "2");
}

TEST(TransformOptions, OptionsFromADocumentAreBounded)
{
    struct AmountCase
    {
        const char* text;
        int expected;
    };
    // Amounts are held to -1024..1024. Text beyond the int range must end at the nearer limit
    // instead of wrapping, and text that is no number counts as 0.
    for (const auto& c : {AmountCase{"3", 3}, AmountCase{"-2147483648", -1024},
                          AmountCase{"99999999999999", 1024}, AmountCase{"1024", 1024}, AmountCase{"x", 0}})
        EXPECT_EQ(options::amount(optionsWith("Amount", c.text).get()), c.expected) << c.text;
    EXPECT_EQ(options::amount(nullptr), 0);

    struct ValueCase
    {
        const char* text;
        double expected;
    };
    // 1e400 is too large for a double, so like nan it yields 0, while finite values such as 1e12
    // are limited to the int range.
    for (const auto& c : {ValueCase{"0.5", 0.5}, ValueCase{"nan", 0.0}, ValueCase{"1e400", 0.0},
                          ValueCase{"-1e12", -2147483648.0}, ValueCase{"1e12", 2147483647.0}})
        EXPECT_EQ(options::value(optionsWith("Value", c.text).get()), c.expected) << c.text;
    EXPECT_EQ(options::value(nullptr), 0.0);

    // The second argument is the answer when there are no options; a stored "false" overrides it.
    EXPECT_TRUE(options::coherent(nullptr, true));
    EXPECT_FALSE(options::coherent(optionsWith("Coherent", "false").get(), true));
}
