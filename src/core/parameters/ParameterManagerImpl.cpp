/*
 * Keeps each parameter's value normalised to 0..1, maps it onto a target range for the core and a
 * separate display range for text, and holds linked parameters together. A change enters through
 * setValue, which limits it, drops repeats and stores it; apply then sends the mapped value to the
 * core, and passToGroup copies it to the rest of a linked group. Writes look a slot up with find
 * and skip a bad index, while getters go through read and fall back on a default slot. setCount
 * has to come before the other slot set-up, because it replaces all slots.
 */
#include "core/parameters/ParameterManagerImpl.h"

#include "foundation/notification/AsyncCallback.h"
#include "foundation/parameters/ParameterCurve.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
bool areEqual(float a, float b) noexcept
{
    return std::abs(a - b) < ParameterManager::equalityTolerance;
}

float limitToUnit(float v) noexcept
{
    // NaN fails both comparisons and comes out unchanged, so callers have to reject it themselves.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The max is cut to a whole number before the step is worked out, and the range's min plays no
// part.
int stepOf(float value, float max) noexcept
{
    return parameterCurve::normalisedToStep(value, static_cast<int>(max));
}

/** The value mapped onto (min, max) by a curve code; 0 for codes outside 1 to 6. */
float mapOntoRange(int curve, float value, float min, float max) noexcept
{
    using namespace parameterCurve;

    switch (curve)
    {
    case ParameterManager::linearCurve:
        return linearToPlain(value, min, max);
    case ParameterManager::squaredCurve:
        return squareToPlain(value, min, max);
    case ParameterManager::squareRootCurve:
        return sqrtToPlain(value, min, max);
    case ParameterManager::cubedCurve:
        return cubeToPlain(value, min, max);
    case ParameterManager::cubeRootCurve:
        return cbrtToPlain(value, min, max);
    case ParameterManager::enumCurve:
        return static_cast<float>(stepOf(value, max));
    default:
        return 0.0f;
    }
}

// Relies on the curve codes being consecutive from linear to enum. The null curve falls outside,
// which is how apply knows not to call the core.
bool isMappedCurve(int curve) noexcept
{
    return curve >= ParameterManager::linearCurve && curve <= ParameterManager::enumCurve;
}

/** The value brought to that many decimals, halves away from zero, never "-0". */
juce::String formatDecimals(float value, int decimals)
{
    const auto places = juce::jlimit(0, 15, decimals);
    const auto scale = std::pow(10.0, places);
    // Rounding before printing settles the halves: 0.125 at 2 places becomes 12.5, rounds to 13
    // and prints as 0.13.
    auto rounded = std::round(static_cast<double>(value) * scale) / scale;

    // Negative zero compares equal to 0.0, so this drops its sign: -0.001 at 2 places prints as
    // 0.00.
    if (rounded == 0.0)
        rounded = 0.0;

    std::ostringstream text;
    // The classic locale keeps the decimal separator a point, whatever the global locale is.
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(places) << rounded;
    return juce::String(text.str());
}

/** A number must start the text (after blanks): an optional sign, then a digit or a point and a digit. */
bool startsWithNumber(const juce::String& text)
{
    auto t = text.trimStart();
    if (t.startsWithChar('-') || t.startsWithChar('+'))
        t = t.substring(1);
    if (t.startsWithChar('.'))
        t = t.substring(1);
    // "-.5" has been cut to "5" here and passes, while a lone "-" or "." leaves nothing and fails.
    return t.isNotEmpty() && juce::CharacterFunctions::isDigit(t[0]);
}
} // namespace

// Returned by read for an index outside the slots, so getters then answer with the defaults, such
// as an empty name and value 0.
const ParameterManagerImpl::Slot ParameterManagerImpl::freshSlot;

ParameterManagerImpl::ParameterManagerImpl(AsyncCallback& broadcaster, Core& coreToUse,
                                           UndoHistory::ModifiedFlag& modifiedFlag)
    : changeBroadcaster(broadcaster), core(coreToUse), modified(modifiedFlag)
{
}

ParameterManagerImpl::~ParameterManagerImpl() = default;

ParameterManagerImpl::Slot* ParameterManagerImpl::find(int index) noexcept
{
    return juce::isPositiveAndBelow(index, slots.size()) ? &slots[static_cast<size_t>(index)] : nullptr;
}

const ParameterManagerImpl::Slot& ParameterManagerImpl::read(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, slots.size()) ? slots[static_cast<size_t>(index)] : freshSlot;
}

