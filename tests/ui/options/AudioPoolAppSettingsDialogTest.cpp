/*
 * Tests the page on which the recording format, bit depth and quality are chosen, together with
 * the settings object behind it. Values are put into the settings, the recording choice is reread
 * from them, and a page is opened over it; the tests then compare what the page shows with what is
 * stored. Several pages live in an inner scope, because the quality is checked as stored only once
 * the page is destroyed. Rereading the choice afterwards shows that it reached the settings and
 * not just the object in memory.
 */
#include "OptionsRig.h"

#include "foundation/settings/PropertiesXml.h"
#include "ui/options/AudioPoolAppSettingsDialog.h"
#include "widgets/controls/RoundedDropDown.h"

#include <gtest/gtest.h>

namespace
{
class AudioExportPageTest : public editorrig::WindowTest
{
protected:
    /** Stores an "AudioPool" value as the settings file would hold it, and rereads the choice from it. */
    void store(const juce::String& xmlText)
    {
        // Text that doesn't parse gives null, and the assertion then leaves this helper before
        // anything is stored. It ends only the helper; the calling test carries on with the
        // failure recorded.
        auto xml = juce::parseXML(xmlText);
        ASSERT_NE(xml, nullptr);
        rig.settings().setValue("AudioPool", xml.get());
        rig.reloadRecording();
    }

    juce::String storedText() const
    {
        // The cast is needed because this method is const, while the settings are reached through
        // a non-const call on the rig.
        return const_cast<AudioExportPageTest*>(this)->rig.settings().getValue("AudioPool");
    }

    optionsrig::OptionsRig rig;
};

// Looks the id up by the visible text, so the tests don't depend on how formats are numbered.
// Without a match it returns the value for no selection.
int itemIdWithText(const DropDown& dropDown, const juce::String& text)
{
    for (const auto& item : dropDown.getItems())
        if (item.text == text)
            return item.id;
    return DropDown::noSelection;
}
} // namespace

TEST_F(AudioExportPageTest, ANewSettingsFileShowsWavAt32BitsWithoutQuality)
{
    // Removing the value before rereading makes the recording start as it would with no stored
    // choice at all.
    rig.settings().removeValue("AudioPool");
    rig.reloadRecording();
    ui::AudioPoolAppSettingsDialog page(*rig.recording);

    EXPECT_EQ(page.getFormatDropDown().getSelectedText(), "WAV file");
    EXPECT_EQ(page.getBitDepthDropDown().getSelectedId(), 32);
    EXPECT_FALSE(page.getQualityDropDown().isEnabled());
    EXPECT_FALSE(page.getQualityLabel().isEnabled());
}

TEST_F(AudioExportPageTest, AChosenQualityIsStoredWhenThePageGoesAndShownAgain)
{
    // Item ids are the quality plus 1, so 0 and 2 are chosen as ids 1 and 3. Quality 0 goes first
    // for a reason: the second pass opens with Ogg-Vorbis already chosen at quality 0, which is id
    // 1 too, so the check for the default holds in both passes.
    for (int quality : {0, 2})
    {
        {
            ui::AudioPoolAppSettingsDialog page(*rig.recording);
            auto& formats = page.getFormatDropDown();
            formats.setSelectedId(itemIdWithText(formats, "Ogg-Vorbis file"), true);
            EXPECT_EQ(rig.recording->getFormatName(), "Ogg-Vorbis file");
            EXPECT_TRUE(page.getQualityDropDown().isEnabled());
            // The format's default: the first option.
            EXPECT_EQ(page.getQualityDropDown().getSelectedId(), 1);
            page.getQualityDropDown().setSelectedId(quality + 1, true);
        }
        EXPECT_EQ(rig.recording->getQuality(), std::optional<int>(quality));

        rig.reloadRecording();
        ui::AudioPoolAppSettingsDialog again(*rig.recording);
        EXPECT_EQ(again.getFormatDropDown().getSelectedText(), "Ogg-Vorbis file");
        EXPECT_EQ(again.getQualityDropDown().getSelectedId(), quality + 1);
    }
}

