/*
 * Builds the property sheet for one audio file and the provider that makes such sheets on request.
 * The provider listens to the pool and, once the file is no longer in it, forgets the file and
 * announces that it is disposed. The sheet reads the file's details when its rows are built, and
 * the name row writes back through NameController, which renames the file and then broadcasts from
 * both file and pool.
 */
#include "ui/browsers/views/AudioFileProperties.h"

#include "foundation/files/Locations.h"
#include "foundation/text/TimeAndSizeText.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioPool.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ButtonProperty.h"

namespace audio
{
namespace
{
// Looks up the path at the click rather than when the row is built, so a rename in between is
// followed.
class ShowInFinder : public ButtonProperty::Controller
{
public:
    ShowInFinder(AudioFile& f, PoolDesktop& d) : file(f), desktop(d) {}
    void buttonClicked() override { desktop.reveal(juce::File(file.getPath())); }

private:
    AudioFile& file;
    PoolDesktop& desktop;
};

std::unique_ptr<TextProperty> textRow(const juce::String& label,
                                      std::unique_ptr<TextProperty::Controller> model,
                                      TextProperty::Access access)
{
    return std::make_unique<TextProperty>(label, 1, std::move(model), makeTextEditor(), access,
                                          TextProperty::Mode::singleLine);
}

// The text is handed over as a fixed string, so the row does not follow later changes to the file.
std::unique_ptr<TextProperty> fixedRow(const juce::String& label, const juce::String& text)
{
    return textRow(label, std::make_unique<TextProperty::FixedStringController>(text),
                   TextProperty::Access::readOnly);
}

// Holds the pool by its own reference, taken while the file is known to exist, so it can go on
// asking the pool about the file without going through the file. A null file marks the provider as
// disposed.
class AudioFileProvider : public PropertiesProvider, private Broadcaster::Listener
{
public:
    AudioFileProvider(AudioFile& f, PoolDesktop& d) : pool(f.getPool()), file(&f), desktop(d)
    {
        pool.addListener(this);
    }

    ~AudioFileProvider() override
    {
        // A null file means broadcasterChanged() has already ended the registration.
        if (file != nullptr)
            pool.removeListener(this);
    }

    juce::String getPropertiesTitle() override { return "Audio File"; }

    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        if (file == nullptr)
            return nullptr;

        return std::make_unique<AudioFileProperties>(display, editor, *file, desktop);
    }

private:
    // The pool deletes an entry before it broadcasts: the file is compared, never reached.
    void broadcasterChanged(Broadcaster&) override
    {
        // Other changes to the pool end here, as long as the file is still one of its entries.
        if (file == nullptr || pool.containsFile(file))
            return;

        // Cleared before the notification, so a createProperties() call made in response gets null
        // instead of a sheet on a deleted file.
        file = nullptr;
        pool.removeListener(this);
        notifyDisposed();
    }

    AudioPool& pool;
    AudioFile* file;
    PoolDesktop& desktop;
};
} // namespace

AudioFileProperties::AudioFileProperties(PropertiesDisplay& display, EditorBase& editor, AudioFile& f,
                                         PoolDesktop& d)
    : Properties(display, editor), file(f), desktop(d)
{
}

PropertiesSettings& AudioFileProperties::getUiState()
{
    return file.getPropertiesSettings();
}

void AudioFileProperties::showProperties()
{
    const auto info = file.getInfo();
    auto* group = addGroup("General");

    // Tested on disk at the time the rows are built. The rows here are fixed, so the name of a
    // missing file cannot be edited and there is no button to show its folder.
    if (!juce::File(file.getPath()).existsAsFile())
    {
        group->addProperty(fixedRow("Name", file.getName()));

        for (auto* label : {"Format", "Channels", "Length", "Sample Rate", "Bit Depth", "File"})
            group->addProperty(fixedRow(label, "-"));

        return;
    }

    // Whole seconds, rounded down: 100000 samples at 44100 Hz are 2.26 s and give 2. A rate of 0
    // skips the division, and the limit of 2.0e9 stays below the largest 32-bit int (2147483647),
    // so the cast cannot overflow.
    const auto seconds = info.sampleRate > 0
                             ? static_cast<int>(juce::jlimit<double>(
                                   0.0, 2.0e9, static_cast<double>(info.lengthInSamples) / info.sampleRate))
                             : 0;

    // A file the program may not rename shows its name read-only rather than refusing every edit.
    const auto nameAccess = file.getPool().isTrustedFile(file.getPath()) ? TextProperty::Access::editable
                                                                         : TextProperty::Access::readOnly;
    group->addProperty(textRow("Name", std::make_unique<NameController>(file), nameAccess));
    group->addProperty(fixedRow("Format", info.formatName));
    group->addProperty(fixedRow("Channels", juce::String(info.numChannels)));
    group->addProperty(fixedRow("Length", formatDuration(seconds, true)));
    group->addProperty(fixedRow("Sample Rate", juce::String(info.sampleRate) + " Hz"));
    group->addProperty(fixedRow("Bit Depth", juce::String(info.bitsPerSample)));
    group->addProperty(std::make_unique<ButtonProperty>("File", 1, 100, filesystem::showDirectoryLabel(),
                                                        std::make_unique<ShowInFinder>(file, desktop)));
}

juce::String NameController::getValue() const
{
    return file.getName();
}

void NameController::setValue(const juce::String& text)
{
    // A name with nothing left once illegal characters go keeps the file where and as it is.
    if (const auto target = file.targetForName(text))
        file.rename(*target);

    // Broadcast even when nothing was renamed, so that listeners read the name again and a refused
    // entry can give way to the name still in force.
    file.broadcast();
    file.getPool().broadcast();
}

std::shared_ptr<PropertiesProvider> makeAudioFileSheetProvider(AudioFile& file, PoolDesktop& desktop)
{
    // The provider keeps references to the pool and the desktop, so both must outlive it; the file
    // itself may go earlier.
    return std::make_shared<AudioFileProvider>(file, desktop);
}
} // namespace audio