// Sets the linked flag on the members, which makes setValue pass their changes on. In a sync group
// the first member's value is also copied to the others; without sync the values stay apart until
// one of them changes.
void ParameterManagerImpl::linkGroup(int group)
{
    if (!juce::isPositiveAndBelow(group, groups.size()))
        return;

    const auto& g = groups[static_cast<size_t>(group)];
    if (g.members.empty())
        return;

    const auto first = g.members.front();
    if (auto* slot = find(first))
        slot->linked.store(true);

    // passToGroup does not look at the linked flags, so the other members take the value although
    // they are flagged only below.
    if (g.sync)
        passToGroup(group, 0, getValue(first));

    for (size_t m = 1; m < g.members.size(); ++m)
        if (auto* slot = find(g.members[m]))
            slot->linked.store(true);
}

void ParameterManagerImpl::unlinkGroup(int group)
{
    if (!juce::isPositiveAndBelow(group, groups.size()))
        return;

    for (auto member : groups[static_cast<size_t>(group)].members)
        if (auto* slot = find(member))
            slot->linked.store(false);
}

// Sends the unchanged value again because the new range can map it to a different result. Going
// through setValue would not do, as it drops a value equal to the stored one.
void ParameterManagerImpl::setTargetRangeAndApply(int index, int curve, float min, float max)
{
    if (find(index) == nullptr)
        return;

    setTargetRange(index, curve, min, max);
    apply(index, 0);
}

// Builds a new vector because slots hold atomics and cannot be copied or moved. All earlier slot
// settings and values are lost, while keys and groups stay.
void ParameterManagerImpl::setCount(int count)
{
    slots = std::vector<Slot>(static_cast<size_t>(juce::jmax(0, count)));
}

int ParameterManagerImpl::getCount() const
{
    return static_cast<int>(slots.size());
}

// A negative number means no suffix: "Gain" with -1 stays "Gain", with 3 it becomes "Gain3".
void ParameterManagerImpl::setName(int index, const juce::String& base, int number)
{
    if (auto* slot = find(index))
        slot->name = number < 0 ? base : base + juce::String(number);
}

void ParameterManagerImpl::setSecondName(int index, const juce::String& name)
{
    if (auto* slot = find(index))
        slot->secondName = name;
}

// Only stores the range. The core hears of it at the next applied change, or at once through
// setTargetRangeAndApply.
void ParameterManagerImpl::setTargetRange(int index, int curve, float min, float max)
{
    if (auto* slot = find(index))
    {
        slot->targetCurve = curve;
        slot->targetMin = min;
        slot->targetMax = max;
    }
}

void ParameterManagerImpl::setDisplay(int index, int curve, float min, float max, int decimals,
                                      const juce::String& units)
{
    if (auto* slot = find(index))
    {
        slot->displayCurve = curve;
        slot->displayMin = min;
        slot->displayMax = max;
        slot->decimals = decimals;
        slot->units = units;
    }
}

void ParameterManagerImpl::setTextKind(int index, int kind)
{
    if (auto* slot = find(index))
        slot->textKind = kind;
}

bool ParameterManagerImpl::hasParameter(int) const
{
    return true;
}

int ParameterManagerImpl::getRestorePass(int index) const
{
    return read(index).restorePass;
}

void ParameterManagerImpl::setRestorePass(int index, int pass)
{
    if (auto* slot = find(index))
        slot->restorePass = pass;
}

void ParameterManagerImpl::setTrimCharacters(int index, const juce::String& characters)
{
    if (auto* slot = find(index))
        slot->trimCharacters = characters;
}

// The group's number is its position in the order of adding. A slot remembers one group, so a
// parameter listed in several passes its changes to the last one added.
void ParameterManagerImpl::addGroup(bool sync, const std::vector<int>& members)
{
    const auto group = static_cast<int>(groups.size());
    groups.push_back({sync, members});

    for (auto member : members)
        if (auto* slot = find(member))
            slot->group = group;
}

juce::String ParameterManagerImpl::getName(int index) const
{
    return read(index).name;
}

juce::String ParameterManagerImpl::getSecondName(int index) const
{
    return read(index).secondName;
}

juce::String ParameterManagerImpl::getText(int index) const
{
    return getTextForValue(index, getValue(index));
}

// An enum display takes its text from the core by step and ignores the text kind. Otherwise the
// value is first mapped onto the display range; the integer kind then cuts the fraction off, so
// 3.9 asks for the text of 3.
juce::String ParameterManagerImpl::getTextForValue(int index, float value) const
{
    const auto& slot = read(index);

    if (slot.displayCurve == enumCurve)
        return core.getParameterTextForInteger(index, stepOf(value, slot.displayMax));

    const auto shown = toDisplay(slot, value);

    switch (slot.textKind)
    {
    case formattedText:
        return formatDecimals(shown, slot.decimals) + slot.units;
    case integerText:
        return core.getParameterTextForInteger(index, static_cast<int>(shown));
    case providedText:
        return core.getParameterTextForValue(index, shown);
    default:
        return {};
    }
}

