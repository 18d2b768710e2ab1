/*
 * Checks the attributes an operator carries (boxes, colours, pin lists, short texts, optional pin
 * categories, MIDI devices) and the undoable actions that edit them. The attribute tests work on
 * bare objects: they set a value, save it to XML, load it back and compare. The action tests add
 * an attribute to a fake operator under a name, and the action finds it again through an accessor
 * made from the operator's id and that name. The test keeps a direct reference to the attribute
 * and reads it after perform() and undo().
 */
#include "support/FakePatch.h"

#include "values/attributes/CallbackNotifier.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/actions/OperatorAttributeActions.h"
#include "values/pins/PinList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// One line without the XML header, so a test can compare the element with a plain literal, child
// order included.
juce::String toText(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// A text that does not parse is reported together with the text itself.
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    auto element = juce::parseXML(juce::String(text));
    EXPECT_NE(element, nullptr) << text;
    return element;
}

struct Counter : CallbackNotifier::Listener
{
    int calls = 0;
    void attributeChanged(Attribute&) override { ++calls; }
};

// The patch comes first because the operator is created in it and the factory looks it up there.
// The factory's id has to be the operator's, 7 in both places.
struct OperatorFixture : ::testing::Test
{
    FakePatch patch;
    FakeOperator& op = patch.create(7);
    OperatorAttributeAccessorFactory factory{patch, 7};

    // The name has to be the one the test gave to op.add, and A the type it added.
    template <typename A>
    std::shared_ptr<const Accessor<A>> accessor(const juce::String& name)
    {
        return factory.create<A>(name);
    }
};

// Keeps pins in the order they were added and does not reject a repeated key, so a pin added twice
// shows up in the size of the list.
struct RecordingPins : PinList
{
    struct Entry
    {
        int key;
        juce::String name;
        int type;
        bool trigger;
    };
    std::vector<Entry> pins;
    int announcements = 0;

    bool contains(int key) const override
    {
        for (auto& p : pins)
            if (p.key == key)
                return true;
        return false;
    }
    void removePin(int key) override
    {
        for (auto it = pins.begin(); it != pins.end(); ++it)
            if (it->key == key)
            {
                // Erasing invalidates the iterator, so the loop is left at once. A key that is not
                // in the list changes nothing.
                pins.erase(it);
                return;
            }
    }
    void addPin(int key, const juce::String& name, int type, bool trigger) override
    {
        pins.push_back({key, name, type, trigger});
    }
    void announceChange() override { ++announcements; }
};

} // namespace

TEST(AreaAttributeTest, RoundTripsItsFourChildrenAndMissingChildrenReadZero)
{
    AreaAttribute area({10, -20, 300, 40});
    juce::XmlElement element("GraphBounds");
    area.saveToXml(element);
    EXPECT_EQ(toText(element),
              "<GraphBounds><X>10</X><Y>-20</Y><Width>300</Width><Height>40</Height></GraphBounds>");

    AreaAttribute loaded;
    EXPECT_TRUE(loaded.loadFromXml(element));
    EXPECT_EQ(loaded.getBounds(), juce::Rectangle<int>(10, -20, 300, 40));

    // The box held 10, -20, 300, 40 before. Loading only a width gives 0, 0, 5, 0: absent children
    // are reset and do not keep their old values.
    EXPECT_TRUE(loaded.loadFromXml(*parse("<B><Width>5</Width></B>")));
    EXPECT_EQ(loaded.getBounds(), juce::Rectangle<int>(0, 0, 5, 0));
}

TEST(AreaAttributeTest, SettingTheSameRectangleNotifiesNobody)
{
    AreaAttribute area({1, 2, 3, 4});
    Counter counter;
    area.addNotifier(std::make_unique<CallbackNotifier>(&counter));
    // Equal to the current box, so it is not counted; the next call differs only in height and
    // gives the one notification.
    area.setBounds({1, 2, 3, 4});
    area.setBounds({1, 2, 3, 5});
    EXPECT_EQ(counter.calls, 1);
}

