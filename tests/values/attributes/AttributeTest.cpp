/*
 * Exercises the plain value attributes (int, double, bool, enum and string, some with a range) and
 * the notifiers attached to them. Values go in through setValue or loadFromXml and come back
 * through getValue or saved XML text, while a listener counts or traces the notifications each
 * change causes. Table-driven tests pair an input with its expected result. Where one attribute
 * serves several steps, each step starts from the value the last one left, so the order of rows or
 * calls matters. Listeners are passed by raw pointer and stay owned by the test.
 */
#include "foundation/notification/AsyncBroadcaster.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeText.h"
#include "values/attributes/CallbackNotifier.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/TypedAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Counts calls without looking at which attribute sent them, so a listener attached to two
// attributes would report their sum.
struct CountingListener : CallbackNotifier::Listener
{
    void attributeChanged(Attribute&) override { ++calls; }
    int calls = 0;
};

// The attribute takes ownership of the notifier but the notifier only points at the listener, so
// the caller must keep the listener alive for as long as the attribute's value may change.
void countNotifications(Attribute& attribute, CountingListener& listener)
{
    attribute.addNotifier(std::make_unique<CallbackNotifier>(&listener));
}

juce::XmlElement elementWithText(const juce::String& text)
{
    juce::XmlElement element("Attr");
    element.addTextElement(text);
    return element;
}

// Writes on a single line without the XML header, so that a test can compare the whole output with
// one short literal.
juce::String savedText(const PersistableAttribute& attribute)
{
    juce::XmlElement element("Attr");
    attribute.saveToXml(element);
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

} // namespace

TEST(CnAttrIntTest, SettingOutsideTheRangeStoresTheNearestEndAndAnUnchangedValueNotifiesNobody)
{
    CnAttrInt attribute(64, 0, 127);
    CountingListener listener;
    countNotifications(attribute, listener);

    struct Case
    {
        int set;
        int stored;
        int calls;
    };
    // The rows run in order on one attribute and calls is a running total. 200 is stored as 127
    // (call 1), 127 changes nothing, -5 is stored as 0 (call 2), 0 changes nothing, and 50 is call
    // 3. The comparison is therefore made on the clamped value, not on the one passed in.
    const Case cases[] = {{200, 127, 1}, {127, 127, 1}, {-5, 0, 2}, {0, 0, 2}, {50, 50, 3}};

    for (auto& c : cases)
    {
        attribute.setValue(c.set);
        EXPECT_EQ(attribute.getValue(), c.stored) << "set " << c.set;
        EXPECT_EQ(listener.calls, c.calls) << "set " << c.set;
    }
}

TEST(CnAttrIntTest, TheDefaultIsNotClampedAtConstruction)
{
    // The constructor keeps 500 although the maximum is 127. Code that reads an attribute before
    // its first setValue can't rely on the value being inside the range.
    CnAttrInt attribute(500, 0, 127);
    EXPECT_EQ(attribute.getValue(), 500);
}

TEST(CnAttrDoubleTest, ClampTableIncludingNaNAndInfinities)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        double set;
        double stored;
    };
    // Both ends belong to the range. NaN compares false with either end, so a clamp made of plain
    // comparisons could let it through; it has to end at the minimum, 0.0. The starting value 0.25
    // is no row's expected result, so a set that did nothing would fail too.
    const Case cases[] = {{0.5, 0.5},  {-0.1, 0.0}, {1.5, 1.0}, {inf, 1.0},
                          {-inf, 0.0}, {nan, 0.0},  {1.0, 1.0}};

    for (auto& c : cases)
    {
        CnAttrDouble attribute(0.25, 0.0, 1.0);
        attribute.setValue(c.set);
        EXPECT_EQ(attribute.getValue(), c.stored) << "set " << c.set;
    }
}

