/*
 * Turns a set of cell clips and curves into JSON text and back, and finds the first and last tick
 * it covers. Writing builds a tree of JUCE objects and leaves out absent optional fields. Reading
 * goes the other way: length and nesting are checked on the raw text before the parser runs, then
 * each element is converted on its own, with integers pinned into range. A cell without a known
 * type is dropped alone, while an oversized pattern state empties the whole result.
 */
#include "patterns/ClipSet.h"

#include "patterns/Pattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pattern
{

namespace
{

/** The format is four levels deep (root, list, clip, segment list, segment); anything deeper is refused. */
constexpr int maxJsonNesting = 8;

// Indexed by CellUpdate::Type, so the order must follow the enum: cellToVar looks up the word by
// number, and cellFromVar takes the position of the word as the number, as with "stop" at 3.
const char* const typeNames[] = {"clip", "continue", "restart", "stop", "group"};

// Pins at the end of the range instead of overflowing. Overflow needs two operands of the same
// sign, so the sign of b alone tells which end was passed.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

/** A number as JUCE reads it, but pinned into the range of T instead of overflowing. */
template <typename T>
T readInteger(const juce::var& value)
{
    constexpr auto lowest = std::numeric_limits<T>::min();
    constexpr auto highest = std::numeric_limits<T>::max();

    // Whole numbers stay in 64-bit integers, since a double holds them all exactly only up to
    // 2^53. For a 32-bit T, 3000000000 becomes 2147483647.
    if (value.isInt() || value.isInt64() || value.isBool())
    {
        const auto v = (juce::int64)value;
        return (T)std::clamp<juce::int64>(v, lowest, highest);
    }

    const auto d = (double)value;
    if (std::isnan(d))
        return 0;
    if (d <= (double)lowest)
        return lowest;
    // For a 64-bit T the highest value rounds up to 2^63 as a double, which no longer fits, so the
    // comparison has to include equality; the cast below would be undefined for it.
    if (d >= (double)highest)
        return highest;
    return (T)d;
}

double readDouble(const juce::var& value)
{
    const auto d = (double)value;
    return std::isfinite(d) ? d : 0.0;
}

// A key holding null counts as absent, just like a missing key, so an optional field stays empty
// instead of turning into 0 or an empty text.
bool isPresent(const juce::var& object, const char* key)
{
    auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr && dynamic->hasProperty(key) && !dynamic->getProperty(key).isVoid();
}

/** One linear pass, outside strings, counting brackets: JUCE's parser recurses without a limit. */
bool nestingWithinLimit(const juce::String& text)
{
    int depth = 0;
    bool inString = false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it are still not counted.
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                p.getAndAdvance();
            }
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonNesting)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return true;
}

juce::var cellToVar(const CellUpdate& cell)
{
    auto* object = new juce::DynamicObject(); // owned by the var below
    juce::var result(object);

    object->setProperty("module", cell.module);
    // A type outside the enum is written as an empty word, which cellFromVar then refuses.
    object->setProperty("type", cell.type >= CellUpdate::clip && cell.type <= CellUpdate::group
                                    ? juce::String(typeNames[cell.type])
                                    : juce::String());
    if (cell.sourceRow)
        object->setProperty("sourceRow", *cell.sourceRow);
    if (cell.rowOffset)
        object->setProperty("rowOffset", *cell.rowOffset);
    if (cell.startTick)
        object->setProperty("startTick", (juce::int64)*cell.startTick);
    if (cell.tickLength)
        object->setProperty("tickLength", (juce::int64)*cell.tickLength);
    if (cell.tickOffset)
        object->setProperty("tickOffset", (juce::int64)*cell.tickOffset);
    if (cell.type == CellUpdate::clip)
        object->setProperty("pattern", cell.pattern);
    if (cell.patternType)
        object->setProperty("patternType", *cell.patternType);
    if (cell.patternData)
        object->setProperty("patternData", *cell.patternData);
    if (cell.name)
        object->setProperty("name", *cell.name);
    if (cell.colour)
        object->setProperty("colour", cell.colour->toString());

    return result;
}

juce::var curveToVar(const CurveClip& curve)
{
    auto* object = new juce::DynamicObject(); // owned by the var below
    juce::var result(object);

    object->setProperty("id", curve.id);
    object->setProperty("position", (juce::int64)curve.position);
    object->setProperty("end", curve.end);

    // Becomes an array with the first append. A curve without segments therefore writes null here,
    // which curveFromVar reads as no segments.
    juce::var segments;
    for (const auto& segment : curve.segments)
    {
        auto* s = new juce::DynamicObject(); // owned by the var appended below
        juce::var entry(s);
        s->setProperty("start", segment.start);
        s->setProperty("curvature", segment.curvature);
        s->setProperty("length", (juce::int64)segment.length);
        segments.append(entry);
    }

    object->setProperty("segments", segments);
    return result;
}

