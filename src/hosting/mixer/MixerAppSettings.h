#pragma once

#include <juce_core/juce_core.h>

namespace mixer
{

class Mixer;

/**
    The mixer's processing switches kept in the settings file under "Mixer": an
    element "Mixer" with the children "MulticoreApp", "MulticorePlugin" and
    "Pdc", each "true" or "false" ("1" and "0" are read too; a missing child or
    other text keeps the default).

    Reads the settings at construction and applies them to the mixer's
    processing graph, and writes them back on destruction. Either the mixer or
    the settings may be null: without settings nothing is read or written,
    without a mixer nothing is applied.

    Owned by the processor core. Message thread.
*/
class MixerAppSettings
{
public:
    MixerAppSettings(Mixer* mixer, juce::PropertySet* settings);
    ~MixerAppSettings();

    /** Multi-core rendering of the running form (standalone program or plug-in). */
    bool isMulticore() const noexcept;
    void setMulticore(bool enabled);

    bool isMulticoreApp() const noexcept { return multicoreApp; }
    bool isMulticorePlugin() const noexcept { return multicorePlugin; }

    bool isDelayCompensation() const noexcept { return delayCompensation; }
    void setDelayCompensation(bool enabled);

    /** Writes the "Mixer" key; does nothing without settings. */
    void save() const;

    /** Hands the delay compensation and the running form's multi-core switch to the mixer's
        filter graph and rebuilds it, so that they take effect at once. */
    void apply();

private:
    void read();

    Mixer* mixer;
    juce::PropertySet* settings;
    bool multicoreApp = true;
    bool multicorePlugin = false;
    bool delayCompensation = true;

    JUCE_DECLARE_NON_COPYABLE(MixerAppSettings)
};

} // namespace mixer
