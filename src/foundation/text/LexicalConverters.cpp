/*
 * Implements the converters between control values and their text, and hands them out through the
 * functions in lexical. Each of those returns the address of a function-local static, built on its
 * first call and kept until the program ends, so callers may store the pointer and must not delete
 * it. The converters have no state that changes after construction, which lets many widgets share
 * one. A value passes through toText to become text, and typed text passes through fromText, which
 * returns an empty optional when it can't be read. Choices from a list share one class that works
 * on a table of names, where the value is the index into the table.
 */
#include "foundation/text/LexicalConverters.h"

#include "foundation/parameters/MeterScale.h"
#include "foundation/text/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{

/** Integer part of a value, safe for values outside the integer range. */
juce::int64 integerPart(double value)
{
    // NaN must be caught first: clamp would let it through, and converting it to an integer is
    // undefined behaviour.
    if (std::isnan(value))
        return 0;
    // Lies just below the int64 maximum of about 9.22e18. That maximum itself would round up to
    // 2^63 as a double, which no longer fits.
    const double limit = 9.0e18;
    return (juce::int64)std::clamp(std::trunc(value), -limit, limit);
}

juce::String keepOnly(const juce::String& text, const char* allowed)
{
    return text.retainCharacters(allowed);
}

//==============================================================================
// Note names: middle C (60) is "C3". The same rule as midi::noteName with sharps and
// octave offset 3, which lives in the timing library that this one cannot link.

juce::String noteNameWithSharps(int note)
{
    static const char* const sharps[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Floor rather than integer division keeps notes below 0 in the right octave. Note 60 gives 5
    // - 5 + 3 = 3, note 0 gives -2, and note -1 gives -3.
    const int octave = (int)std::floor(note / 12.0) - 5 + 3;
    // The remainder of a negative number is negative in C++, so 12 is added before the second
    // remainder: note -1 becomes 11, "B", instead of an index before the table.
    const int pitchClass = ((note % 12) + 12) % 12;
    return juce::String(sharps[pitchClass]) + juce::String(octave);
}

/** The integer formed by the digits at the end of a text, capped so it cannot overflow. */
juce::int64 trailingNumber(const juce::String& text, bool& hasDigits, bool& negative)
{
    // Walks back from the end to the first digit of the last run: in "C#-1" it stops at index 3,
    // and the character before it is the minus.
    int start = text.length();
    while (start > 0 && juce::CharacterFunctions::isDigit(text[start - 1]))
        --start;

    hasDigits = start < text.length();
    // A minus counts only directly before the digits. The number itself is returned without its
    // sign, which the caller has to apply.
    negative = hasDigits && start > 0 && text[start - 1] == '-';

    juce::int64 n = 0;
    // The cap is applied at each digit, so the product never exceeds ten million and a text of any
    // length is fine. Without digits the result is 0.
    for (int i = start; i < text.length(); ++i)
        n = std::min<juce::int64>(n * 10 + (text[i] - '0'), 1'000'000);
    return n;
}

//==============================================================================

class Iec268dBConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override
    {
        // The control runs from 0 to 1 and the scale from 0 to 100; values outside are held at the
        // ends.
        const double position = std::clamp(value * 100.0, 0.0, 100.0);
        return formatNumber((float)meterScale::scaledToDb(position, meterScale::plusTenDb), 2) + " dB";
    }

    bool isUnipolar() const override { return true; }

    std::optional<double> fromText(juce::String text) const override
    {
        const auto dB = text::parseDouble(text);
        if (!dB)
            return {};
        // Typed levels are limited to -70 to 10 dB before the conversion, so "20" acts like "10".
        // The division by 100 undoes the factor in toText.
        return meterScale::dbToScaled(std::clamp(*dB, -70.0, 10.0), meterScale::plusTenDb) / 100.0;
    }
};

class PanConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override
    {
        // Maps 0 to -100 (full left), 0.5 to 0 and 1 to 100 (full right): 0.25 gives -50 and shows
        // "L50%". The side follows the sign before any rounding.
        const double d = value * 200.0 - 100.0;
        if (d < 0.0)
            return "L" + formatNumber((float)-d, 0) + "%";
        if (d > 0.0)
            return "R" + formatNumber((float)d, 0) + "%";
        return "C";
    }

    std::optional<double> fromText(juce::String text) const override
    {
        // Drops spaces, the percent sign and other letters, so "l 50%" becomes "L50". The minus
        // goes too, so the number below is never negative.
        const auto kept = keepOnly(text.toUpperCase(), "0123456789LCR");
        if (kept.isEmpty())
            return {};

        const auto first = kept[0];
        if (first == 'C')
            return 0.5;
        // A number without a side, such as "50", is refused because it could mean either.
        if (first != 'L' && first != 'R')
            return {};

        bool hasDigits = false, negative = false;
        // The cap at 100 keeps the result within 0 to 1: "L50" gives 0.5 - 0.25 = 0.25 and "R250"
        // gives 1. A side without digits counts as 0 and lands in the centre.
        const double n = (double)std::min<juce::int64>(trailingNumber(kept, hasDigits, negative), 100);
        return first == 'L' ? 0.5 - n / 200.0 : 0.5 + n / 200.0;
    }
};

class IntegerConverter : public LexicalConverter<double>
{
public:
    // Cuts off the fraction instead of rounding: 3.9 shows "3" and -3.9 shows "-3".
    juce::String toText(double value) const override { return juce::String(integerPart(value)); }

    bool isUnipolar() const override { return true; }

    std::optional<double> fromText(juce::String text) const override
    {
        // Leaves out units and spaces, so "12 ms" reaches the parser as "12".
        const auto n = text::parseInt(keepOnly(text, "-0123456789"));
        if (!n)
            return {};
        return (double)*n;
    }
};

class DoubleConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override { return formatNumber((float)value, 2); }

    bool isUnipolar() const override { return true; }

    std::optional<double> fromText(juce::String text) const override { return text::parseDouble(text); }
};

// For values that already are percentages: 50 means 50%, and fromText returns the typed number
// unscaled. NormalPercent is the counterpart for values from 0 to 1.
class Percent : public LexicalConverter<double>
{
public:
    explicit Percent(int decimalPlaces) : decimals(decimalPlaces) {}

    juce::String toText(double value) const override
    {
        // JUCE takes 0 decimal places to mean "as many as needed", so whole percentages need the
        // separate branch, which cuts off the fraction: 12.9 shows "12%". With 2 places 12.5 shows
        // "12.50%".
        if (decimals > 0)
            return juce::String(value, decimals) + "%";
        return juce::String(integerPart(value)) + "%";
    }

    bool isUnipolar() const override { return true; }

    std::optional<double> fromText(juce::String text) const override { return text::parseDouble(text); }

private:
    const int decimals;
};

class NormalPercent : public LexicalConverter<double>
{
public:
    explicit NormalPercent(int decimalPlaces) : percent(decimalPlaces) {}

    // Scales to percent and leaves the format to the Percent member, so 0.5 shows "50%" with no
    // decimals; fromText divides by 100 to come back.
    juce::String toText(double value) const override { return percent.toText(value * 100.0); }

    bool isUnipolar() const override { return true; }

    std::optional<double> fromText(juce::String text) const override
    {
        const auto v = text::parseDouble(text);
        if (!v)
            return {};
        return *v / 100.0;
    }

private:
    const Percent percent;
};

class MidiNoteConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override { return noteNameWithSharps((int)integerPart(value)); }

    bool isUnipolar() const override { return true; }
    bool isDiscrete() const override { return true; }
    int getNumSteps() const override { return 128; }

    std::optional<double> fromText(juce::String text) const override
    {
        // Only an empty text is refused. Whatever else is typed ends up as some note from 0 to
        // 127.
        if (text.isEmpty())
            return {};

        struct Prefix
        {
            const char* name;
            int pitchClass;
        };
        // Sharps first, so that "C#" is not read as "C".
        static const Prefix prefixes[] = {{"C#", 1}, {"D#", 3}, {"F#", 6}, {"G#", 8}, {"A#", 10}, {"C", 0},
                                          {"D", 2},  {"E", 4},  {"F", 5},  {"G", 7},  {"A", 9},   {"B", 11}};

        for (const auto& prefix : prefixes)
        {
            if (text.startsWithIgnoreCase(prefix.name))
            {
                bool hasDigits = false, negative = false;
                const juce::int64 digits = trailingNumber(text, hasDigits, negative);
                const juce::int64 octave = negative ? -digits : digits;
                // Reverses noteNameWithSharps: "C3" gives 0 + 36 + 24 = 60 and "C#-1" gives 1 - 12
                // + 24 = 13. Without digits the octave is 0, so "C" means 24, and "G9" would be
                // 139 and is held at 127.
                return (double)std::clamp<juce::int64>(prefix.pitchClass + 12 * octave + 24, 0, 127);
            }
        }

        // Text that begins with no note name is taken as a note number; if it isn't a number
        // either, the result is note 0.
        return (double)std::clamp(text::parseInt(text).value_or(0), 0, 127);
    }
};

class MidiCcConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override
    {
        const auto number = integerPart(value);
        // The range is tested before the cast to int. A number outside 0 to 127, or one without a
        // name such as 3, is shown bare, while 7 shows "7 Volume".
        const auto name = number >= 0 && number < 128 ? controllerName((int)number) : juce::String();
        return name.isEmpty() ? juce::String(number) : juce::String(number) + " " + name;
    }

    bool isUnipolar() const override { return true; }
    bool isDiscrete() const override { return true; }
    int getNumSteps() const override { return 128; }

    std::optional<double> fromText(juce::String text) const override
    {
        const auto n = text::parseInt(text);
        if (!n)
            return {};
        return (double)*n;
    }

private:
    static juce::String controllerName(int number)
    {
        // Built once, on the first call, and shared from then on.
        static const juce::StringArray names = makeNames();
        return names[number];
    }

    static juce::StringArray makeNames()
    {
        juce::StringArray names;
        // All 128 slots must exist before names are filled in, because StringArray::set appends
        // when the index lies past the end, which would put names at the wrong numbers. Slots not
        // set below stay empty and mean "no name".
        for (int i = 0; i < 128; ++i)
            names.add({});

        // Writes the texts to consecutive numbers starting at first, so inserting a text into one
        // of the lists shifts the numbers of all that follow it.
        auto setRange = [&names](int first, std::initializer_list<const char*> texts)
        {
            for (auto* t : texts)
                names.set(first++, t);
        };

        setRange(0, {"Bank Select", "Modulation", "Breath Controller"});
        setRange(4, {"Foot Controller", "Portamento Time", "Data MSB", "Volume", "Balance"});
        setRange(10, {"Pan", "Expression", "Effect Controller 1", "Effect Controller 2"});
        for (int i = 16; i <= 19; ++i)
            names.set(i, "General Purpose");
        for (int i = 80; i <= 83; ++i)
            names.set(i, "General Purpose");
        // Named after the controller 32 below: 39 becomes "Controller 7 LSB".
        for (int i = 32; i <= 63; ++i)
            names.set(i, "Controller " + juce::String(i - 32) + " LSB");
        setRange(64, {"Sustain Pedal Enable", "Portamento Enable", "Sostenuto Enable", "Soft Pedal Enable",
                      "Legato", "Hold 2"});
        for (int i = 70; i <= 79; ++i)
            names.set(i, "Sound Controller " + juce::String(i - 69));
        names.set(84, "Portamento");
        for (int i = 91; i <= 95; ++i)
            names.set(i, "Effect " + juce::String(i - 90) + " Depth");
        setRange(96, {"Data Increment", "Data Decrement", "NRPN LSB", "NRPN MSB", "RPN LSB", "RPN MSB"});
        setRange(120, {"All Sound Off", "Reset All Controllers", "Local On/Off Switch", "All Notes Off",
                       "Omni Mode Off", "Omni Mode On", "Mono Mode", "Poly Mode"});
        return names;
    }
};

class GateLexiConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override
    {
        const auto n = integerPart(value);
        // The fraction is cut off before the test, so 100.9 still shows "100%" and 101 is the
        // first value shown as "tied".
        return n > 100 ? juce::String("tied") : juce::String(n) + "%";
    }

    bool isUnipolar() const override { return true; }

    std::optional<double> fromText(juce::String text) const override
    {
        if (text == "tied")
            return 101.0;
        const auto n = text::parseInt(text);
        if (!n)
            return {};
        // Typed numbers stop at 100, so "150" gives 100; only the word "tied", matched in exactly
        // this spelling, leads to 101.
        return (double)std::clamp(*n, 0, 100);
    }
};

class OffOnConverter : public LexicalConverter<double>
{
public:
    // Values between the two steps go to the nearer one, with 0.5 itself counting as on.
    juce::String toText(double value) const override { return value >= 0.5 ? "On" : "Off"; }

    bool isUnipolar() const override { return true; }
    bool isDiscrete() const override { return true; }
    int getNumSteps() const override { return 2; }

    std::optional<double> fromText(juce::String text) const override
    {
        const auto lower = text.toLowerCase();
        if (lower == "on")
            return 1.0;
        if (lower == "off")
            return 0.0;
        return {};
    }
};

class EnumConverter : public LexicalConverter<double>
{
public:
    // The table is kept as a pointer and not copied, so it and its strings must outlive the
    // converter, and numNames must not exceed its real length.
    EnumConverter(const char* const* nameTable, int numNames, bool fromEnd, juce::String allowed,
                  juce::String removed)
        : names(nameTable), count(numNames), searchFromEnd(fromEnd), allowedCharacters(std::move(allowed)),
          removedCharacters(std::move(removed))
    {
    }

    juce::String toText(double value) const override
    {
        // Callers pass values inside the steps; anything else shows nothing rather than reading past the
        // table.
        const auto index = integerPart(value);
        if (index < 0 || index >= count)
            return {};
        return names[index];
    }

    bool isUnipolar() const override { return true; }
    bool isDiscrete() const override { return true; }
    int getNumSteps() const override { return count; }

    std::optional<double> fromText(juce::String text) const override
    {
        // Typed text and table names go through the same normalisation, so differences in case or
        // in dropped characters don't matter.
        const auto typed = normalise(text);
        for (int k = 0; k < count; ++k)
        {
            // The direction matters only when several names are equal after normalising: it
            // decides whether the first or the last of them wins. Backwards with a count of 3, the
            // indices tried are 2, 1, 0.
            const int index = searchFromEnd ? count - 1 - k : k;
            if (normalise(names[index]) == typed)
                return (double)index;
        }
        return {};
    }

private:
    juce::String normalise(const juce::String& text) const
    {
        // Lower-casing comes first, so both character sets must be given in lower case; an
        // upper-case letter in them would never match.
        auto result = text.toLowerCase();
        // An empty set means no restriction. Without this test retainCharacters would drop
        // everything and all names would compare equal.
        if (allowedCharacters.isNotEmpty())
            result = result.retainCharacters(allowedCharacters);
        return result.removeCharacters(removedCharacters);
    }

    const char* const* names;
    const int count;
    const bool searchFromEnd;
    const juce::String allowedCharacters;
    const juce::String removedCharacters;
};

//==============================================================================

const char* const followActions[] = {"first",  "last", "same",   "next",   "next 2",
                                     "next 3", "prev", "prev 2", "prev 3", "random"};

