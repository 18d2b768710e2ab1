/*
 * Tests how the choice of export format, bit depth and quality is stored and kept writable.
 * AudioPoolAppSettings reads the choice from the "AudioPool" entry of a property set, fits depth
 * and quality to the named format and writes changes back; without a property set it keeps the
 * choice in memory. The format name links the choice to the formats of the one shared manager. The
 * last test passes fitted values to real writers and reads the files back.
 */
#include "PoolTestSupport.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPoolAppSettings.h"

#include <gtest/gtest.h>

using audio::AudioFormatManagerSingleton;
using audio::AudioPoolAppSettings;

namespace
{
/** Settings that count how often a value is written. */
class CountingSettings : public juce::PropertySet
{
public:
    int writes = 0;

protected:
    // PropertySet calls this when a stored value has changed, so setting the entry once counts
    // once.
    void propertyChanged() override { ++writes; }
};

std::unique_ptr<juce::XmlElement> storedChoice(const juce::String& text)
{
    return juce::parseXML(text);
}
} // namespace

TEST(AudioExportSettings, TheSharedManagerKnowsTheFourFormatsWithWavAsDefault)
{
    auto& manager = AudioFormatManagerSingleton::getInstance().getManager();

    // Asserted rather than expected, because the lines below dereference the formats at indexes 0
    // to 3.
    ASSERT_EQ(manager.getNumKnownFormats(), 4);
    EXPECT_EQ(manager.getKnownFormat(0)->getFormatName(), "WAV file");
    EXPECT_EQ(manager.getKnownFormat(1)->getFormatName(), "AIFF file");
    EXPECT_EQ(manager.getKnownFormat(2)->getFormatName(), "FLAC file");
    EXPECT_EQ(manager.getKnownFormat(3)->getFormatName(), "Ogg-Vorbis file");
    EXPECT_EQ(manager.getDefaultFormat()->getFormatName(), "WAV file");
    EXPECT_EQ(&AudioFormatManagerSingleton::getInstance(), &AudioFormatManagerSingleton::getInstance());
}

TEST(AudioExportSettings, ChoosingAFormatFitsBitDepthAndQualityToIt)
{
    struct Case
    {
        const char* format;
        int bitDepth;
        std::optional<int> quality;
    };

    // Each case arrives from FLAC with 16 bits and quality 0. WAV must therefore raise the depth
    // to 32 and drop the quality, Ogg-Vorbis raises the depth and keeps a quality, and AIFF drops
    // the quality but stays at 16. A name that no format has is kept, with 32 bits and no quality.
    const Case cases[] = {
        {"WAV file", 32, std::nullopt}, {"AIFF file", 16, std::nullopt},      {"FLAC file", 16, 0},
        {"Ogg-Vorbis file", 32, 0},     {"No such format", 32, std::nullopt},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        juce::PropertySet settings;
        AudioPoolAppSettings choice(&settings);
        choice.setFormatName("AIFF file"); // start somewhere else, so every case is a change
        choice.setFormatName("FLAC file");
        choice.setFormatName(c.format);

        EXPECT_EQ(choice.getFormatName(), c.format);
        EXPECT_EQ(choice.getBitDepth(), c.bitDepth);
        EXPECT_EQ(choice.getQuality(), c.quality);
    }
}

TEST(AudioExportSettings, FirstStartStoresWavWith32BitsAndNoQuality)
{
    juce::PropertySet settings;
    AudioPoolAppSettings choice(&settings);

    EXPECT_EQ(choice.getFormatName(), "WAV file");
    EXPECT_EQ(choice.getBitDepth(), 32);
    EXPECT_FALSE(choice.getQuality().has_value());

    // No setter was called, so the constructor itself has stored the defaults. A missing quality
    // is written as no element at all, not as an empty one.
    auto stored = settings.getXmlValue("AudioPool");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<AudioPool><Format>WAV file</Format><BitDepth>32</BitDepth></AudioPool>");
}

