/*
 * Formats file times, durations and byte counts for display, and turns tempos, MIDI files and
 * typed sizes into integers. The conversions to integers hold a result that is too large at the
 * type's maximum instead of letting it wrap.
 */
#include "foundation/text/TimeAndSizeText.h"

#include <climits>

namespace
{

bool sameDate(juce::Time a, juce::Time b)
{
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth() &&
           a.getDayOfMonth() == b.getDayOfMonth();
}

juce::String twoDigits(int value)
{
    return juce::String(value).paddedLeft('0', 2);
}

} // namespace

juce::String formatFileTime(juce::Time time, bool dateOnly, bool withSeconds, juce::Time now)
{
    if (dateOnly)
        return time.formatted("%x");

    juce::String format;

    // Calendar days count, not elapsed hours: a file from 23:50 is no longer "Today" at 00:10.
    if (sameDate(time, now))
        format = "Today, %H:%M";
    else if (time.getYear() == now.getYear() && time.getDayOfYear() == now.getDayOfYear() - 1)
        format = "Yesterday, %H:%M";
    else
        format = "%d %b %Y, %H:%M";

    if (withSeconds)
        format << ":%S";

    return time.formatted(format);
}

juce::String formatDuration(int seconds, bool withUnits)
{
    // The largest unit shown is not padded, the ones below it are: 3725 gives h = 1, m = 2, s = 5,
    // so "1h02m05s" or "1:02:05".
    auto h = seconds / 3600;
    auto m = (seconds / 60) % 60;
    auto s = seconds % 60;

    if (seconds < 60)
        return juce::String(seconds) + (withUnits ? "s" : "");

    if (seconds < 3600)
        return juce::String(m) + (withUnits ? "m" : ":") + twoDigits(s) + (withUnits ? "s" : "");

    return juce::String(h) + (withUnits ? "h" : ":") + twoDigits(m) + (withUnits ? "m" : ":") + twoDigits(s) +
           (withUnits ? "s" : "");
}

int microsecondsPerQuarter(double bpm)
{
    // Written as a negation so that NaN is caught along with zero and negative tempos.
    if (!(bpm > 0.0))
        return 0;

    auto micros = 60000000.0 / bpm;
    // 120 bpm gives 500000. Below about 0.028 bpm the quotient passes the int range, where the
    // cast would be undefined.
    return micros >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(micros);
}

int midiFileLengthInMilliseconds(const juce::MidiFile& file)
{
    juce::MidiFile copy(file);
    // The conversion rewrites timestamps in place, hence the copy, and must come before the last
    // one is read, which would otherwise be in ticks.
    copy.convertTimestampTicksToSeconds();
    auto milliseconds = copy.getLastTimestamp() * 1000.0;
    return static_cast<int>(juce::jlimit(0.0, static_cast<double>(INT_MAX), milliseconds));
}

std::uint64_t parseByteSize(const juce::String& text)
{
    std::uint64_t factor = 1;

    if (text.containsIgnoreCase("G"))
        factor = 1073741824;
    else if (text.containsIgnoreCase("M"))
        factor = 1048576;
    else if (text.containsIgnoreCase("K"))
        factor = 1024;

    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;

    auto negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';

    std::uint64_t value = 0;
    for (; juce::CharacterFunctions::isDigit(*p); ++p)
    {
        auto digit = static_cast<std::uint64_t>(*p - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }

    // A negative size means nothing; wrapping it would make it enormous.
    if (negative)
        return 0;

    // Dividing the maximum keeps the check itself from overflowing. "4 KB" gives 4 * 1024 = 4096.
    return value > UINT64_MAX / factor ? UINT64_MAX : value * factor;
}

juce::String formatByteSize(std::uint64_t bytes)
{
    static const juce::String units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};

    int unit = 0;
    // Each division drops the remainder, so 1536 gives "1 KB". UINT64_MAX takes six divisions and
    // gives "15 EB", so unit stays inside the table.
    while (bytes >= 1024)
    {
        bytes /= 1024;
        ++unit;
    }

    return juce::String(bytes) + " " + units[unit];
}
