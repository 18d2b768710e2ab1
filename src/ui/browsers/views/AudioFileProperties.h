#pragma once

#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesProvider.h"
#include "widgets/properties/TextProperty.h"

#include <memory>

class PoolDesktop;

namespace audio
{
class AudioFile;
class AudioPool;

/**
    The "Audio File" sheet: one group "General" of seven rows, Name (the one
    editable row: a committed name renames the file on disk), Format,
    Channels, Length, Sample Rate, Bit Depth and File (a button that shows
    the file's folder). A file missing from disk shows its name and six "-",
    all read-only; a file outside the pool's trusted folders shows its name
    read-only. The file must outlive the sheet (its provider drops the
    sheet when the file leaves the pool). Message thread.
*/
class AudioFileProperties : public Properties
{
public:
    AudioFileProperties(PropertiesDisplay& display, EditorBase& editor, AudioFile& file,
                        PoolDesktop& desktop);

    void showProperties() override;
    PropertiesSettings& getUiState() override;

private:
    AudioFile& file;
    PoolDesktop& desktop;
};

/** The "Name" row's model: the file's name; a new name renames, refused or not, and both broadcast. */
class NameController : public TextProperty::Controller
{
public:
    explicit NameController(AudioFile& file) : file(file) {}

    juce::String getValue() const override;
    void setValue(const juce::String& text) override;

private:
    AudioFile& file;
};

/** Stands for a pool file in the sidebar until the file leaves its pool. */
std::shared_ptr<PropertiesProvider> makeAudioFileSheetProvider(AudioFile& file, PoolDesktop& desktop);
} // namespace audio