TEST(AttrEnumTest, ClampTableForSettingAndLoading)
{
    struct Case
    {
        const char* text;
        int index;
    };
    // Four choices give the indices 0 to 3. Text without digits reads as 0, and numbers too big
    // for an int still land on the nearer end. No row expects the starting index 1, so input that
    // was ignored would show.
    const Case cases[] = {{"-1", 0}, {"9", 3},           {"7", 3},           {"2", 2},
                          {"x", 0},  {"99999999999", 3}, {"-99999999999", 0}};

    for (auto& c : cases)
    {
        // The same text takes two routes, parsed and then set, or loaded from an element, and both
        // must end at the same index.
        AttrEnum set(4, 1), loaded(4, 1);
        set.setValue(attributetext::toInt(c.text));
        EXPECT_EQ(set.getValue(), c.index) << c.text;
        EXPECT_TRUE(loaded.loadFromXml(elementWithText(c.text)));
        EXPECT_EQ(loaded.getValue(), c.index) << c.text;
    }
}

TEST(AttrEnumTest, RangeIsZeroToLastChoiceInStepsOfOne)
{
    AttrEnum attribute(4, 0);
    EXPECT_EQ(attribute.getMinimum(), 0);
    EXPECT_EQ(attribute.getMaximum(), 3);
    EXPECT_EQ(attribute.getInterval(), 1);
}

TEST(AttrEnumTest, WithoutNotificationTheValueChangesSilently)
{
    AttrEnum attribute(4, 0);
    CountingListener listener;
    countNotifications(attribute, listener);
    // dontSend skips the notifiers but still stores the value, so a listener can't take its call
    // count as proof that nothing changed.
    attribute.setValue(2, Attribute::Notification::dontSend);
    EXPECT_EQ(attribute.getValue(), 2);
    EXPECT_EQ(listener.calls, 0);
}

TEST(PlainAttributesTest, UnconstrainedKindsStoreAnyValue)
{
    AttrInt i(0);
    // The lowest int has no positive counterpart, which makes it a good probe for a stray clamp or
    // sign change.
    i.setValue(std::numeric_limits<int>::min());
    EXPECT_EQ(i.getValue(), std::numeric_limits<int>::min());

    AttrDouble d(0.0);
    d.setValue(-1e300);
    EXPECT_EQ(d.getValue(), -1e300);
}

TEST(AttrBoolTest, LoadingReadsTrueFalseOneAndZeroAndAnythingElseGivesTheDefault)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // The default is true, so the rows "false" and "0" show that the text is really read, and
    // "yes" shows the fallback for unknown words.
    const Case cases[] = {{"true", true}, {"1", true},   {"false", false}, {"0", false},
                          {"TRUE", true}, {"yes", true}, {"", true}};

    for (auto& c : cases)
    {
        AttrBool attribute(true);
        // Moves the current value away from the default. Falling back then gives true, while
        // merely keeping the old value would give false.
        attribute.setValue(false);
        EXPECT_TRUE(attribute.loadFromXml(elementWithText(c.text)));
        EXPECT_EQ(attribute.getValue(), c.expected) << "'" << c.text << "'";
    }
}

TEST(AttrBoolTest, SavesTrueAndFalseAsWords)
{
    AttrBool attribute(false);
    EXPECT_EQ(savedText(attribute), "<Attr>false</Attr>");
    attribute.setValue(true);
    EXPECT_EQ(savedText(attribute), "<Attr>true</Attr>");
}

TEST(AttrIntTest, LoadingReadsLeadingDigitsAndAnEmptyElementGivesTheDefault)
{
    AttrInt attribute(42);
    attribute.loadFromXml(elementWithText("12abc"));
    EXPECT_EQ(attribute.getValue(), 12);

    // An element without text goes back to the constructor's 42, not to the 12 loaded just before.
    attribute.loadFromXml(juce::XmlElement("Attr"));
    EXPECT_EQ(attribute.getValue(), 42);

    attribute.loadFromXml(elementWithText("  -7"));
    EXPECT_EQ(attribute.getValue(), -7);

    // Text that is present but has no leading number reads as 0, unlike an empty element, which
    // gives the default.
    attribute.loadFromXml(elementWithText("abc"));
    EXPECT_EQ(attribute.getValue(), 0);

    // Fifteen digits don't fit in an int; the result stops at the largest int instead of wrapping
    // round.
    attribute.loadFromXml(elementWithText("123456789012345"));
    EXPECT_EQ(attribute.getValue(), std::numeric_limits<int>::max());
}