int ParameterManagerImpl::getNumSteps(int index) const
{
    const auto& slot = read(index);

    // Both ends count, so a display range of 0 to 4 has 5 steps.
    if (slot.displayCurve == enumCurve)
        return static_cast<int>(slot.displayMax - slot.displayMin) + 1;

    return 2147483647;
}

float ParameterManagerImpl::getValue(int index) const
{
    return read(index).value.load();
}

float ParameterManagerImpl::getDefaultValue(int index) const
{
    return read(index).defaultValue;
}

int ParameterManagerImpl::findByKey(const ParameterKey& key) const
{
    auto found = keys.find(key);
    return found != keys.end() ? found->second : -1;
}

// Searches all keys in key order, so the first match wins if an index has several. An index
// without one gets a default-built key.
ParameterKey ParameterManagerImpl::getKey(int index) const
{
    for (const auto& [key, stored] : keys)
        if (stored == index)
            return key;

    return {};
}

float ParameterManagerImpl::getDisplayMin(int index) const
{
    return read(index).displayMin;
}

float ParameterManagerImpl::getDisplayMax(int index) const
{
    return read(index).displayMax;
}

float ParameterManagerImpl::getDefaultDisplayValue(int index) const
{
    const auto& slot = read(index);
    return toDisplay(slot, slot.defaultValue);
}

juce::String ParameterManagerImpl::getUnits(int index) const
{
    return read(index).units;
}

juce::String ParameterManagerImpl::getCurveName(int index) const
{
    return getCurveNameForCode(read(index).displayCurve);
}

juce::String ParameterManagerImpl::getCurveNameForCode(int curve)
{
    static const char* const names[] = {"null",  "linear",   "squared", "squareroot",
                                        "cubed", "cuberoot", "enum"};
    return juce::isPositiveAndBelow(curve, 7) ? juce::String(names[curve]) : juce::String();
}

float ParameterManagerImpl::getDisplayValue(int index) const
{
    const auto& slot = read(index);
    return toDisplay(slot, slot.value.load());
}

float ParameterManagerImpl::toDisplay(const Slot& slot, float value) const
{
    return mapOntoRange(slot.displayCurve, value, slot.displayMin, slot.displayMax);
}

// Undoes the display curve to get back to a normalised value, then goes through setValue like any
// other change.
void ParameterManagerImpl::setDisplayValue(int offset, int index, float plainValue)
{
    const auto& slot = read(index);
    // Limiting comes before the curve is undone, as the square root of a negative number would be
    // NaN.
    const auto t = limitToUnit(parameterCurve::plainToLinear(plainValue, slot.displayMin, slot.displayMax));

    float normalised = t;
    switch (slot.displayCurve)
    {
    case squaredCurve:
        // The inverse of squaring: a quarter of the way up the range, t = 0.25, is reached at 0.5.
        normalised = std::sqrt(t);
        break;
    case squareRootCurve:
        normalised = t * t;
        break;
    case cubedCurve:
        normalised = std::pow(t, 0.33333334f);
        break;
    case cubeRootCurve:
        normalised = t * t * t;
        break;
    default:
        break;
    }

    setValue(offset, index, normalised);
}

void ParameterManagerImpl::setDefaultValue(int index, float value)
{
    if (auto* slot = find(index))
        slot->defaultValue = value;
}

// Divides by the target max, so the target range has to be set first. Step 2 with a max of 4 gives
// 0.5, and a step above the max is limited to 1.
void ParameterManagerImpl::setDefaultStep(int index, int step)
{
    if (auto* slot = find(index))
    {
        // A target max of 0 would make the default infinite or not a number.
        const auto value = static_cast<float>(step) / slot->targetMax;
        slot->defaultValue = std::isfinite(value) ? limitToUnit(value) : 0.0f;
    }
}

bool ParameterManagerImpl::isAtDefault(int index) const
{
    const auto& slot = read(index);
    return areEqual(slot.value.load(), slot.defaultValue);
}

