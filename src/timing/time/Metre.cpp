/*
 * Keeps the song's signature and tempo changes in two maps by bar, and stores and restores them as
 * XML. A change updates the maps first and broadcasts afterwards, so listeners read the new state.
 * Loading clears both maps, reads three kinds of child element in a fixed order and validates the
 * whole before it broadcasts. The readers insert with emplace, so that order decides which entry a
 * bar keeps.
 */
#include "timing/time/Metre.h"

#include "foundation/files/XmlHelpers.h"

#include <cmath>

namespace
{

// A bar index read from a document: refused below 0 and above the supported range.
bool readBar(const juce::XmlElement& child, int& bar)
{
    // The fallback of -1 lets the range check also refuse a child without a bar. The value is
    // compared as 64 bits before it is narrowed, so a huge number cannot wrap into the range.
    const auto value = xml::getChildInt64(child, "Bar", -1);
    if (value < 0 || value > metre::maxBarIndex)
        return false;

    bar = static_cast<int>(value);
    return true;
}

// A stored tempo must be a positive number; within that the editors' range is enforced by clamping,
// so every tempo that a setter took and a document saved loads again.
bool readTempoValue(double value, double& bpm)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; isfinite then stops infinity, which would otherwise be clamped to a plausible
    // tempo.
    if (!(value > 0.0) || !std::isfinite(value))
        return false;

    bpm = metre::clampTempo(value);
    return true;
}

} // namespace

Metre::Metre()
{
    setDefault();
}

void Metre::setTimeSignature(int bar, const metre::TimeSignature& signature)
{
    timeSignatures[bar] = signature;
    broadcast();
}

void Metre::setTempo(int bar, const double& bpm)
{
    tempos[bar] = bpm;
    broadcast();
}

void Metre::removeTimeSignature(int bar)
{
    timeSignatures.erase(bar);
    broadcast();
}

void Metre::removeTempo(int bar)
{
    tempos.erase(bar);
    broadcast();
}

bool Metre::doSave(juce::XmlElement& element)
{
    if (timeSignatures.empty() && tempos.empty())
        return false;

    for (const auto& [bar, sig] : timeSignatures)
    {
        auto* child = element.createNewChildElement("Sig");
        xml::addChildText(*child, "Bar", bar);
        xml::addChildText(*child, "Num", static_cast<int>(sig.numerator));
        xml::addChildText(*child, "Denom", static_cast<int>(sig.denominator));
    }

    for (const auto& [bar, bpm] : tempos)
    {
        auto* child = element.createNewChildElement("Tempo");
        xml::addChildText(*child, "Bar", bar);
        xml::addChildText(*child, "BPM", bpm);
    }

    return true;
}

bool Metre::doLoad(const juce::XmlElement& element)
{
    // Both maps must be empty first, because the readers do not overwrite. A bar keeps the first
    // entry read for it, so "Modulation" children take precedence over "Sig" and "Tempo" ones. A
    // refused child ends the load without a broadcast and leaves the maps as filled so far.
    timeSignatures.clear();
    tempos.clear();

    for (auto* child : element.getChildWithTagNameIterator("Modulation"))
        if (!readLegacy(*child))
            return false;

    for (auto* child : element.getChildWithTagNameIterator("Sig"))
        if (!readSignature(*child))
            return false;

    for (auto* child : element.getChildWithTagNameIterator("Tempo"))
        if (!readTempo(*child))
            return false;

    if (!isValid())
        return false;

    broadcast();
    return true;
}

bool Metre::readLegacy(const juce::XmlElement& child)
{
    int bar = 0;
    const auto numerator = xml::getChildInt(child, "Numerator", -1);
    const auto denominator = xml::getChildInt(child, "Denominator", -1);
    const auto tempo = xml::getChildDouble(child, "Tempo", -1.0);

    // Zero passes here because it has a meaning below: a numerator or tempo of 0 says that this
    // bar does not change that value. The negated comparison also refuses a NaN tempo.
    if (!readBar(child, bar) || numerator < 0 || denominator < 0 || !(tempo >= 0.0))
        return false;

    if (numerator != 0)
        timeSignatures.emplace(bar, metre::TimeSignature(numerator, denominator));

    double bpm = 0.0;
    if (tempo > 0.0)
    {
        if (!readTempoValue(tempo, bpm))
            return false;

        tempos.emplace(bar, bpm);
    }

    return true;
}

bool Metre::readSignature(const juce::XmlElement& child)
{
    int bar = 0;
    const auto numerator = xml::getChildInt(child, "Num", -1);
    const auto denominator = xml::getChildInt(child, "Denom", -1);

    if (!readBar(child, bar) || numerator < 0 || denominator < 0)
        return false;

    // Only negative numbers are refused above; whether the signature is acceptable is decided for
    // all entries together in isValid.
    timeSignatures.emplace(bar, metre::TimeSignature(numerator, denominator));
    return true;
}

bool Metre::readTempo(const juce::XmlElement& child)
{
    int bar = 0;
    double bpm = 0.0;

    if (!readBar(child, bar) || !readTempoValue(xml::getChildDouble(child, "BPM", -1.0), bpm))
        return false;

    tempos.emplace(bar, bpm);
    return true;
}

bool Metre::isValid() const
{
    // Both maps need an entry at bar 0 so that a signature and a tempo are in force from the start
    // of the song. Tempos need no range check here, since readTempoValue has already clamped them.
    if (timeSignatures.count(0) == 0 || tempos.count(0) == 0)
        return false;

    for (const auto& entry : timeSignatures)
        if (!metre::isAcceptedSignature(entry.second))
            return false;

    return true;
}

void Metre::doSetDefault()
{
    // Cleared first because emplace would leave an existing entry at bar 0 unchanged. One
    // broadcast follows once both maps are complete.
    timeSignatures.clear();
    tempos.clear();
    timeSignatures.emplace(0, metre::TimeSignature(4, 4));
    tempos.emplace(0, 120.0);
    broadcast();
}