TEST(AttrDoubleTest, SavesSixSignificantDigitsInTheShortestNotation)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The texts match what printf's %g gives: six significant digits, trailing zeros dropped, and
    // an exponent once the number is below 0.0001 or reaches a million. So 1234567 becomes
    // 1.23457e+06.
    const Case cases[] = {{0.123456789, "0.123457"},  {1.0, "1"},    {0.8, "0.8"}, {1e-05, "1e-05"},
                          {1234567.0, "1.23457e+06"}, {-2.5, "-2.5"}};

    for (auto& c : cases)
    {
        AttrDouble attribute(0.0);
        attribute.setValue(c.value);
        EXPECT_EQ(savedText(attribute), juce::String("<Attr>") + c.text + "</Attr>");

        AttrDouble reloaded(0.0);
        reloaded.loadFromXml(elementWithText(c.text));
        // Saving loses digits, so the reloaded value is compared with a relative tolerance:
        // 1234567 comes back as 1234570, which is 3 off where about 12 is allowed.
        EXPECT_NEAR(reloaded.getValue(), c.value, std::abs(c.value) * 1e-5) << c.text;
    }
}

TEST(AttrDoubleTest, TextThatIsNotANumberLoadsAsZero)
{
    AttrDouble attribute(3.0);
    attribute.loadFromXml(elementWithText("abc"));
    EXPECT_EQ(attribute.getValue(), 0.0);
}

TEST(AttrDoubleTest, NaNSetWhileHoldingNaNNotifiesAgain)
{
    AttrDouble attribute(std::numeric_limits<double>::quiet_NaN());
    CountingListener listener;
    countNotifications(attribute, listener);
    // NaN is unequal even to itself, so the check for an unchanged value never holds. Both calls
    // notify, the first one included, although the attribute already held NaN.
    attribute.setValue(std::numeric_limits<double>::quiet_NaN());
    attribute.setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(listener.calls, 2);
}

TEST(AttrStringTest, ElementWithoutTextLoadsTheEmptyTextNotTheDefault)
{
    AttrString attribute("default");
    // Strings have no fallback here as AttrInt does: empty text is a valid value, and returning
    // "default" would undo a user's clearing of it.
    EXPECT_TRUE(attribute.loadFromXml(juce::XmlElement("Attr")));
    EXPECT_EQ(attribute.getValue(), "");
}

TEST(AttrStringTest, EmptyTextRoundTripsWithAnOpeningAndClosingTag)
{
    AttrString attribute("x");
    attribute.setValue({});
    juce::XmlElement element("Attr");
    attribute.saveToXml(element);
    const auto text = element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // JUCE writes an element without children as one self-closing tag, so the separate closing tag
    // shows that a text node was added even for empty text.
    EXPECT_EQ(text, "<Attr></Attr>");

    AttrString reloaded("default");
    reloaded.loadFromXml(*juce::parseXML(text));
    EXPECT_EQ(reloaded.getValue(), "");
}

TEST(AttrStringTest, ComparesCaseSensitively)
{
    AttrString attribute("abc");
    CountingListener listener;
    countNotifications(attribute, listener);
    // Setting the same text is no change; only the upper-case one counts, hence one call.
    attribute.setValue("abc");
    attribute.setValue("ABC");
    EXPECT_EQ(listener.calls, 1);
}