TEST(ColourPropertyTest, RoundTripsAndAMissingAlphaGivesATransparentColour)
{
    ColourProperty colour(juce::Colour(0x80112233));
    juce::XmlElement element("Colour");
    colour.saveToXml(element);
    // The colour is written as decimal channels: 0x80112233 is alpha 0x80 = 128, red 0x11 = 17,
    // green 0x22 = 34 and blue 0x33 = 51.
    EXPECT_EQ(toText(element), "<Colour><R>17</R><G>34</G><B>51</B><A>128</A></Colour>");

    ColourProperty loaded;
    loaded.loadFromXml(element);
    EXPECT_EQ(loaded.getColour(), juce::Colour(0x80112233));

    // Without an A child the alpha becomes 0 and not opaque, while the other channels are still
    // taken.
    loaded.loadFromXml(*parse("<C><R>255</R><G>0</G><B>0</B></C>"));
    EXPECT_EQ(loaded.getColour().getAlpha(), 0);
    EXPECT_EQ(loaded.getColour().getRed(), 255);
}

TEST(ColourPropertyTest, ChannelsOutOfRangeAreCutToTheirLowEightBits)
{
    ColourProperty loaded;
    // Channels wrap and are not clamped: 256 is 0x100 and leaves 0, -1 leaves 255 and 511 is 0x1FF
    // and leaves 255. 99999999999 is one less than a multiple of 256, so it leaves 255 as well.
    loaded.loadFromXml(*parse("<C><R>256</R><G>-1</G><B>99999999999</B><A>511</A></C>"));
    EXPECT_EQ(loaded.getColour().getRed(), 0);
    EXPECT_EQ(loaded.getColour().getGreen(), 255);
    EXPECT_EQ(loaded.getColour().getBlue(), 255);
    EXPECT_EQ(loaded.getColour().getAlpha(), 255);
}

TEST(PinsConfigTest, SavesActiveOnlyForDataPinsAndAnInactiveMemoryPinReloads)
{
    // The arguments are the least and greatest number of pins, then the pins as type, active flag
    // and name.
    PinsConfig pins(0, 32, {{0, true, "in"}, {2, false, "mem"}});
    juce::XmlElement element("Inlets");
    pins.saveToXml(element);
    EXPECT_EQ(toText(element), "<Inlets><Pin><Name>in</Name><Type>0</Type><Active>true</Active></Pin>"
                               "<Pin><Name>mem</Name><Type>2</Type></Pin></Inlets>");

    PinsConfig loaded(0, 32);
    // Three cases in one list: a type 2 pin whose Active is ignored, a pin with "1" for true and
    // no name, and an empty pin that becomes type 0, inactive and unnamed.
    EXPECT_TRUE(loaded.loadFromXml(*parse("<I><Pin><Name>x</Name><Type>2</Type><Active>true</Active></Pin>"
                                          "<Pin><Type>0</Type><Active>1</Active></Pin><Pin/></I>")));
    ASSERT_EQ(loaded.getNumPins(), 3);
    EXPECT_EQ(loaded.getPinType(0), 2);
    EXPECT_FALSE(loaded.isPinActive(0));
    EXPECT_TRUE(loaded.isPinActive(1));
    EXPECT_EQ(loaded.getPinName(1), "");
    EXPECT_EQ(loaded.getPinType(2), 0);
    EXPECT_FALSE(loaded.isPinActive(2));

    juce::XmlElement resaved("I");
    loaded.saveToXml(resaved);
    // The Active flag read with the type 2 pin does not come back when the list is saved again.
    EXPECT_EQ(resaved.getChildElement(0)->getChildByName("Active"), nullptr);
}

TEST(PinsConfigTest, AnEmptyListWritesNothing)
{
    PinsConfig pins(0, 32);
    juce::XmlElement element("Outlets");
    pins.saveToXml(element);
    EXPECT_EQ(element.getNumChildElements(), 0);
}