// Only converts; the caller has to set the result. Text that cannot be understood gives the
// current value back, so a typing error changes nothing.
float ParameterManagerImpl::textToValue(int index, const juce::String& text) const
{
    const auto& slot = read(index);
    const auto current = slot.value.load();
    float result = current;

    if (slot.displayCurve >= linearCurve && slot.displayCurve <= cubeRootCurve)
    {
        // Without this check, text such as "abc" would be read as 0 and move the parameter.
        if (!startsWithNumber(text))
            return current;

        using namespace parameterCurve;
        const auto plain = text.getFloatValue();
        const auto min = slot.displayMin, max = slot.displayMax;

        switch (slot.displayCurve)
        {
        case linearCurve:
            result = plainToLinear(plain, min, max);
            break;
        case squaredCurve:
            result = plainToSquare(plain, min, max);
            break;
        case squareRootCurve:
            result = plainToSqrt(plain, min, max);
            break;
        case cubedCurve:
            result = plainToCube(plain, min, max);
            break;
        default:
            result = plainToCbrt(plain, min, max);
            break;
        }
    }
    else if (slot.displayCurve == enumCurve)
    {
        // Blanks, plus signs and the slot's trim characters are removed from both the typed text
        // and the step names, so they cannot prevent a match.
        const auto ignored = slot.trimCharacters + " +";
        auto normalise = [&ignored](const juce::String& t)
        { return t.toLowerCase().trimStart().removeCharacters(ignored); };

        const auto typed = normalise(text);
        const auto steps = getNumSteps(index);
        int match = -1;

        // A full match goes first: with steps "Saw 2" and "Saw", typing "saw" has to find the
        // second, though it also begins the first.
        for (int step = 0; step < steps && match < 0; ++step)
            if (normalise(core.getParameterTextForInteger(index, step)) == typed)
                match = step;

        for (int step = 0; step < steps && match < 0; ++step)
            if (normalise(core.getParameterTextForInteger(index, step)).startsWith(typed))
                match = step;

        if (match < 0)
            return current;

        // Step 2 of 5 becomes 2 / 4 = 0.5. A single step gives 0 / 0, which the check below turns
        // into the current value.
        result = static_cast<float>(match) / static_cast<float>(steps - 1);
    }

    // Has to come before the limiting, which would turn an infinite result into a plausible 0 or
    // 1.
    if (!std::isfinite(result))
        return current;

    return limitToUnit(result);
}

// emplace keeps an existing entry, so a key set twice stays with its first index.
void ParameterManagerImpl::setKey(int index, const ParameterKey& key)
{
    keys.emplace(key, index);
}

bool ParameterManagerImpl::listNames()
{
    return true;
}

void ParameterManagerImpl::setValue(int offset, int index, float value)
{
    auto* slot = find(index);

    // A host may send anything; a stored NaN would never compare equal again.
    if (slot == nullptr || std::isnan(value))
        return;

    const auto v = limitToUnit(value);

    // The first value is applied even if it equals the slot's initial 0; otherwise the core would
    // not hear of it.
    if (slot->hasValue.load())
    {
        const auto current = slot->value.load();

        if (areEqual(v, current))
            return;

        // Within the same enum step the core would get the same number, so the finer value is
        // stored without calling the core, marking the document or passing it to the group.
        if (slot->targetCurve == enumCurve && stepOf(current, slot->targetMax) == stepOf(v, slot->targetMax))
        {
            slot->value.store(v);
            return;
        }
    }
    else
    {
        slot->hasValue.store(true);
    }

    // The store has to come first, since apply reads the value back from the slot.
    slot->value.store(v);
    apply(index, offset);

    if (slot->linked.load())
        passToGroup(slot->group, offset, v);
}

// Does not check the index, so callers have to make sure that the slot exists. With a null target
// curve the core is not called, but the document is still marked and listeners are still told.
void ParameterManagerImpl::apply(int index, int offset)
{
    const auto& slot = slots[static_cast<size_t>(index)];

    if (isMappedCurve(slot.targetCurve))
        core.parameterChanged(
            index, offset, mapOntoRange(slot.targetCurve, slot.value.load(), slot.targetMin, slot.targetMax));

    if (!modified.isSet())
        modified.set(true);

    changeBroadcaster.triggerAsync();
}

// Writes the members directly instead of calling setValue, so linked members do not pass the value
// back and forth. The value is not limited here and has to be within 0..1 already.
void ParameterManagerImpl::passToGroup(int group, int offset, float value)
{
    if (!juce::isPositiveAndBelow(group, groups.size()))
        return;

    for (auto member : groups[static_cast<size_t>(group)].members)
    {
        auto* slot = find(member);
        if (slot == nullptr)
            continue;

        if (slot->hasValue.load())
        {
            const auto current = slot->value.load();

            // This also skips the parameter that started the change, as it already holds the
            // value.
            if (areEqual(current, value))
                continue;

            // Unlike in setValue, a member already on the same enum step keeps its own finer
            // value.
            if (slot->targetCurve == enumCurve &&
                stepOf(current, slot->targetMax) == stepOf(value, slot->targetMax))
                continue;
        }

        slot->hasValue.store(true);
        slot->value.store(value);
        apply(member, offset);
    }
}