TEST(PlainAttributesTest, EveryKindRoundTripsThroughXmlText)
{
    AttrInt i(0);
    i.setValue(-12345);
    CnAttrDouble c(0.0, -10.0, 10.0);
    c.setValue(3.25);
    AttrString s;
    // Holds a non-ASCII letter and the characters XML must escape, so the text survives only if
    // writer and parser agree on encoding and escaping.
    s.setValue(juce::String::fromUTF8("tr\xc3\xa9s <&> \"x\""));

    juce::XmlElement root("Root");
    i.saveToXml(*root.createNewChildElement("I"));
    c.saveToXml(*root.createNewChildElement("C"));
    s.saveToXml(*root.createNewChildElement("S"));
    auto parsed = juce::parseXML(root.toString());
    ASSERT_NE(parsed, nullptr);

    AttrInt i2(0);
    CnAttrDouble c2(0.0, -10.0, 10.0);
    AttrString s2;
    i2.loadFromXml(*parsed->getChildByName("I"));
    c2.loadFromXml(*parsed->getChildByName("C"));
    s2.loadFromXml(*parsed->getChildByName("S"));
    EXPECT_EQ(i2.getValue(), -12345);
    EXPECT_EQ(c2.getValue(), 3.25);
    EXPECT_EQ(s2.getValue(), s.getValue());
}

TEST(NotifierTest, NotifiersRunInTheOrderTheyWereAddedAndAnUnchangedValueRunsNone)
{
    std::vector<std::string> trace;

    // Both listeners append to the same vector, which makes their relative order visible.
    struct Sync : Broadcaster::Listener
    {
        std::vector<std::string>& trace;
        explicit Sync(std::vector<std::string>& t) : trace(t) {}
        void broadcasterChanged(Broadcaster&) override { trace.push_back("sync"); }
    } syncListener(trace);

    struct Callback : CallbackNotifier::Listener
    {
        std::vector<std::string>& trace;
        explicit Callback(std::vector<std::string>& t) : trace(t) {}
        void attributeChanged(Attribute&) override { trace.push_back("callback"); }
    } callbackListener(trace);

    AttrInt attribute(0);
    auto sync = std::make_unique<SyncNotifier>();
    // The listener has to be added before the move, because sync is null afterwards and the
    // notifier can then be reached only through the attribute.
    sync->addListener(&syncListener);
    attribute.addNotifier(std::move(sync));
    attribute.addNotifier(std::make_unique<CallbackNotifier>(&callbackListener));
    attribute.addNotifier(std::make_unique<AsyncNotifier>());

    attribute.setValue(1);
    // Repeats the current value, so the trace keeps one entry for each listener and the change
    // count stays at 1.
    attribute.setValue(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"sync", "callback"}));
    EXPECT_EQ(attribute.findNotifier<AsyncNotifier>()->getChangeCount(), 1);
    attribute.findNotifier<SyncNotifier>()->removeListener(&syncListener);
}

TEST(NotifierTest, AsyncNotifierWithoutBroadcasterStillCountsChanges)
{
    AttrDouble attribute(0.0);
    attribute.addNotifier(std::make_unique<AsyncNotifier>());
    // The attribute starts at 0 and the loop at 1, so each of the five sets is a real change.
    for (int i = 1; i <= 5; ++i)
        attribute.setValue(i);
    EXPECT_EQ(attribute.findNotifier<AsyncNotifier>()->getChangeCount(), 5);
}

TEST(NotifierTest, SyncNotifierTellsItsBroadcasterApart)
{
    SyncNotifier a, b;
    struct Probe : Broadcaster::Listener
    {
        Broadcaster* last = nullptr;
        void broadcasterChanged(Broadcaster& source) override { last = &source; }
    } probe;
    a.addListener(&probe);
    AttrInt attribute(0);
    // notify is called directly, without the notifier being added to an attribute. A listener
    // receives only a Broadcaster, and isBroadcaster lets it tell which notifier that belongs to.
    a.notify(attribute);
    ASSERT_NE(probe.last, nullptr);
    EXPECT_TRUE(a.isBroadcaster(*probe.last));
    EXPECT_FALSE(b.isBroadcaster(*probe.last));
    a.removeListener(&probe);
}

TEST(NotifierTest, FindingAKindThatIsNotThereYieldsNothingAndANullNotifierIsRefused)
{
    AttrInt attribute(0);
    // The lookup gives a null pointer for a kind that was never added, so callers that dereference
    // the result must have added it first.
    EXPECT_EQ(attribute.findNotifier<SyncNotifier>(), nullptr);
    EXPECT_THROW(attribute.addNotifier(nullptr), std::invalid_argument);
}