TEST_F(AudioExportPageTest, EachRealChangeOfFormatResetsTheDepth)
{
    ui::AudioPoolAppSettingsDialog page(*rig.recording);
    auto& formats = page.getFormatDropDown();
    formats.setSelectedId(itemIdWithText(formats, "FLAC file"), true);
    // Read from the page instead of being written down, so the test holds whatever depth FLAC
    // starts with.
    const int flacDefault = page.getBitDepthDropDown().getSelectedId();
    EXPECT_EQ(flacDefault, rig.recording->getBitDepth());

    // Depths picked by hand must not outlive a change of format: 24 under FLAC gives way to 32
    // under WAV, and 16 under WAV gives way to FLAC's default.
    page.getBitDepthDropDown().setSelectedId(24, true);
    formats.setSelectedId(itemIdWithText(formats, "WAV file"), true);
    EXPECT_EQ(page.getBitDepthDropDown().getSelectedId(), 32);
    page.getBitDepthDropDown().setSelectedId(16, true);
    formats.setSelectedId(itemIdWithText(formats, "FLAC file"), true);
    EXPECT_EQ(page.getBitDepthDropDown().getSelectedId(), flacDefault);
}

TEST_F(AudioExportPageTest, OnlyTheDepthChangesWhenOnlyTheDepthWasChosen)
{
    {
        ui::AudioPoolAppSettingsDialog page(*rig.recording);
        page.getBitDepthDropDown().setSelectedId(24, true);
    }
    EXPECT_EQ(rig.recording->getFormatName(), "WAV file");
    EXPECT_EQ(rig.recording->getBitDepth(), 24);
}

TEST_F(AudioExportPageTest, HostileStoredChoicesShowDefaultsAndNothingInvalidIsWritten)
{
    struct Case
    {
        const char* stored;
        const char* shownFormat;
        int shownDepth;
        bool formatKept; ///< the stored name survives the page unchanged
    };
    // An unknown format is shown as WAV but its depth of 16 still counts. Depths of -1 and 0 are
    // replaced by 32, as is 16 for Ogg-Vorbis, and the huge quality falls back to the first
    // option.
    const Case cases[] = {
        {"<AudioPool><Format>zz</Format><BitDepth>16</BitDepth></AudioPool>", "WAV file", 16, true},
        {"<AudioPool><Format>WAV file</Format><BitDepth>-1</BitDepth></AudioPool>", "WAV file", 32, true},
        {"<AudioPool><Format>WAV file</Format><BitDepth>0</BitDepth></AudioPool>", "WAV file", 32, true},
        {"<AudioPool><Format>Ogg-Vorbis file</Format><BitDepth>16</BitDepth><Quality>1000000000</Quality>"
         "</AudioPool>",
         "Ogg-Vorbis file", 32, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        store(c.stored);
        // Taken before the page exists, so the comparison after its destruction shows whether
        // merely opening and closing the page rewrote the name.
        const auto storedName = rig.recording->getFormatName();
        {
            ui::AudioPoolAppSettingsDialog page(*rig.recording);
            EXPECT_EQ(page.getFormatDropDown().getSelectedText(), c.shownFormat);
            EXPECT_EQ(page.getBitDepthDropDown().getSelectedId(), c.shownDepth);
            if (page.getQualityDropDown().isEnabled())
            {
                EXPECT_EQ(page.getQualityDropDown().getSelectedId(), 1);
            }
        }
        EXPECT_EQ(rig.recording->getFormatName(), storedName);
        EXPECT_GT(rig.recording->getBitDepth(), 0);
        // The lookup can give null for a name that belongs to no format; depth and quality are
        // then not compared with a format's lists.
        if (auto* format = audio::AudioPoolAppSettings::findFormat(rig.recording->getFormatName()))
        {
            EXPECT_TRUE(format->getPossibleBitDepths().contains(rig.recording->getBitDepth()));
            if (auto quality = rig.recording->getQuality())
            {
                EXPECT_LT(*quality, format->getQualityOptions().size());
            }
        }
        // Looks at the raw stored text, as the object could report a sound depth while a bad one
        // was still saved. The closing bracket after 0 limits the first search to a depth of
        // exactly zero; the second finds any negative one.
        EXPECT_FALSE(storedText().contains("<BitDepth>0<") || storedText().contains("<BitDepth>-"))
            << storedText();
    }
}
