/*
 * Checks how a Metre saves to XML, loads from it and notifies its listeners. Sections are either
 * written by save and read back into a second Metre, or given as literal text to show which are
 * accepted and which are refused. A counting listener tells a load that took effect, which
 * broadcasts once however many changes it reads, from a refused one, which does not broadcast. The
 * remaining tests cover direct edits, including those that find nothing to remove.
 */
#include "timing/time/Metre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using metre::TimeSignature;

struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

// Malformed text gives a null pointer, and the callers dereference the result at once, so the
// literals must be well-formed XML even where the section itself is bad.
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}

// Prints on one line without the XML header, so that tests can compare the whole output with a
// literal, including the order of its elements.
juce::String saved(Metre& m)
{
    juce::XmlElement element("Metre");
    m.save(element);
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

TEST(Metre, aNewMetreHoldsFourFourAtOneTwentyAndSavesJustThat)
{
    Metre m;
    EXPECT_EQ(saved(m), "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig>"
                        "<Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>");
}

TEST(Metre, changesAtSeveralBarsRoundTrip)
{
    Metre m;
    m.setTimeSignature(4, {7, 8});
    m.setTimeSignature(9, {3, 4});
    m.setTempo(4, 97.5);
    m.setTempo(9, 140.25);

    juce::XmlElement element("Metre");
    ASSERT_TRUE(m.save(element));

    Metre loaded;
    CountingListener listener;
    loaded.addListener(&listener);
    ASSERT_TRUE(loaded.load(element));
    // Four changes besides the defaults are read, yet they arrive as one notification.
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(loaded.getTimeSignatures(), m.getTimeSignatures());
    EXPECT_EQ(loaded.getTempos(), m.getTempos());
    loaded.removeListener(&listener);
}

TEST(Metre, badSectionsAreRefused)
{
    struct Case
    {
        const char* name;
        const char* xml;
    };
    // Each row departs from a valid section in one respect, so a refusal can be traced to it.
    // "tempo 0" has a good tempo at bar 0 and fails only through bar 3. 2147483647 fits in 32 bits
    // but is still too high a bar. 4294967296 is 2 to the power 32, which would wrap to bar 0 if
    // it were cut to 32 bits.
    const Case cases[] = {
        {"no signature", "<Metre><Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>"},
        {"first signature at bar 1", "<Metre><Sig><Bar>1</Bar><Num>4</Num><Denom>4</Denom></"
                                     "Sig><Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>"},
        {"no tempo at bar 0", "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig><Tempo><Bar>2</"
                              "Bar><BPM>120</BPM></Tempo></Metre>"},
        {"denominator 3", "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>3</Denom></Sig><Tempo><Bar>0</"
                          "Bar><BPM>120</BPM></Tempo></Metre>"},
        {"numerator 0", "<Metre><Sig><Bar>0</Bar><Num>0</Num><Denom>4</Denom></Sig><Tempo><Bar>0</"
                        "Bar><BPM>120</BPM></Tempo></Metre>"},
        {"numerator 128", "<Metre><Sig><Bar>0</Bar><Num>128</Num><Denom>4</Denom></Sig><Tempo><Bar>0</"
                          "Bar><BPM>120</BPM></Tempo></Metre>"},
        {"missing denominator",
         "<Metre><Sig><Bar>0</Bar><Num>4</Num></Sig><Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>"},
        {"tempo 0",
         "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig><Tempo><Bar>0</Bar><BPM>120</BPM></Tempo>"
         "<Tempo><Bar>3</Bar><BPM>0</BPM></Tempo></Metre>"},
        {"tempo not a number", "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig><Tempo><Bar>0</"
                               "Bar><BPM>nan</BPM></Tempo></Metre>"},
        {"negative bar", "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig><Sig><Bar>-2</"
                         "Bar><Num>4</Num><Denom>4</Denom></Sig>"
                         "<Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>"},
        {"bar beyond the supported range",
         "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig><Sig><Bar>2147483647</Bar><Num>4</Num>"
         "<Denom>4</Denom></Sig><Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>"},
        {"bar beyond 32 bits",
         "<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig><Tempo><Bar>0</Bar><BPM>120</BPM></Tempo>"
         "<Tempo><Bar>4294967296</Bar><BPM>120</BPM></Tempo></Metre>"},
    };

    for (const auto& c : cases)
    {
        // A new Metre and listener for each row keep one row's outcome from affecting the next.
        Metre m;
        CountingListener listener;
        m.addListener(&listener);
        EXPECT_FALSE(m.load(*parse(c.xml))) << c.name;
        EXPECT_EQ(listener.count, 0) << c.name;
        m.removeListener(&listener);
    }
}

TEST(Metre, theFirstElementReadForABarWins)
{
    Metre m;
    ASSERT_TRUE(m.load(*parse("<Metre><Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig>"
                              "<Sig><Bar>4</Bar><Num>7</Num><Denom>8</Denom></Sig>"
                              "<Sig><Bar>4</Bar><Num>3</Num><Denom>4</Denom></Sig>"
                              "<Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>")));
    // The later 3/4 for bar 4 neither replaces the 7/8 nor makes the load fail.
    EXPECT_EQ(m.getTimeSignatures().at(4), TimeSignature(7, 8));
}

TEST(Metre, legacyModulationsAddOnlyWhatTheyCarry)
{
    Metre m;
    // A zero numerator or a zero tempo means that the modulation carries no such change. The first
    // one gives only a tempo for bar 0, the second only a signature for bar 3.
    ASSERT_TRUE(
        m.load(*parse("<Metre><Modulation><Bar>0</Bar><Numerator>0</Numerator><Denominator>4</Denominator>"
                      "<Tempo>100</Tempo></Modulation>"
                      "<Modulation><Bar>3</Bar><Numerator>5</Numerator><Denominator>4</Denominator>"
                      "<Tempo>0</Tempo></Modulation>"
                      "<Sig><Bar>0</Bar><Num>4</Num><Denom>4</Denom></Sig>"
                      "<Tempo><Bar>0</Bar><BPM>120</BPM></Tempo></Metre>")));

    // The modulation's 100 holds against the 120 of the later Tempo element for the same bar.
    EXPECT_DOUBLE_EQ(m.getTempos().at(0), 100.0);
    EXPECT_EQ(m.getTempos().count(3), 0u);
    EXPECT_EQ(m.getTimeSignatures().at(3), TimeSignature(5, 4));
    // The modulation at bar 0 had numerator 0, so the signature here comes from the Sig element.
    EXPECT_EQ(m.getTimeSignatures().at(0), TimeSignature(4, 4));
}

TEST(Metre, anyTempoTheSettersTookLoadsAgainClampedIntoTheEditorsRange)
{
    for (const double tempo : {29.5, 10.0, 0.25, 1500.0})
    {
        Metre m;
        m.setTempo(0, tempo);
        juce::XmlElement element("Metre");
        ASSERT_TRUE(m.save(element));

        Metre loaded;
        ASSERT_TRUE(loaded.load(element)) << tempo;
        // A tempo outside the range is pulled to its nearest limit on loading, where a tempo of 0
        // would be refused.
        EXPECT_DOUBLE_EQ(loaded.getTempos().at(0), metre::clampTempo(tempo)) << tempo;
    }

    // The loop takes its expected values from clampTempo itself, so these lines pin that function
    // on its own: 29.5 passes unchanged, and the outer values land on the limits.
    EXPECT_DOUBLE_EQ(metre::clampTempo(29.5), 29.5);
    EXPECT_DOUBLE_EQ(metre::clampTempo(0.25), metre::minTempo);
    EXPECT_DOUBLE_EQ(metre::clampTempo(1500.0), metre::maxTempo);
}

TEST(Metre, everyChangeBroadcastsOnceEvenWhenNothingWasThereToRemove)
{
    Metre m;
    CountingListener listener;
    m.addListener(&listener);

    m.removeTimeSignature(5);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(m.getTimeSignatures().size(), 1u);

    m.setTempo(2, 90.0);
    m.removeTempo(2);
    m.setDefault();
    // One for the removal that found nothing, then one each for setTempo, removeTempo and
    // setDefault.
    EXPECT_EQ(listener.count, 4);
    m.removeListener(&listener);
}

TEST(Metre, clearKeepsTheMapsAndSavingEmptyMapsWritesNothing)
{
    Metre m;
    m.setTempo(3, 90.0);
    m.clear();
    // The default at bar 0 and the 90 at bar 3 both survive clear.
    EXPECT_EQ(m.getTempos().size(), 2u);

    // Even the entries at bar 0 can be removed, which is how both maps become empty here; save
    // then reports false.
    m.removeTempo(0);
    m.removeTempo(3);
    m.removeTimeSignature(0);
    juce::XmlElement element("Metre");
    EXPECT_FALSE(m.save(element));
}

} // namespace
