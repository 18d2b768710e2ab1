/*
 * Carries step data between rows and a JSON text on the clipboard. Copying walks the row groups,
 * collects the selected steps of each reference with their bounding rectangle, and writes them
 * with their original step numbers. Pasting reads the text back with its numbers clamped, finds a
 * target group for each copied group, opens a gap in insert mode, and then writes with one step
 * offset common to all groups. Rows are matched by category and format, and the landed rectangles
 * become the new selection.
 */
#include "sequencers/transforms/SequenceData.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/text/NumericHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace transform
{

namespace
{
// Copy tags the clipboard text with this and paste accepts only text with the same tag, so both
// must keep using one constant.
const juce::String kind = "sequence-data";

// The limits for numbers read from the clipboard. They keep later sums such as step + numSteps far
// inside the range of int.
constexpr int maxStep = 1024;
constexpr int maxSubRow = 127;
// The payload nests three deep (array, group, sequences); anything deeper is not ours.
constexpr int maxNesting = 8;

juce::String formatName(const RowRef& ref)
{
    switch (ref.kind)
    {
    case RowRef::rowKind:
        return "row";
    case RowRef::gridKind:
    case RowRef::subRowKind:
        return "grid";
    // An unknown kind gets no name, and fits() turns down references without one.
    default:
        return {};
    }
}

/** Six significant digits in the shortest form ("%g"), independent of the locale. */
juce::String formatValue(double value)
{
    char text[32];
    // to_chars writes no terminating zero, so the length is taken from the returned end.
    // 0.123456789 comes out as 0.123457.
    const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6).ptr;
    return juce::String(text, static_cast<size_t>(end - text));
}

juce::String formatData(const CopiedSequence& sequence)
{
    // Each step becomes a quoted piece, with commas between pieces. Row steps 0 and 1 with values
    // 0.5 and 0.25 give '0,0.5','1,0.25'; a grid cell at step 3, sub-row 2 gives '3,2,1'.
    // parseData relies on this field order.
    const bool grid = sequence.format == "grid";
    if (!grid && sequence.format != "row")
        return {};

    juce::String data;
    for (const auto& s : sequence.data)
    {
        if (data.isNotEmpty())
            data << ",";
        data << "'" << s.step << ",";
        if (grid)
            data << s.subRow << ",";
        data << formatValue(s.value) << "'";
    }
    return data;
}

/** Leading spaces, a sign and digits; saturates instead of overflowing. */
std::int64_t leadingInteger(juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';
    std::int64_t value = 0;
    while (p.isDigit())
    {
        // The cap of 2^40 is applied after each digit, so the next multiplication by ten stays
        // inside 64 bits. It is still beyond int, so a longer number ends up at the caller's
        // limit. Reading stops at the first other character: "12abc" gives 12, and text without
        // digits gives 0.
        value = std::min<std::int64_t>(value * 10 + (p.getAndAdvance() - '0'), std::int64_t(1) << 40);
    }
    return negative ? -value : value;
}

int limitedInteger(const juce::String& text, int low, int high)
{
    return static_cast<int>(std::clamp<std::int64_t>(leadingInteger(text.getCharPointer()), low, high));
}

int memberInteger(const juce::var& object, const char* name, int low, int high)
{
    const auto& v = object[name];
    // Numbers are also accepted as text, since a string member goes through the same digit parser
    // as the step data.
    if (v.isString())
        return limitedInteger(v.toString(), low, high);
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
    {
        // The clamp is done as double, before the cast, because casting a double outside the range
        // of int is undefined.
        const double d = static_cast<double>(v);
        // NaN is caught first, as std::clamp would hand it through to the cast.
        if (std::isnan(d))
            return std::clamp(0, low, high);
        return static_cast<int>(std::clamp(d, static_cast<double>(low), static_cast<double>(high)));
    }
    // A missing member or one of another type counts as 0, moved into the limits if 0 lies outside
    // them.
    return std::clamp(0, low, high);
}

bool memberBool(const juce::var& object, const char* name)
{
    const auto& v = object[name];
    // The writer stores this flag as the text "true" or "false"; any other string counts as false.
    if (v.isString())
        return v.toString() == "true";
    return static_cast<bool>(v);
}

/** Whether brackets outside strings nest no deeper than our own payload could. */
bool shallowEnough(const juce::String& text)
{
    // Runs before the JSON parser, so text that nests too deeply never reaches it. Brackets within
    // strings do not count, which is why strings and their escapes are followed here.
    int depth = 0;
    bool inString = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (c == '\\')
            {
                // Skips the escaped character, so that \" does not end the string.
                ++p;
                // Text may end right after a backslash; without this check the loop's own
                // increment would step past the terminator.
                if (p.isEmpty())
                    break;
            }
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // Depth is raised before the test, so the eighth level still passes and the ninth is
            // refused.
            if (++depth > maxNesting)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

/** The pieces of "data": split at commas outside single quotes, each without its quotes, split at commas. */
std::vector<CopiedStep> parseData(const juce::String& data, const juce::String& format)
{
    std::vector<CopiedStep> steps;
    // A row piece holds step and value, a grid piece step, sub-row and value. An unknown format
    // has no fields and so yields no steps.
    const int fields = format == "row" ? 2 : format == "grid" ? 3 : 0;
    if (fields == 0)
        return steps;

    std::vector<juce::String> pieces;
    juce::String piece;
    bool quoted = false;
    for (auto p = data.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The quote flips the state but also stays in the piece; the substring call further down
        // takes it off.
        if (c == '\'')
            quoted = !quoted;
        if (c == ',' && !quoted)
        {
            pieces.push_back(piece);
            piece.clear();
        }
        else
            piece += juce::String::charToString(c);
    }
    // The last piece has no comma after it and is added here. Empty data gives no piece at all.
    if (data.isNotEmpty())
        pieces.push_back(piece);

    for (const auto& p : pieces)
    {
        // Drops the first and last character. From '3,0.5','4,1' the first piece becomes 3,0.5 and
        // splits into step 3 and value 0.5.
        const auto inner = p.length() >= 2 ? p.substring(1, p.length() - 1) : juce::String();
        juce::StringArray parts;
        parts.addTokens(inner, ",", "");
        // A piece with the wrong number of fields is left out alone; the others are still read.
        if (parts.size() != fields)
            continue;

        CopiedStep s;
        s.step = limitedInteger(parts[0], 0, maxStep);
        s.subRow = fields == 3 ? limitedInteger(parts[1], 0, maxSubRow) : 0;
        const double value = parts[fields - 1].getDoubleValue();
        // Infinity and NaN become 0, so that no such value gets into a row.
        s.value = std::isfinite(value) ? value : 0.0;
        steps.push_back(s);
    }
    return steps;
}

bool fits(const CopiedGroup& copied, const RowGroup& group, bool exactly)
{
    // Each sequence needs a reference with its category and format, and with exactly also the row
    // key it was copied from. A copied group without sequences would fit any group, which is why
    // readSequenceData drops such groups.
    return std::all_of(copied.sequences.begin(), copied.sequences.end(),
                       [&](const CopiedSequence& sequence)
                       {
                           return std::any_of(group.refs.begin(), group.refs.end(),
                                              [&](const RowRef& ref)
                                              {
                                                  const auto format = formatName(ref);
                                                  return format.isNotEmpty() &&
                                                         ref.category == sequence.category &&
                                                         format == sequence.format &&
                                                         (!exactly || ref.rowKey == sequence.id);
                                              });
                       });
}

const RowRef* firstRefOfCategory(const RowGroup& group, const juce::String& category)
{
    for (const auto& ref : group.refs)
        if (ref.category == category)
            return &ref;
    return nullptr;
}

TransformItem* firstItem(std::vector<TransformItem>& items, int rowKey)
{
    for (auto& item : items)
        if (item.rowKey == rowKey)
            return &item;
    return nullptr;
}

bool matchesAnyCell(const RowGroup& group, const CellRegionList& cells)
{
    for (const auto& ref : group.refs)
        for (const auto& cell : cells.getEntries())
            if (ref.matches(cell))
                return true;
    return false;
}

/** Moves the steps at and after the paste position on by the copied length, leaving a gap to fill. */
void makeRoom(const std::set<RowRef>& refs, std::vector<TransformItem>& items, int pastePosition, int length)
{
    // The gap covers the steps from pastePosition up to, but not including, this one.
    const int end = pastePosition + length;
    for (const auto& ref : refs)
    {
        auto* item = firstItem(items, ref.rowKey);
        if (item == nullptr)
            continue;

        if (ref.kind == RowRef::rowKind && item->kind == TransformItem::valueRow && item->values != nullptr)
        {
            auto& v = *item->values;
            const int n = v.getNumSteps();
            // Goes from the last step down so that each source is read before it is overwritten.
            // With 8 steps, position 2 and length 3, steps 7, 6 and 5 take the values of 4, 3 and
            // 2, and steps 2 to 4 are then set to the default. What moves past the last step is
            // lost.
            for (int i = n - 1; i >= end; --i)
                v.set(i, v.get(i - length));
            for (int i = std::max(pastePosition, 0); i < std::min(n, end); ++i)
                v.set(i, item->defaultValue);
        }
        else if ((ref.kind == RowRef::gridKind || ref.kind == RowRef::subRowKind) &&
                 item->kind == TransformItem::gridRow && item->grid != nullptr)
        {
            auto& g = *item->grid;
            const int n = g.getNumSteps();
            // For a whole grid the index is its number of sub-rows, so they are all moved; for a
            // sub-row reference it is the single sub-row to move.
            const int firstRow = ref.kind == RowRef::gridKind ? 0 : ref.index;
            const int endRow =
                std::min(ref.kind == RowRef::gridKind ? ref.index : ref.index + 1, g.getNumRows());
            for (int r = std::max(firstRow, 0); r < endRow; ++r)
            {
                for (int i = n - 1; i >= end; --i)
                    g.set(r, i, g.get(r, i - length));
                for (int i = std::max(pastePosition, 0); i < std::min(n, end); ++i)
                    g.set(r, i, false);
            }
        }
    }
}

} // namespace

bool CopiedGroup::fitsByCategory(const RowGroup& group) const
{
    return fits(*this, group, false);
}

bool CopiedGroup::fitsExactly(const RowGroup& group) const
{
    return fits(*this, group, true);
}

juce::String writeSequenceData(const std::vector<CopiedGroup>& groups)
{
    juce::Array<juce::var> array;
    for (const auto& group : groups)
    {
        // The object is reference-counted; the juce::var made from it below takes over its
        // lifetime, so nothing here deletes it.
        auto* object = new juce::DynamicObject();
        object->setProperty("movable", group.movable ? "true" : "false");
        // Written only for movable groups; the reader uses index 0 for the others without looking
        // for this member.
        if (group.movable)
            object->setProperty("movable-index", group.movableIndex);

        juce::Array<juce::var> sequences;
        for (const auto& sequence : group.sequences)
        {
            auto* s = new juce::DynamicObject();
            s->setProperty("id", sequence.id);
            s->setProperty("category", sequence.category);
            s->setProperty("format", sequence.format);
            s->setProperty("data", formatData(sequence));
            s->setProperty("step", sequence.step);
            s->setProperty("subrow", sequence.subRow);
            s->setProperty("numSteps", sequence.numSteps);
            s->setProperty("numSubrows", sequence.numSubRows);
            sequences.add(juce::var(s));
        }
        object->setProperty("sequences", sequences);
        array.add(juce::var(object));
    }
    // Puts the whole array on one line. The step values are already text by now, so the decimal
    // places given here do not affect them.
    return juce::JSON::toString(array, true, 15);
}

std::vector<CopiedGroup> readSequenceData(const juce::String& text)
{
    std::vector<CopiedGroup> groups;
    // Must stay ahead of the parse call. Text that fails here, or that does not parse to an array,
    // gives an empty list.
    if (!shallowEnough(text))
        return groups;

    const auto parsed = juce::JSON::parse(text);
    const auto* array = parsed.getArray();
    if (array == nullptr)
        return groups;

    for (const auto& element : *array)
    {
        CopiedGroup group;
        group.movable = memberBool(element, "movable");
        group.movableIndex = group.movable ? memberInteger(element, "movable-index", 0, maxSubRow) : 0;

        if (const auto* sequences = element["sequences"].getArray())
            for (const auto& s : *sequences)
            {
                CopiedSequence sequence;
                sequence.format = s["format"].toString();
                sequence.category = s["category"].toString();
                // Row keys are not limited to a smaller range. The id is used only to recognise
                // the source row in fitsExactly, never as an index.
                sequence.id =
                    memberInteger(s, "id", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                sequence.step = memberInteger(s, "step", 0, maxStep);
                sequence.subRow = memberInteger(s, "subrow", 0, maxSubRow);
                sequence.numSteps = memberInteger(s, "numSteps", 0, maxStep);
                sequence.numSubRows = memberInteger(s, "numSubrows", 0, maxSubRow);
                sequence.data = parseData(s["data"].toString(), sequence.format);
                group.sequences.push_back(std::move(sequence));
            }

        // Without sequences a group has nothing to paste, yet it would fit the first free target
        // and keep it from a later group.
        if (!group.sequences.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

std::pair<int, int> copiedExtent(const std::vector<CopiedGroup>& groups)
{
    std::optional<int> first, last;
    for (const auto& group : groups)
        for (const auto& s : group.sequences)
        {
            first = first ? std::min(*first, s.step) : s.step;
            // The last step is inclusive. Sequences at step 4 with 2 steps and at step 6 with 4
            // steps give first 4, last 9 and so a length of 6.
            last = last ? std::max(*last, s.step + s.numSteps - 1) : s.step + s.numSteps - 1;
        }
    if (!first)
        return {0, 0};
    return {*first, *last - *first + 1};
}

CellRegionList pasteSequences(const std::vector<CopiedGroup>& groups,
                              const std::vector<const RowGroup*>& targets, const CellRegionList& unfiltered,
                              std::vector<TransformItem>& items, int stepOffset,
                              std::optional<int> verticalOffset)
{
    CellRegionList result;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // Targets run parallel to the copied groups and must be at least as many; null marks a
        // group that found no place.
        const auto* target = targets[g];
        if (target == nullptr)
            continue;

        for (const auto& sequence : groups[g].sequences)
        {
            const auto* ref = firstRefOfCategory(*target, sequence.category);
            auto* item = ref != nullptr ? firstItem(items, ref->rowKey) : nullptr;
            if (item == nullptr)
                continue;

            CellRegion pasted, bounds;
            if (item->kind == TransformItem::valueRow && item->values != nullptr)
            {
                const int n = item->values->getNumSteps();
                for (const auto& s : sequence.data)
                {
                    // The data keeps its source steps, so the offset is added to each one. Steps
                    // that land outside the row are dropped, not wrapped.
                    const int t = stepOffset + s.step;
                    if (t >= 0 && t < n)
                        item->values->set(
                            t, snapToInterval(s.value, item->minimum, item->maximum, item->interval));
                }
                pasted = {item->rowKey, stepOffset + sequence.step, 0, sequence.numSteps, 1};
                bounds = {item->rowKey, 0, 0, n, 1};
            }
            else if (item->kind == TransformItem::gridRow && item->grid != nullptr)
            {
                const int n = item->grid->getNumSteps();
                const int r = item->grid->getNumRows();
                int v = 0;
                if (item->pitchGrid)
                {
                    // In a pitch grid the top of the copied block is lined up with the top of the
                    // selection in that row. A block of 4 sub-rows from 60 and a selection ending
                    // at 72 give v = 72 - 4 - 60 = 8, so it lands on 68 to 71. Without a selection
                    // there it keeps its sub-rows.
                    const auto top = unfiltered.endSubRow(item->rowKey);
                    v = top ? *top - sequence.numSubRows - sequence.subRow : 0;
                    // A block that would start below 0 goes back to its copied sub-rows; one that
                    // would pass the reference's index is moved down to end there. With index 128,
                    // a block of 4 from 60 and v = 66 would reach 130, so v becomes 64.
                    if (sequence.subRow + v < 0)
                        v = 0;
                    else if (sequence.subRow + v + sequence.numSubRows > ref->index)
                        v = ref->index - sequence.numSubRows - sequence.subRow;
                }
                else if (groups[g].movable)
                    v = verticalOffset.value_or(0);
                else
                {
                    // Other grids line the lowest copied sub-row up with the lowest selected one
                    // in this row, or keep the copied sub-rows when the selection does not touch
                    // the row.
                    const auto low = unfiltered.minSubRow(item->rowKey);
                    v = low ? *low - sequence.subRow : 0;
                }

                for (const auto& s : sequence.data)
                {
                    const int sub = s.subRow + v;
                    const int t = stepOffset + s.step;
                    if (t >= 0 && t < n && sub >= 0 && sub < r)
                        item->grid->set(sub, t, s.value > 0.0);
                }
                // The result takes the whole copied rectangle, including steps that carried no
                // data, so that the new selection has the shape of the copied one.
                pasted = {item->rowKey, stepOffset + sequence.step, v + sequence.subRow, sequence.numSteps,
                          sequence.numSubRows};
                bounds = {item->rowKey, 0, 0, n, r};
            }
            else
                continue;

            // Cuts the rectangle to the row, since a paste near the end may reach beyond it; a
            // part that lies fully outside adds nothing.
            const auto landed = CellRegionList::intersect(pasted, bounds);
            if (!landed.isEmpty())
                result.add(landed);
        }
    }
    return result;
}

TransformResult CopyFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                std::vector<TransformItem>& items, int, int, juce::String& clipboard,
                                const juce::XmlElement*) const
{
    std::vector<CopiedGroup> copied;
    for (const auto& group : groups)
    {
        CopiedGroup out;
        out.movable = group.movable;
        out.movableIndex = group.movable ? group.movableIndex : 0;

        for (const auto& ref : group.refs)
        {
            // Groups may name rows that this call has no item for; they are passed over, and so
            // are references that no cell touches.
            const auto* item = firstItem(items, ref.rowKey);
            if (item == nullptr)
                continue;

            CopiedSequence sequence;
            sequence.id = ref.rowKey;
            sequence.category = ref.category;
            sequence.format = ref.kind == RowRef::rowKind ? "row" : "grid";
            std::optional<CellRegion> rect;

            for (const auto& cell : cells.getEntries())
            {
                if (!ref.matches(cell))
                    continue;
                // Matching cells may span more sub-rows than the reference stands for, so they are
                // cut down to its share first.
                const auto clipped = ref.clippedRegionFor(cell);
                if (!rect)
                    rect = clipped;
                else
                {
                    // Grows the bounding rectangle over the matching cells. Cells over steps 0 to
                    // 1 and 6 to 7 give a rectangle of 8 steps, while the data lists only the
                    // steps inside the cells.
                    const int step = std::min(rect->step, clipped.step);
                    const int subRow = std::min(rect->subRow, clipped.subRow);
                    const int stepEnd = std::max(rect->stepEnd(), clipped.stepEnd());
                    const int subRowEnd = std::max(rect->subRowEnd(), clipped.subRowEnd());
                    rect = CellRegion{ref.rowKey, step, subRow, stepEnd - step, subRowEnd - subRow};
                }

                for (int r = clipped.subRow; r < clipped.subRowEnd(); ++r)
                    for (int s = clipped.step; s < clipped.stepEnd(); ++s)
                    {
                        if (item->kind == TransformItem::gridRow && item->grid != nullptr)
                        {
                            // Only cells that are on are listed, with value 1; the rectangle
                            // stored beside the data tells how far the copied area reached.
                            if (r >= 0 && r < item->grid->getNumRows() && s >= 0 &&
                                s < item->grid->getNumSteps() && item->grid->get(r, s))
                                sequence.data.push_back({s, r, 1.0});
                        }
                        else if (item->kind == TransformItem::valueRow && item->values != nullptr)
                        {
                            if (s >= 0 && s < item->values->getNumSteps())
                                sequence.data.push_back({s, 0, item->values->get(s)});
                        }
                    }
            }

            if (!rect)
                continue;
            sequence.step = rect->step;
            sequence.numSteps = rect->numSteps;
            sequence.subRow = rect->subRow;
            sequence.numSubRows = rect->numSubRows;
            out.sequences.push_back(std::move(sequence));
        }

        if (!out.sequences.empty())
            copied.push_back(std::move(out));
    }

    // With nothing to copy, the clipboard keeps what it held and the result reports false.
    if (copied.empty())
        return {false, unfiltered};

    clipboard::makeText(clipboard, kind, writeSequenceData(copied));
    return {true, unfiltered};
}

TransformResult PasteFunc::apply(const CellRegionList& unfiltered, const CellRegionList&,
                                 std::vector<TransformItem>& items, int editScope, int insertMode,
                                 juce::String& clipboard, const juce::XmlElement*) const
{
    // Text of another kind is read as no groups at all, so nothing is pasted from it.
    const auto copied = clipboard::hasKind(clipboard, kind)
                            ? readSequenceData(clipboard::getPayload(clipboard))
                            : std::vector<CopiedGroup>();

    // The part to paste at: the index of the first movable group, in table order, that the
    // selection touches.
    std::optional<int> anchorIndex;
    for (const auto& group : groups)
        if (group.movable && matchesAnyCell(group, unfiltered))
        {
            anchorIndex = group.movableIndex;
            break;
        }

    // The lowest sub-row among the copied grid sequences, which serves as the reference point for
    // moving between parts.
    std::optional<int> gridTop;
    for (const auto& group : copied)
        for (const auto& s : group.sequences)
            if (s.format == "grid")
                gridTop = gridTop ? std::min(*gridTop, s.subRow) : s.subRow;

    std::optional<int> verticalOffset;
    // One offset moves all movable groups together. Data copied from parts 2 and 3 and pasted at
    // part 5 gets 5 - 2 = 3 and lands on parts 5 and 6. It is added both to the group index below
    // and to the sub-rows in pasteSequences, so both must be numbered alike.
    if (anchorIndex && gridTop)
        verticalOffset = *anchorIndex - *gridTop;

    const auto [copyFirst, copyLength] = copiedExtent(copied);
    // The first selected step, or 0 without a selection.
    const int pastePosition = std::clamp(unfiltered.minStep().value_or(0), 0, maxStep);
    // Keeps the distances between the copied rows: the earliest copied step lands on the paste
    // position and the rest follow. Copied from step 4 and pasted at 10, the offset is 6; pasting
    // further to the left makes it negative.
    const int stepOffset = pastePosition - copyFirst;

    std::vector<const RowGroup*> targets(copied.size(), nullptr);
    // Target groups already taken. Each one receives at most one copied group, so two copied parts
    // cannot land on top of each other.
    std::set<const RowGroup*> chosen;
    for (size_t g = 0; g < copied.size(); ++g)
    {
        const auto& cg = copied[g];
        std::vector<const RowGroup*> candidates;
        for (const auto& group : groups)
            if (chosen.count(&group) == 0 && cg.fitsByCategory(group))
                candidates.push_back(&group);
        if (candidates.empty())
            continue;

        const RowGroup* target = nullptr;
        if (verticalOffset && cg.movable)
        {
            // A movable group goes only to the part at its shifted index. If that part is absent
            // or taken, the target stays null and the group is left out, without falling back to
            // another candidate.
            for (const auto* c : candidates)
                if (c->movable && c->movableIndex == cg.movableIndex + *verticalOffset)
                {
                    target = c;
                    break;
                }
        }
        else if (candidates.size() == 1)
            target = candidates.front();
        else
        {
            // With several candidates, the first one with a selected row wins. Only row keys are
            // compared here, not sub-rows.
            for (const auto* c : candidates)
                if (std::any_of(c->refs.begin(), c->refs.end(),
                                [&](const RowRef& ref)
                                {
                                    return unfiltered.getEntries().end() !=
                                           std::find_if(unfiltered.getEntries().begin(),
                                                        unfiltered.getEntries().end(),
                                                        [&](const CellRegion& cell)
                                                        { return cell.rowKey == ref.rowKey; });
                                }))
                {
                    target = c;
                    break;
                }
            // Next choice is the group the data came from, recognised by its row keys, and after
            // that simply the first candidate.
            if (target == nullptr)
                for (const auto& group : groups)
                    if (chosen.count(&group) == 0 && cg.fitsExactly(group))
                    {
                        target = &group;
                        break;
                    }
            if (target == nullptr)
                target = candidates.front();
        }

        if (target != nullptr)
        {
            targets[g] = target;
            chosen.insert(target);
        }
    }

    // The gap must be opened before the paste below, or the shift would carry the pasted steps
    // along with it.
    if (insertMode != overwrite)
    {
        // A set, because groups can share a reference and shifting the same row twice would open
        // the gap twice.
        std::set<RowRef> refs;
        if (editScope == allRows)
        {
            for (const auto& group : groups)
                refs.insert(group.refs.begin(), group.refs.end());
        }
        else if (editScope == withDependencies)
        {
            // Shifts all rows of the groups that receive data, including rows for which nothing
            // was copied, so that their steps stay aligned.
            for (const auto* target : targets)
                if (target != nullptr)
                    refs.insert(target->refs.begin(), target->refs.end());
        }
        else
        {
            // Shifts only the rows that receive data. They are looked up by category just as in
            // pasteSequences, so the rows with a gap are the rows that get filled.
            for (size_t g = 0; g < copied.size(); ++g)
                if (targets[g] != nullptr)
                    for (const auto& s : copied[g].sequences)
                        if (const auto* ref = firstRefOfCategory(*targets[g], s.category))
                            refs.insert(*ref);
        }
        makeRoom(refs, items, pastePosition, copyLength);
    }

    return {true, pasteSequences(copied, targets, unfiltered, items, stepOffset, verticalOffset)};
}

} // namespace transform
