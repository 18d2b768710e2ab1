#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Section.h"

/** The document section "MetronomeSettings". Setters announce only a change. Message thread. */
class MetronomeSettings : public Section, public Broadcaster
{
public:
    static constexpr double defaultVolume = (double)0.8f;

    bool isEnabled() const noexcept { return enabled; }
    void setEnabled(bool value);
    double getVolume() const noexcept { return volume; }
    /** Does not clamp; loading does. */
    void setVolume(double value);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override {}

    bool enabled = false;
    double volume = defaultVolume;
};
