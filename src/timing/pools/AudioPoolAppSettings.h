#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace audio
{
/**
    The program-wide choice of format, bit depth and quality in which audio
    recordings are written, kept in the settings file under "AudioPool":

    @code
    <AudioPool><Format>FLAC file</Format><BitDepth>16</BitDepth><Quality>0</Quality></AudioPool>
    @endcode

    The choice is always one the format can write: a stored choice is fitted
    to the format when it is read (a bit depth or quality the format does not
    offer is replaced as fitToFormat() decides), so a recording never ends up
    without a writer. A stored format name that the manager does not know is
    kept as it is; the recorder then writes the default format.

    Every read and change takes the lock: the message thread sets and reads,
    the recorder's thread reads once per file.
*/
class AudioPoolAppSettings
{
public:
    /** Reads the stored choice from the settings (not owned, may be null: then
        the choice lives only in memory), or makes, fits and stores the default. */
    explicit AudioPoolAppSettings(juce::PropertySet* settings);

    /** Stores the choice one last time. */
    ~AudioPoolAppSettings();

    juce::String getFormatName() const;
    /** A new name is fitted (bit depth, quality) and stored. */
    void setFormatName(const juce::String& name);

    int getBitDepth() const;
    void setBitDepth(int depth);

    std::optional<int> getQuality() const;
    void setQuality(std::optional<int> quality);

    /** Writes the "AudioPool" element into the settings, when there are settings. */
    void store();

    /** The manager's default format, or empty when it knows none. */
    void useDefaultFormat();

    /**
        Fits the bit depth and quality to the chosen format: 32 when offered,
        else 16, else 24, else the format's first depth; the first quality
        option when it has options, else none. An unknown format gives 32 and
        no quality.
    */
    void fitToFormat();

    /** The format of that name among the shared manager's formats; null when unknown. */
    static juce::AudioFormat* findFormat(const juce::String& name);

private:
    void refitStoredChoice();

    mutable juce::CriticalSection lock;
    juce::PropertySet* settings;
    juce::String formatName;
    int bitDepth = 32;
    std::optional<int> quality;

    JUCE_DECLARE_NON_COPYABLE(AudioPoolAppSettings)
};
} // namespace audio