TEST(NotifierTest, LoadingAnEqualValueNotifiesNobody)
{
    CnAttrInt attribute(5, 0, 10);
    CountingListener listener;
    countNotifications(attribute, listener);
    // Loading clamps and compares as setting does: 5 equals the current value, 50 becomes 10 and
    // notifies once, and the last 10 is equal again.
    attribute.loadFromXml(elementWithText("5"));
    attribute.loadFromXml(elementWithText("50"));
    attribute.loadFromXml(elementWithText("10"));
    EXPECT_EQ(attribute.getValue(), 10);
    EXPECT_EQ(listener.calls, 1);
}

TEST(NotifierTest, AsyncNotifierRaisesItsBroadcasterOnceForManyChanges)
{
    // JUCE timers need the message manager. Declared first, it is destroyed last and so outlives
    // the broadcaster.
    juce::ScopedJuceInitialiser_GUI messageThread;
    AsyncBroadcaster broadcaster(100000);
    struct Listener : AsyncBroadcaster::Listener
    {
        int calls = 0;
        void asyncBroadcasterChanged(AsyncBroadcaster&) override { ++calls; }
    } listener;
    broadcaster.addListener(&listener);

    AttrInt attribute(0);
    // The notifier gets only a pointer to the broadcaster, which is declared before the attribute
    // and so outlives it.
    attribute.addNotifier(std::make_unique<AsyncNotifier>(&broadcaster));
    attribute.setValue(1);
    attribute.setValue(2);
    EXPECT_EQ(listener.calls, 0);

    // The timer's tick, called here rather than waited for.
    broadcaster.timerCallback();
    // The first tick reports both changes with one call; this second one finds nothing new and
    // stays silent.
    broadcaster.timerCallback();
    EXPECT_EQ(listener.calls, 1);
    broadcaster.removeListener(&listener);
}

TEST(HostileValueTextTest, EveryPlainKindLoadsHostileTextWithoutThrowingAndWithinItsRange)
{
    struct Case
    {
        const char* text;
        int cnInt;
        double cnDouble;
        int enumIndex;
    };
    // Integers stop at the first character that is not a digit, so "1e999" gives 1 and
    // "0x7fffffff" gives 0. As doubles the same texts are huge and clamp to 1.0. "inf" is likewise
    // 1.0 as a double but 0 as an int, and NaN goes to the minimum.
    const Case cases[] = {
        {"99999999999999999999999", 127, 1.0, 3},
        {"-99999999999999999999999", 0, 0.0, 0},
        {"nan", 0, 0.0, 0},
        {"inf", 0, 1.0, 0},
        {"-inf", 0, 0.0, 0},
        {"1e999", 1, 1.0, 1},
        {"0x7fffffff", 0, 1.0, 0},
        {"\xff\xfe garbage", 0, 0.0, 0},
    };

    for (auto& c : cases)
    {
        CnAttrInt cnInt(64, 0, 127);
        CnAttrDouble cnDouble(0.5, 0.0, 1.0);
        AttrEnum choice(4, 2);
        juce::XmlElement element("Attr");
        element.addTextElement(juce::String::fromUTF8(c.text));

        // The inner check reports a false result and the outer one an exception; neither ends the
        // loop, so the remaining attributes and rows still run.
        EXPECT_NO_THROW(EXPECT_TRUE(cnInt.loadFromXml(element)));
        EXPECT_NO_THROW(EXPECT_TRUE(cnDouble.loadFromXml(element)));
        EXPECT_NO_THROW(EXPECT_TRUE(choice.loadFromXml(element)));
        EXPECT_EQ(cnInt.getValue(), c.cnInt) << c.text;
        EXPECT_EQ(cnDouble.getValue(), c.cnDouble) << c.text;
        EXPECT_EQ(choice.getValue(), c.enumIndex) << c.text;
    }
}