// The position of a name is the control's value, so reordering or inserting entries changes the
// meaning of existing values. The same holds for the other tables.
const char* const noteLengths[] = {"8/1",  "7/1",   "6/1",  "5/1",   "4/1",  "3/1",   "2/1",
                                   "1/1",  "1/2",   "1/2t", "1/4",   "1/4t", "1/8",   "1/8t",
                                   "1/16", "1/16t", "1/32", "1/32t", "1/64", "1/64t", "1/128"};

const char* const shortNoteLengths[] = {"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"};

const char* const pitchClasses[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// "Off" must stay last, because enum21 leaves it out by its count alone while enum22 includes it.
const char* const barLengths[] = {
    "8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars", "2 bars", "1 bar", "1/2",   "1/2t",  "1/4",
    "1/4t",   "1/8",    "1/8t",   "1/16",   "1/16t",  "1/32",   "1/32t",  "1/64",  "1/64t", "1/128", "Off"};

} // namespace

namespace lexical
{

const Converter* iec268dB()
{
    static const Iec268dBConverter instance;
    return &instance;
}

const Converter* pan()
{
    static const PanConverter instance;
    return &instance;
}

const Converter* integer()
{
    static const IntegerConverter instance;
    return &instance;
}

const Converter* decimal()
{
    static const DoubleConverter instance;
    return &instance;
}

const Converter* percent()
{
    static const Percent instance(0);
    return &instance;
}

const Converter* percent2()
{
    static const Percent instance(2);
    return &instance;
}

const Converter* normalPercent()
{
    static const NormalPercent instance(0);
    return &instance;
}

const Converter* normalPercent2()
{
    static const NormalPercent instance(2);
    return &instance;
}

const Converter* midiNote()
{
    static const MidiNoteConverter instance;
    return &instance;
}

const Converter* midiCc()
{
    static const MidiCcConverter instance;
    return &instance;
}

const Converter* gate()
{
    static const GateLexiConverter instance;
    return &instance;
}

const Converter* offOn()
{
    static const OffOnConverter instance;
    return &instance;
}

const Converter* followAction()
{
    // The table is passed as a bare pointer without a length, so this count has to be changed
    // together with the table.
    static const EnumConverter instance(followActions, 10, false, {}, {});
    return &instance;
}

const Converter* noteLength()
{
    // The allowed characters drop spaces and stray text, so "1/8 T" is read as "1/8t".
    static const EnumConverter instance(noteLengths, 21, false, "0123456789/t", {});
    return &instance;
}

const Converter* shortNoteLength()
{
    // No characters are filtered, so typed text must equal a name apart from its case.
    static const EnumConverter instance(shortNoteLengths, 8, false, {}, {});
    return &instance;
}

const Converter* enum12()
{
    static const EnumConverter instance(pitchClasses, 12, false, {}, {});
    return &instance;
}

const Converter* enum21()
{
    // Covers indices 0 to 20, so the value 21 shows nothing here and "off" isn't understood.
    // Spaces are removed on both sides, so "1bar" and "1 BAR" both give 7.
    static const EnumConverter instance(barLengths, 21, false, {}, " ");
    return &instance;
}

const Converter* enum22()
{
    // Shares the table with enum21 but includes its last entry, so "off" gives 21.
    static const EnumConverter instance(barLengths, 22, false, {}, " ");
    return &instance;
}

} // namespace lexical

// The caller owns the returned converter but must keep the name table alive as long as it is used.
// The allowed characters are held as a string of its own.
std::unique_ptr<LexicalConverter<double>> makeEnumConverter(const char* const* names, int count,
                                                            bool searchFromEnd,
                                                            const juce::String& allowedCharacters)
{
    // A negative count becomes 0, which gives a converter that shows an empty text for any value
    // and understands no input.
    return std::make_unique<EnumConverter>(names, std::max(0, count), searchFromEnd, allowedCharacters,
                                           juce::String());
}