TEST(PinsConfigTest, SignatureListsTypeActiveFlagAndName)
{
    PinsConfig pins(0, 32, {{0, true, "a"}, {1, false, "midi"}});
    // After "pins" comes type, slash, active flag as 1 or 0, name, slash. The first pin gives
    // 0/1a/ and the second 1/0midi/.
    EXPECT_EQ(pins.toSignature(), "pins0/1a/1/0midi/");
}

TEST(PinsConfigTest, HostileDocumentsAreRefusedOrBoundedAndARefusalKeepsTheList)
{
    struct Case
    {
        const char* name;
        juce::String xml;
        bool accepted;
        int count;
    };

    juce::String manyPins;
    for (int i = 0; i < 10000; ++i)
        manyPins << "<Pin><Type>0</Type></Pin>";

    // A refused document leaves the two starting pins, hence the count 2. Accepted ones are
    // brought into the range 1 to 4: ten thousand pins end as 4 and none as 1.
    const Case cases[] = {
        {"unknown type", "<I><Pin><Type>3</Type></Pin></I>", false, 2},
        {"negative type", "<I><Pin><Type>-1</Type></Pin></I>", false, 2},
        {"huge type", "<I><Pin><Type>99999999999</Type></Pin></I>", false, 2},
        {"type that is no number", "<I><Pin><Type>midi</Type></Pin></I>", false, 2},
        {"bad type after good pins", "<I><Pin/><Pin/><Pin><Type>7</Type></Pin></I>", false, 2},
        {"ten thousand pins", "<I>" + manyPins + "</I>", true, 4},
        {"fewer than the minimum", "<I/>", true, 1},
    };

    for (auto& c : cases)
    {
        // A fresh list for each case, so the result of one document cannot carry over to the next.
        PinsConfig pins(1, 4, {{0, false, "a"}, {1, false, "b"}});
        pins.setDefaultNameFunction([](int i) { return "track " + juce::String(i); });
        auto element = juce::parseXML(c.xml);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(pins.loadFromXml(*element), c.accepted) << c.name;
        EXPECT_EQ(pins.getNumPins(), c.count) << c.name;
        if (!c.accepted)
        {
            // The name shows that the old pins themselves survived, not just their number. This
            // matters for the bad type after two good pins: nothing of such a document may be
            // taken over before all of it is accepted.
            EXPECT_EQ(pins.getPinName(1), "b") << c.name;
        }
    }
}

TEST_F(OperatorFixture, ReducingPinsAndUndoingRestoresTheRemovedPins)
{
    auto& pins = op.add<PinsConfig>(
        "tracks", 1, 64,
        std::vector<PinsConfig::Pin>{
            {0, true, "p0"}, {1, false, "p1"}, {0, false, "p2"}, {2, false, "p3"}, {0, true, "p4"}});
    // Cutting five pins to three drops p3 and p4. Setting the count back to five would only add
    // default pins, so the action has to keep the removed ones with name, type and active flag.
    auto action = makeSetNumPinsAction(3, accessor<PinsConfig>("tracks"));
    action->perform();
    EXPECT_EQ(pins.getNumPins(), 3);
    action->undo();
    ASSERT_EQ(pins.getNumPins(), 5);
    EXPECT_EQ(pins.getPinName(3), "p3");
    EXPECT_EQ(pins.getPinType(3), 2);
    EXPECT_EQ(pins.getPinName(4), "p4");
    EXPECT_TRUE(pins.isPinActive(4));
}

TEST_F(OperatorFixture, GrowingPinsNamesNewPinsByIndex)
{
    auto& pins = op.add<PinsConfig>(
        "tracks", 1, 64, std::vector<PinsConfig::Pin>{{0, false, "a"}, {0, false, "b"}, {0, false, "c"}});
    pins.setDefaultNameFunction([](int index) { return "track " + juce::String(index); });
    makeSetNumPinsAction(5, accessor<PinsConfig>("tracks"))->perform();
    // The name function gets the zero-based index, so the fourth pin is "track 3". New pins start
    // as type 0 and inactive.
    EXPECT_EQ(pins.getPinName(3), "track 3");
    EXPECT_EQ(pins.getPinName(4), "track 4");
    EXPECT_EQ(pins.getPinType(4), 0);
    EXPECT_FALSE(pins.isPinActive(4));
}