// Gives nothing for an element that is not an object or has no known type word. Other missing or
// null fields do not refuse the cell: module and pattern fall back to 0, optional ones stay empty.
std::optional<CellUpdate> cellFromVar(const juce::var& element)
{
    if (element.getDynamicObject() == nullptr)
        return std::nullopt;

    const auto typeText = element["type"].toString();
    const auto* found = std::find_if(std::begin(typeNames), std::end(typeNames),
                                     [&typeText](const char* name) { return typeText == name; });
    if (!element.hasProperty("type") || found == std::end(typeNames))
        return std::nullopt;

    CellUpdate cell;
    cell.type = (std::int32_t)(found - std::begin(typeNames));
    cell.module = readInteger<std::int32_t>(element["module"]);

    if (isPresent(element, "rowOffset"))
        cell.rowOffset = readInteger<std::int32_t>(element["rowOffset"]);
    if (isPresent(element, "sourceRow"))
        cell.sourceRow = readInteger<std::int32_t>(element["sourceRow"]);
    if (isPresent(element, "startTick"))
        cell.startTick = readInteger<std::int64_t>(element["startTick"]);
    if (isPresent(element, "tickLength"))
        cell.tickLength = readInteger<std::int64_t>(element["tickLength"]);
    if (isPresent(element, "tickOffset"))
        cell.tickOffset = readInteger<std::int64_t>(element["tickOffset"]);
    if (isPresent(element, "patternType"))
        cell.patternType = element["patternType"].toString();
    if (isPresent(element, "patternData"))
        cell.patternData = element["patternData"].toString();
    if (isPresent(element, "name"))
        cell.name = element["name"].toString();
    // Reverses Colour::toString, which writes the ARGB value as hex digits.
    if (isPresent(element, "colour"))
        cell.colour = juce::Colour((juce::uint32)element["colour"].toString().getHexValue32());

    cell.pattern = cell.type == CellUpdate::clip ? readInteger<std::int32_t>(element["pattern"]) : 0;
    return cell;
}

// Refuses nothing: an element that is not an object yields a curve at 0 without segments. A
// missing curvature reads as 0 and is raised to 0.001; a negative length becomes 0, so ticks never
// run backwards along a curve read here.
CurveClip curveFromVar(const juce::var& element)
{
    CurveClip curve;
    curve.id = readInteger<std::int32_t>(element["id"]);
    curve.position = readInteger<std::int64_t>(element["position"]);
    curve.end = readDouble(element["end"]);

    if (const auto* segments = element["segments"].getArray())
        for (const auto& s : *segments)
            curve.segments.push_back({std::clamp(readDouble(s["start"]), 0.0, 1.0),
                                      std::clamp(readDouble(s["curvature"]), 0.001, 0.999),
                                      std::max<std::int64_t>(0, readInteger<std::int64_t>(s["length"]))});

    return curve;
}

} // namespace

std::int64_t ClipSet::earliestTick() const noexcept
{
    auto earliest = std::numeric_limits<std::int64_t>::max();

    for (const auto& cell : cells)
        if (cell.startTick)
            earliest = std::min(earliest, *cell.startTick);

    for (const auto& curve : curves)
    {
        auto tick = curve.position;
        for (const auto& segment : curve.segments)
        {
            // Takes the start of a segment before stepping past it. With position 960 and lengths
            // 480 and 240 the starts are 960 and 1440; a curve without segments adds nothing.
            earliest = std::min(earliest, tick);
            tick = saturatingAdd(tick, segment.length);
        }
    }

    return earliest;
}

std::int64_t ClipSet::latestTick() const noexcept
{
    std::int64_t latest = 0;

    for (const auto& cell : cells)
        if (cell.startTick && cell.tickLength)
            latest = std::max(latest, saturatingAdd(*cell.startTick, *cell.tickLength));

    for (const auto& curve : curves)
    {
        auto tick = curve.position;
        for (const auto& segment : curve.segments)
        {
            // Steps first, so that ends are compared: position 960 with lengths 480 and 240 gives
            // ends 1440 and 1680, and 1680 wins.
            tick = saturatingAdd(tick, segment.length);
            latest = std::max(latest, tick);
        }
    }

    return latest;
}

juce::String cellsToJson(const ClipSet& clips)
{
    auto* root = new juce::DynamicObject(); // owned by the var below
    juce::var result(root);

    if (!clips.cells.empty())
    {
        juce::var cells;
        for (const auto& cell : clips.cells)
            cells.append(cellToVar(cell));
        root->setProperty("cells", cells);
    }

    if (!clips.curves.empty())
    {
        juce::var curves;
        for (const auto& curve : clips.curves)
            curves.append(curveToVar(curve));
        root->setProperty("curves", curves);
    }

    return juce::JSON::toString(result, false, 15);
}

ClipSet cellsFromJson(const juce::String& text)
{
    if (text.length() > maxClipJsonLength || !nestingWithinLimit(text))
        return {};

    juce::var root;
    if (juce::JSON::parse(text, root).failed() || root.isVoid())
        return {};

    ClipSet clips;

    // A root that is no object, or a "cells" value that is no array, gives a null pointer here and
    // simply adds no cells.
    if (const auto* cells = root["cells"].getArray())
        for (const auto& element : *cells)
            if (auto cell = cellFromVar(element))
            {
                // A state text longer than any pattern writes is refused as a whole.
                if (cell->patternData && cell->patternData->length() > maxStateTextLength)
                    return {};
                clips.cells.push_back(std::move(*cell));
            }

    if (const auto* curves = root["curves"].getArray())
        for (const auto& element : *curves)
            clips.curves.push_back(curveFromVar(element));

    return clips;
}

} // namespace pattern