TEST(AudioExportSettings, ChoosingFlacStoresAllThreeAndWavAfterwardsDropsTheQuality)
{
    juce::PropertySet settings;
    AudioPoolAppSettings choice(&settings);

    choice.setFormatName("FLAC file");
    auto stored = settings.getXmlValue("AudioPool");
    EXPECT_EQ(stored->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<AudioPool><Format>FLAC file</Format><BitDepth>16</BitDepth><Quality>0</Quality></AudioPool>");

    // Going back must refit both values, since 16 bits and quality 0 were right for FLAC.
    choice.setFormatName("WAV file");
    EXPECT_EQ(choice.getBitDepth(), 32);
    EXPECT_FALSE(choice.getQuality().has_value());
}

TEST(AudioExportSettings, AStoredChoiceTheFormatCannotWriteIsFittedWhenRead)
{
    struct Case
    {
        const char* stored;
        const char* format;
        int bitDepth;
        std::optional<int> quality;
    };

    // A depth the format can write is kept, like 24 for AIFF and FLAC; another is replaced, so
    // AIFF turns 32 into 16 and WAV turns 12 into 32. FLAC keeps quality 5, but a missing one or
    // 99 becomes 0, and WAV drops its 3. With the unknown name "Tape" there is nothing to fit to,
    // so even 12 stays. An empty entry gives an empty name and 32 bits.
    const Case cases[] = {
        // AIFF has no 32-bit writer: left as stored, every take would be an empty, deleted file.
        {"<AudioPool><Format>AIFF file</Format><BitDepth>32</BitDepth></AudioPool>", "AIFF file", 16,
         std::nullopt},
        {"<AudioPool><Format>AIFF file</Format><BitDepth>24</BitDepth></AudioPool>", "AIFF file", 24,
         std::nullopt},
        {"<AudioPool><Format>FLAC file</Format><BitDepth>24</BitDepth></AudioPool>", "FLAC file", 24, 0},
        {"<AudioPool><Format>FLAC file</Format><BitDepth>24</BitDepth><Quality>99</Quality></AudioPool>",
         "FLAC file", 24, 0},
        {"<AudioPool><Format>FLAC file</Format><BitDepth>16</BitDepth><Quality>5</Quality></AudioPool>",
         "FLAC file", 16, 5},
        {"<AudioPool><Format>WAV file</Format><BitDepth>12</BitDepth><Quality>3</Quality></AudioPool>",
         "WAV file", 32, std::nullopt},
        // An unknown name stays; the recorder falls back to the default format.
        {"<AudioPool><Format>Tape</Format><BitDepth>12</BitDepth></AudioPool>", "Tape", 12, std::nullopt},
        {"<AudioPool/>", "", 32, std::nullopt},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        juce::PropertySet settings;
        settings.setValue("AudioPool", storedChoice(c.stored).get());

        // The fitting happens while reading: the getters below are checked without a setter being
        // called first.
        AudioPoolAppSettings choice(&settings);
        EXPECT_EQ(choice.getFormatName(), c.format);
        EXPECT_EQ(choice.getBitDepth(), c.bitDepth);
        EXPECT_EQ(choice.getQuality(), c.quality);
    }
}

TEST(AudioExportSettings, SettingAValueItAlreadyHasWritesNothing)
{
    CountingSettings settings;
    AudioPoolAppSettings choice(&settings);
    // Taken after construction, because storing the first defaults already counts as a write.
    const auto writes = settings.writes;

    choice.setBitDepth(choice.getBitDepth());
    choice.setQuality(choice.getQuality());
    choice.setFormatName(choice.getFormatName());
    EXPECT_EQ(settings.writes, writes);

    // The depth was 32, so this is a real change and must cost exactly one write.
    choice.setBitDepth(16);
    EXPECT_EQ(settings.writes, writes + 1);
}

TEST(AudioExportSettings, WithoutSettingsTheChoiceLivesInMemory)
{
    // Null is allowed here. The expected 32 bits and quality 0 match the case with settings above,
    // so fitting does not depend on storage.
    AudioPoolAppSettings choice(nullptr);
    choice.setFormatName("Ogg-Vorbis file");

    EXPECT_EQ(choice.getBitDepth(), 32);
    EXPECT_EQ(choice.getQuality(), std::optional<int>(0));
}

TEST(AudioExportSettings, EveryFittedFormatWritesAFileItsReaderReadsBack)
{
    pooltest::TempFolder folder;
    const char* formats[] = {"WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file"};

    for (auto* name : formats)
    {
        SCOPED_TRACE(name);
        // A fresh choice for each format, so depth and quality come from the fitting alone and not
        // from the format before.
        AudioPoolAppSettings choice(nullptr);
        choice.setFormatName(name);

        auto* format = AudioPoolAppSettings::findFormat(name);
        ASSERT_NE(format, nullptr);

        // The extension matters, because the manager uses it to find the format that reads the
        // file back.
        const auto file = folder / ("take" + format->getFileExtensions()[0]);
        constexpr int frames = 22050;
        juce::AudioBuffer<float> buffer(2, frames);

        for (int i = 0; i < frames; ++i)
        {
            buffer.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
            buffer.setSample(1, i, 0.25f * std::sin(0.03f * static_cast<float>(i)));
        }

        {
            // The writer takes over the stream only if it was created, so the unique_ptr lets go
            // after that check; releasing earlier would leak the stream on failure. The end of
            // this block destroys the writer, which completes and closes the file before the
            // reader opens it.
            auto stream = std::make_unique<juce::FileOutputStream>(file);
            ASSERT_TRUE(stream->openedOk());
            // Formats without a quality setting are given 0.
            std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(
                stream.get(), 48000.0, 2, choice.getBitDepth(), {}, choice.getQuality().value_or(0)));
            ASSERT_NE(writer, nullptr);
            stream.release();
            ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, frames));
        }

        auto& manager = AudioFormatManagerSingleton::getInstance().getManager();
        std::unique_ptr<juce::AudioFormatReader> reader(manager.createReaderFor(file));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->getFormatName(), name);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->sampleRate, 48000.0);
        // The length must match to the frame, for the lossy Ogg-Vorbis format too.
        EXPECT_EQ(reader->lengthInSamples, frames);
    }
}