TEST_F(OperatorFixture, PinCountsAskedOfAnActionAreClampedToTheRange)
{
    auto& pins = op.add<PinsConfig>("inlets", 0, 32);
    // The range 0 to 32 given to the list wins over the number asked for: 1000000 becomes 32, and
    // -5 below becomes 0.
    makeSetNumPinsAction(1000000, accessor<PinsConfig>("inlets"))->perform();
    EXPECT_EQ(pins.getNumPins(), 32);
    makeSetNumPinsAction(-5, accessor<PinsConfig>("inlets"))->perform();
    EXPECT_EQ(pins.getNumPins(), 0);
}

TEST_F(OperatorFixture, PinNameAndTypeActionsUndoToTheValuesReadWhenMade)
{
    auto& pins = op.add<PinsConfig>("inlets", 0, 32, std::vector<PinsConfig::Pin>{{0, true, "in"}});
    // Both actions are made before either runs, so the values they go back to are those of the
    // untouched pin: "in", type 0, active.
    auto rename = makeSetPinNameAction(0, "gate", accessor<PinsConfig>("inlets"));
    auto retype = makeSetPinTypeAction(0, 1, false, accessor<PinsConfig>("inlets"));
    rename->perform();
    retype->perform();
    EXPECT_EQ(pins.toSignature(), "pins1/0gate/");
    // Undone in reverse order, as an undo stack does. Retyping also brings back the active flag,
    // which the action had set to false.
    retype->undo();
    rename->undo();
    EXPECT_EQ(pins.toSignature(), "pins0/1in/");
}

TEST_F(OperatorFixture, PinActionsForAnIndexNoLongerThereChangeNothing)
{
    auto& pins = op.add<PinsConfig>("inlets", 0, 32, std::vector<PinsConfig::Pin>{{0, true, "in"}});
    auto rename = makeSetPinNameAction(0, "gate", accessor<PinsConfig>("inlets"));
    // The pin existed when the action was made and is gone when it runs. perform() then returns
    // false instead of writing past the end of the list; index 3 below was never there at all.
    pins.resize(0);
    EXPECT_FALSE(rename->perform());
    EXPECT_FALSE(makeSetPinTypeAction(3, 1, false, accessor<PinsConfig>("inlets"))->perform());
}

