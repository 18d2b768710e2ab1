#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/time/TimeSignature.h"
#include "values/attributes/Section.h"

#include <map>

/**
    The document section "Metre": the song's time-signature and tempo changes,
    each keyed by the 0-based bar at which it takes effect.

    A new or reset Metre holds 4/4 and 120 BPM at bar 0. After a reset or a
    successful load both maps hold an entry at bar 0, every bar lies in
    0..metre::maxBarIndex, every signature is accepted and every tempo lies in
    metre::minTempo..metre::maxTempo. The setters do not check values: editors
    clamp first and go through the undoable actions of MetreActions.h.

    Every change broadcasts once, after the maps changed. Message thread only;
    the audio thread reads the published metre::MetreSnapshot instead.
*/
class Metre : public Section, public Broadcaster
{
public:
    using TimeSignatures = std::map<int, metre::TimeSignature>;
    using Tempos = std::map<int, double>;

    Metre();

    const TimeSignatures& getTimeSignatures() const noexcept { return timeSignatures; }
    const Tempos& getTempos() const noexcept { return tempos; }

    /** Replaces or inserts the entry at the bar, then broadcasts. */
    void setTimeSignature(int bar, const metre::TimeSignature& signature);
    void setTempo(int bar, const double& bpm);

    /** Erases the entry at the bar if there is one; broadcasts either way. */
    void removeTimeSignature(int bar);
    void removeTempo(int bar);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override {}

    bool readLegacy(const juce::XmlElement& child);
    bool readSignature(const juce::XmlElement& child);
    bool readTempo(const juce::XmlElement& child);
    bool isValid() const;

    TimeSignatures timeSignatures;
    Tempos tempos;
};
