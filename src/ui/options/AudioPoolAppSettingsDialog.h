#pragma once

#include "widgets/controls/DropDown.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RoundedDropDown;
namespace audio
{
class AudioPoolAppSettings;
}

namespace ui
{
/**
    The "Audio Export" page: the format, bit depth and quality in which the
    audio pool records. The format is stored the moment it is picked; bit depth
    and quality when the page goes, and only for the format shown when that is
    the stored one: an unknown stored format shows the first format without
    anything being written, and no format at all writes nothing. The settings
    outlive the page. Message thread.
*/
class AudioPoolAppSettingsDialog : public juce::Component, private DropDown::Listener
{
public:
    explicit AudioPoolAppSettingsDialog(audio::AudioPoolAppSettings& settings);
    ~AudioPoolAppSettingsDialog() override;

    RoundedDropDown& getFormatDropDown() noexcept { return *formatDropDown; }
    RoundedDropDown& getBitDepthDropDown() noexcept { return *bitDepthDropDown; }
    RoundedDropDown& getQualityDropDown() noexcept { return *qualityDropDown; }
    juce::Label& getQualityLabel() noexcept { return *qualityLabel; }

    void resized() override;

private:
    void dropDownChanged(DropDown*, int selectedId) override;
    juce::AudioFormat* selectedFormat() const;
    void updateFormats();
    void updateBitDepths();
    void updateQualities();

    audio::AudioPoolAppSettings& settings;
    std::unique_ptr<juce::Label> formatLabel;
    std::unique_ptr<RoundedDropDown> formatDropDown;
    std::unique_ptr<juce::Label> bitDepthLabel;
    std::unique_ptr<RoundedDropDown> bitDepthDropDown;
    std::unique_ptr<juce::Label> qualityLabel;
    std::unique_ptr<RoundedDropDown> qualityDropDown;

    JUCE_DECLARE_NON_COPYABLE(AudioPoolAppSettingsDialog)
};
} // namespace ui
