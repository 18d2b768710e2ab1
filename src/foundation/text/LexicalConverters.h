#pragma once

#include "foundation/text/LexicalConverter.h"

#include <memory>

/**
    The program's shared value converters.

    Each function returns the same instance every time: created on first use
    (from any thread; function-local statics) and destroyed at program exit.
    Callers keep the pointer and never delete it.
*/
namespace lexical
{

using Converter = LexicalConverter<double>;

/** Level 0..1 as decibels on the +10 dB meter scale: 0 is "-70.00 dB", 0.8 is "0.00 dB". */
const Converter* iec268dB();

/** Pan 0..1: "L100%" .. "C" .. "R100%". */
const Converter* pan();

/** The integer part; reading keeps only digits and "-". */
const Converter* integer();

/** Two decimals. */
const Converter* decimal();

/** The value itself with a "%" sign, with 0 and 2 decimals. */
const Converter* percent();
const Converter* percent2();

/** A value 0..1 shown as percent, with 0 and 2 decimals. */
const Converter* normalPercent();
const Converter* normalPercent2();

/** MIDI note 0..127 with sharps and middle C (60) as "C3". */
const Converter* midiNote();

/** Controller number 0..127 with its name where it has one: "7 Volume". */
const Converter* midiCc();

/** Gate 0..100 percent, above 100 "tied". */
const Converter* gate();

/** "Off" below 0.5, "On" from there. */
const Converter* offOn();

/** Enumerations over the program's fixed name tables. */
const Converter* followAction();
const Converter* noteLength();
const Converter* shortNoteLength();
const Converter* enum12();
const Converter* enum21();
const Converter* enum22();

} // namespace lexical

/**
    Makes an enumeration converter over a table of names, which the caller owns.

    The table is not copied: it must outlive the converter (the tables are
    static). Reading lower-cases the text, keeps only `allowedCharacters` when
    that is not empty, and compares with the names normalised the same way,
    from the first index, or from the last when `searchFromEnd` is set.
*/
std::unique_ptr<LexicalConverter<double>> makeEnumConverter(const char* const* names, int count,
                                                            bool searchFromEnd,
                                                            const juce::String& allowedCharacters);