// Melding joins successive moves of one box into a single undo step, so a drag can be undone at
// once.
TEST_F(OperatorFixture, AreaActionsMeldWhenTheyResolveToTheSameBox)
{
    auto& area = op.add<AreaAttribute>("graphBounds", juce::Rectangle<int>(0, 0, 10, 10));
    op.add<AreaAttribute>("panelBounds");
    auto first = makeSetAreaAction(accessor<AreaAttribute>("graphBounds"), {0, 0, 10, 10}, {5, 5, 10, 10});
    // Made with its own accessor object, so being meldable depends on the box the accessor finds
    // and not on sharing an accessor.
    auto second = makeSetAreaAction(accessor<AreaAttribute>("graphBounds"), {5, 5, 10, 10}, {9, 9, 10, 10});
    auto other = makeSetAreaAction(accessor<AreaAttribute>("panelBounds"), {}, {1, 1, 1, 1});
    first->perform();
    second->perform();
    EXPECT_FALSE(first->canMeldWith(other.get()));
    ASSERT_TRUE(first->canMeldWith(second.get()));
    // The joined action keeps the old box of the first and the new box of the second: undo goes to
    // 0, 0 and not to 5, 5, and perform goes straight to 9, 9.
    first->meldWith(second.get());
    first->undo();
    EXPECT_EQ(area.getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    first->perform();
    EXPECT_EQ(area.getBounds(), juce::Rectangle<int>(9, 9, 10, 10));
}

TEST_F(OperatorFixture, ColourActionSetsAndUndoes)
{
    auto& colour = op.add<ColourProperty>("borderColour", juce::Colours::red);
    // The old colour comes first, then the new one; undo returns to the first.
    auto action = makeSetColourAction(juce::Colours::red, juce::Colours::blue,
                                      accessor<ColourProperty>("borderColour"));
    action->perform();
    EXPECT_EQ(colour.getColour(), juce::Colours::blue);
    action->undo();
    EXPECT_EQ(colour.getColour(), juce::Colours::red);
}

// A size of 32 bytes leaves 31 for text and one for the terminating zero.
TEST(RtStringAttrTest, TruncationTable)
{
    // "é" is two bytes and "𝄞" four: a cut that would split them leaves them out whole.
    struct Case
    {
        const char* name;
        std::string text;
        std::string stored;
    };
    const std::string thirtyOne(31, 'a');
    // Worked through at 31 bytes: 30 letters and a two-byte character need 32, so the character
    // goes and 30 remain. 29 letters and the same character fill 31 exactly, so it stays and only
    // the "b" is lost.
    const Case cases[] = {
        {"short", "hello", "hello"},
        {"forty ASCII bytes", std::string(40, 'x'), std::string(31, 'x')},
        {"exactly thirty-one", thirtyOne, thirtyOne},
        {"two-byte character across the cut", std::string(30, 'a') + "\xc3\xa9", std::string(30, 'a')},
        {"four-byte character across the cut", std::string(29, 'a') + "\xf0\x9d\x84\x9e",
         std::string(29, 'a')},
        {"two-byte character ending at the cut", std::string(29, 'a') + "\xc3\xa9" + "b",
         std::string(29, 'a') + "\xc3\xa9"},
        {"empty", "", ""},
    };

    for (auto& c : cases)
    {
        RtStringAttr attribute(32);
        attribute.setText(c.text.c_str());
        // Larger than the longest stored text, so a cut seen here was made by setText and not by
        // copyText.
        char out[64];
        EXPECT_EQ(attribute.copyText(out, sizeof(out)), static_cast<int>(c.stored.size())) << c.name;
        EXPECT_EQ(std::string(out), c.stored) << c.name;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(out, 64)) << c.name;
    }
}

TEST(RtStringAttrTest, CopyingIntoASmallBufferCutsAtWholeCharactersAndReportsTheStoredLength)
{
    RtStringAttr attribute(32);
    attribute.setText("ab\xc3\xa9z");
    char out[4];
    // The stored text has five bytes: a, b, two for the accented letter, and z. Four bytes of
    // buffer hold three and the zero, which would split that letter, so only "ab" is copied. The
    // return value is the stored length, and a caller can tell from it that the copy was cut.
    EXPECT_EQ(attribute.copyText(out, sizeof(out)), 5);
    EXPECT_STREQ(out, "ab");
    // A size of zero still reports the length, so it can be asked for before a buffer exists.
    EXPECT_EQ(attribute.copyText(out, 0), 5);
}

TEST(RtStringAttrTest, SettingTheSameTextStillNotifiesAndTheTextRoundTrips)
{
    RtStringAttr attribute(32);
    Counter counter;
    attribute.addNotifier(std::make_unique<CallbackNotifier>(&counter));
    attribute.setText("same");
    attribute.setText("same");
    // Unlike the area attribute, this one does not compare with the old text: two equal calls
    // count as two.
    EXPECT_EQ(counter.calls, 2);

    juce::XmlElement element("Label");
    attribute.saveToXml(element);
    RtStringAttr loaded(32);
    loaded.loadFromXml(element);
    EXPECT_EQ(loaded.getText(), "same");

    // Loading applies the same cut as setText: 30 letters and a two-byte character come to 32
    // bytes, one too many.
    loaded.loadFromXml(*parse(("<L>" + std::string(30, 'a') + "\xc3\xa9</L>").c_str()));
    EXPECT_EQ(loaded.getText(), juce::String(std::string(30, 'a')));
}

TEST_F(OperatorFixture, RtStringActionKeepsBothTextsCutToThirtyOneBytes)
{
    auto& label = op.add<RtStringAttr>("label", 32);
    // Set before the action is made, so there is an earlier text for undo to bring back.
    label.setText("before");
    auto action = makeSetRtStringAction(accessor<RtStringAttr>("label"), std::string(40, 'y').c_str());
    action->perform();
    EXPECT_EQ(label.getText(), juce::String(std::string(31, 'y')));
    action->undo();
    EXPECT_EQ(label.getText(), "before");
}

TEST_F(OperatorFixture, VisibilityUndoRestoresThePreviousFlagEvenWhenItWasAlreadySet)
{
    auto& categories = op.add<OptionalPinCategories>("optionalPins");
    categories.addCategory("Steps", false).addPin(200, true, "steps", 0, 0);

    // Runs the four combinations of old and new flag. The telling ones are where both are equal:
    // with true set over true, an undo that just inverted the new flag would leave false.
    for (bool before : {false, true})
        for (bool set : {false, true})
        {
            categories.setCategoryEnabled("Steps", before);
            auto action =
                makeSetVisibilityAction(accessor<OptionalPinCategories>("optionalPins"), "Steps", set);
            action->perform();
            EXPECT_EQ(categories.findCategory("Steps")->isEnabled(), set);
            action->undo();
            EXPECT_EQ(categories.findCategory("Steps")->isEnabled(), before) << before << " then " << set;
        }

    // An unknown category is no failure: both calls return true, where the pin actions return
    // false for a missing index.
    auto absent = makeSetVisibilityAction(accessor<OptionalPinCategories>("optionalPins"), "Nothing", true);
    EXPECT_TRUE(absent->perform());
    EXPECT_TRUE(absent->undo());
}

TEST(OptionalPinCategoriesTest, DeclaringTwiceKeepsTheFirstAndLoadingEnablesOnlyKnownNames)
{
    OptionalPinCategories categories;
    categories.addCategory("Enabled", false).addPin(0, true, "enabled", 0, 0);
    categories.addCategory("Conduct", true).addPin(1, true, "conduct", 0, 0);
    // A second declaration returns the category that is already there, with its flag and its one
    // pin; the false passed here is ignored.
    EXPECT_TRUE(categories.addCategory("Conduct", false).isEnabled());
    EXPECT_EQ(categories.findCategory("Conduct")->getPins().size(), 1u);
    EXPECT_EQ(categories.findCategory("Missing"), nullptr);

    juce::XmlElement saved("OptionalPins");
    categories.saveToXml(saved);
    // Only the names of enabled categories are written, so a disabled one is known by its absence.
    EXPECT_EQ(toText(saved),
              "<OptionalPins><Categories><Category>Conduct</Category></Categories></OptionalPins>");

    // Loading replaces the flags: "Conduct" was on and goes off because it is not listed. The
    // undeclared name is passed over.
    categories.loadFromXml(*parse("<O><Categories><Category>Never declared</Category></Categories></O>"));
    EXPECT_FALSE(categories.findCategory("Conduct")->isEnabled());
    EXPECT_FALSE(categories.findCategory("Enabled")->isEnabled());

    categories.loadFromXml(*parse("<O><Categories><Category>Enabled</Category></Categories></O>"));
    EXPECT_TRUE(categories.findCategory("Enabled")->isEnabled());

    // A document without a Categories child counts as an empty list and switches everything off.
    categories.loadFromXml(*parse("<O/>"));
    EXPECT_FALSE(categories.findCategory("Enabled")->isEnabled());
}

TEST(OptionalPinCategoriesTest, ACategoryIsUnconnectedOnlyWhileNoneOfItsPinsCarriesACable)
{
    FakePatch patch;
    patch.create(3);
    OptionalPinCategories categories;
    categories.addCategory("Steps", true).addPin(200, true, "steps", 0, 0);
    categories.addCategory("Out", true).addPin(5, false, "out", 0, 0);
    categories.addCategory("Empty", true);

    EXPECT_TRUE(categories.isCategoryUnconnected(3, "Steps", patch));
    // The arguments are source module and pin, then target module and pin. Here module 3 receives
    // at pin 200; further down it sends from pin 5, so cables on both sides are covered.
    patch.connect(1, 0, 3, 200);
    EXPECT_FALSE(categories.isCategoryUnconnected(3, "Steps", patch));
    patch.disconnectAll();
    EXPECT_TRUE(categories.isCategoryUnconnected(3, "Steps", patch));

    patch.connect(3, 5, 9, 0);
    EXPECT_FALSE(categories.isCategoryUnconnected(3, "Out", patch));
    // A category without pins has nothing that could be connected and gives true, while an unknown
    // name gives false.
    EXPECT_TRUE(categories.isCategoryUnconnected(3, "Empty", patch));
    EXPECT_FALSE(categories.isCategoryUnconnected(3, "Absent", patch));
}

TEST(OptionalPinCategoriesTest, ApplyingShowsThePinsOfEnabledCategoriesAndAnnouncesBothLists)
{
    OptionalPinCategories categories;
    auto& modulation = categories.addCategory("Pattern Modulation", false);
    modulation.addPin(100, true, "write pattern index", 0, 0);
    // The last two arguments are the type and the trigger flag; the trigger flag is checked on
    // this pin at the end of the test.
    modulation.addPin(101, true, "play pattern index", 0, 1);
    categories.addCategory("Steps", true).addPin(200, true, "steps", 0, 0);
    categories.addCategory("Out", true).addPin(9, false, "out", 1, 0);

    RecordingPins inlets, outlets;
    inlets.addPin(0, "call", 0, true);
    // Key 100 belongs to a disabled category, so applying has to take this pin away. Key 0 belongs
    // to no category and stays.
    inlets.addPin(100, "stale", 0, false);

    categories.applyToPins(inlets, outlets);
    ASSERT_EQ(inlets.pins.size(), 2u);
    EXPECT_EQ(inlets.pins[1].key, 200);
    ASSERT_EQ(outlets.pins.size(), 1u);
    EXPECT_EQ(outlets.pins[0].type, 1);
    EXPECT_EQ(inlets.announcements, 1);
    EXPECT_EQ(outlets.announcements, 1);

    categories.setCategoryEnabled("Pattern Modulation", true);
    categories.applyToPins(inlets, outlets);
    // Keys 0, 100, 101 and 200. Key 200 was already in the list, yet 100 now comes before it:
    // category pins are taken out and added again in the order of declaration, not appended.
    ASSERT_EQ(inlets.pins.size(), 4u);
    EXPECT_EQ(inlets.pins[1].key, 100);
    EXPECT_TRUE(inlets.pins[2].trigger);
}

TEST(MidiDeviceAttributeTest, AChoiceKeepsRegisteredOrSystemNamesAndOtherwiseTakesNone)
{
    struct Directory : MidiDeviceDirectory
    {
        bool isRegistered(const juce::String& name) const override { return name == "Host"; }
        juce::StringArray getSystemDeviceNames() const override { return {"USB Keys"}; }
    } directory;

    MidiInputDeviceAttribute input(directory);
    MidiOutputDeviceAttribute output(directory);
    EXPECT_EQ(input.getValue(), "None");

    struct Case
    {
        const char* name;
        const char* kept;
    };
    // One name is known only to the registry and one only to the system, and either is enough. The
    // comparison is case-sensitive, so "usb keys" falls back to "None".
    const Case cases[] = {
        {"Host", "Host"}, {"USB Keys", "USB Keys"}, {"usb keys", "None"}, {"Other", "None"}};
    for (auto& c : cases)
    {
        input.setDevice(c.name);
        output.setDevice(c.name);
        EXPECT_EQ(input.getValue(), c.kept) << c.name;
        EXPECT_EQ(output.getValue(), c.kept) << c.name;
    }

    // Loading skips the check that setDevice makes: a name found in neither place is kept, so a
    // document does not lose its choice while the device is absent.
    input.loadFromXml(*parse("<Device>Anything</Device>"));
    EXPECT_EQ(input.getValue(), "Anything");
}
