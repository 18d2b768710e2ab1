/*
 * Shows the audio pool as a list of waveforms and carries out export, deletion and reveal for the
 * selected rows. Rows are numbers into the pool, while thumbnails are kept in a map keyed by file
 * pointer. A pool broadcast first brings that map in line with the pool, then refreshes the list,
 * then passes the selected files to the properties source. Thumbnails load from a stored file
 * where it fits the audio, or else from the audio itself, and are stored once complete.
 */
#include "ui/browsers/views/AudioPoolUi.h"

#include "core/document/UiState.h"
#include "foundation/files/Locations.h"
#include "foundation/files/ReplaceWhole.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPool.h"
#include "ui/browsers/views/AudioFileProperties.h"
#include "ui/browsers/views/AudioPoolToolBar.h"
#include "ui/browsers/views/AudioThumbnailFile.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"

#include <set>

namespace audio
{
namespace
{
constexpr juce::uint32 thumbnailColour = 0xff038bd5;
constexpr juce::uint32 missingColour = 0xff8f989c;

// Set up at the first export and then shared by the views of this program run. It is returned by
// reference, so the last folder used can be written back.
juce::File& lastExportFolder()
{
    static juce::File folder = PoolViewBase::firstExportFolder();
    return folder;
}

/** Copies completely or not at all, replacing the target only once the copy is whole. */
bool copyInto(const juce::File& audio, const juce::File& target)
{
    // Source and target are the same file, so the export is already done and the file is not
    // replaced by itself.
    if (target == audio)
        return true;

    return filesystem::replaceWhole(target,
                                    [&audio](juce::OutputStream& out)
                                    {
                                        juce::FileInputStream in(audio);
                                        // A length of -1 copies to the end of the stream, and the
                                        // byte count exposes a short copy. The test for existence
                                        // is needed as well: a missing file has size 0, which
                                        // would match 0 bytes written and pass as success.
                                        return audio.exists() &&
                                               out.writeFromInputStream(in, -1) == audio.getSize();
                                    });
}
} // namespace

// Fills the background behind the list, whose own background is transparent. Being opaque, it has
// to paint its whole area. The list is its first child and takes the full size.
class AudioPoolUi::Contents : public juce::Component
{
public:
    Contents() { setOpaque(true); }
    void paint(juce::Graphics& g) override { g.fillAll(Theme::getInstance()->getColour(3)); }
    void resized() override
    {
        if (getNumChildComponents() > 0)
            getChildComponent(0)->setBounds(getLocalBounds());
    }
};

AudioPoolUi::AudioPoolPropertiesSource::AudioPoolPropertiesSource(AudioPool& p, PoolDesktop& d)
    : PoolSelectionSource("audiopool"), pool(p), desktop(d)
{
}

// The pointer may belong to a file already deleted, so it is handed on for comparison and not
// followed.
bool AudioPoolUi::AudioPoolPropertiesSource::isInPool(const AudioFile* file) const
{
    return pool.containsFile(file);
}

std::shared_ptr<PropertiesProvider> AudioPoolUi::AudioPoolPropertiesSource::makeProvider(AudioFile& file)
{
    return makeAudioFileSheetProvider(file, desktop);
}

AudioPoolUi::AudioPoolUi(AudioPool& p, const Services& s)
    : PoolViewBase(s.editor, s.display, s.sources, s.desktop, p.getThumbnailHeight(),
                   "Sets the height of the audio file thumbnail image"),
      pool(p), services(s)
{
    title = std::make_unique<TitleComp>();
    contents = std::make_unique<Contents>();
    list = makeList();
    // The prompts are dereferenced here, so the services must supply them; the bar keeps the
    // reference.
    toolBar =
        std::make_unique<AudioPoolToolBar>(*this, pool, services.editor.getShortcuts(), *services.prompts,
                                           services.desktop, services.openRecordingSettings);
    source = std::make_unique<AudioPoolPropertiesSource>(pool, services.desktop);
    // The shell is given the title, list and source by reference, so these three have to exist
    // first.
    setUpShell(*title, "Audio", *list, *source);

    addAndMakeVisible(*title);
    addAndMakeVisible(*contents);
    addAndMakeVisible(*toolBar);
    contents->addAndMakeVisible(*list);

    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setRowHeight(pool.getThumbnailHeight());

    updateThumbnails();
    restoreSelection();
    // Registered last, so that a broadcast finds the list, source and thumbnails in place.
    pool.addListener(this);
}

AudioPoolUi::~AudioPoolUi()
{
    // Comes first, while the title, list and source that were handed to the shell are still alive.
    releaseShell();
    pool.removeListener(this);
    source.reset();

    // Thumbnails send change messages to this view, so it is taken off each one before they are
    // destroyed.
    for (auto& [file, thumbnail] : thumbnails)
        thumbnail->removeChangeListener(this);

    thumbnails.clear();
    toolBar.reset();
    list.reset();
    contents.reset();
    title.reset();
}

juce::AudioThumbnail* AudioPoolUi::getThumbnail(const AudioFile* file) const
{
    auto it = thumbnails.find(file);
    // Null stands for a file without a waveform, which paintListBoxItem() shows as missing.
    return it != thumbnails.end() ? it->second.get() : nullptr;
}

// Works in two passes: entries whose file left the pool are dropped, then files without an entry
// get one. Existing thumbnails are kept, so frequent broadcasts do not load them again.
void AudioPoolUi::updateThumbnails()
{
    if (pool.getNumFiles() == 0 && thumbnails.empty())
        return;

    auto& formats = AudioFormatManagerSingleton::getInstance().getManager();

    for (auto it = thumbnails.begin(); it != thumbnails.end();)
    {
        // The key may point to a deleted file; it is compared, not followed.
        if (pool.containsFile(it->first))
        {
            ++it;
            continue;
        }

        // The hash is read from the thumbnail, so this has to happen before the entry is erased.
        cache.removeThumb(it->second->getHashCode());
        it->second->removeChangeListener(this);
        it = thumbnails.erase(it);
    }

    for (int i = 0; i < pool.getNumFiles(); ++i)
    {
        auto* file = pool.getFile(i);

        if (file == nullptr || thumbnails.count(file) > 0)
            continue;

        const juce::File audio(file->getPath());

        // A missing file gets no entry, so it is tried again at the next broadcast and gains its
        // waveform if it has come back.
        if (!audio.existsAsFile())
            continue;

        auto thumbnail = std::make_unique<juce::AudioThumbnail>(samplesPerThumbnailSample, formats, cache);
        // Added before loading starts, so that no change message is missed.
        thumbnail->addChangeListener(this);
        const juce::File thumb(file->getThumbnailPath());
        bool loaded = false;

        if (thumb.existsAsFile())
        {
            if (thumbnailFileFits(thumb, file->getInfo()))
            {
                juce::FileInputStream in(thumb);
                loaded = in.openedOk() && thumbnail->loadFrom(in);
            }
            else if (pool.isTrustedFile(file->getPath()))
            {
                // Not this audio's waveform: made again from the audio, and written anew once complete.
                thumb.deleteFile();
            }
        }

        // Reached when there was no stored file, or it did not fit or could not be read. The
        // thumbnail takes ownership of the source and scans the audio in the background, reporting
        // progress to changeListenerCallback().
        if (!loaded)
            thumbnail->setSource(new juce::FileInputSource(audio, false));

        thumbnails.emplace(file, std::move(thumbnail));
    }
}

void AudioPoolUi::saveThumbnailFile(const AudioFile& file, const juce::AudioThumbnail& thumbnail)
{
    const juce::File thumb(file.getThumbnailPath());

    // An existing file is left as it is, so repeated callbacks after loading write once. To have
    // it made anew, it must be deleted first, as updateThumbnails() does.
    if (thumb.exists() || !pool.isTrustedFile(file.getPath()))
        return;

    filesystem::replaceWhole(thumb,
                             [&thumbnail](juce::OutputStream& out)
                             {
                                 thumbnail.saveTo(out);
                                 return true;
                             });
}

void AudioPoolUi::changeListenerCallback(juce::ChangeBroadcaster* sender)
{
    for (auto& [file, thumbnail] : thumbnails)
    {
        if (thumbnail.get() != sender)
            continue;

        const auto row = pool.indexOf(file);

        // The file may have left the pool before updateThumbnails() dropped its entry. Returning
        // here keeps the pointer from being followed below.
        if (row < 0)
            return;

        list->repaintRow(row);

        if (thumbnail->isFullyLoaded())
            saveThumbnailFile(*file, *thumbnail);

        return;
    }
}

std::vector<AudioFile*> AudioPoolUi::selectedFiles() const
{
    std::vector<AudioFile*> files;

    // Rows for which the pool has no file are skipped, so the result can be shorter than the
    // selection.
    for (auto row : selectedRowList())
        if (auto* file = pool.getFile(row))
            files.push_back(file);

    return files;
}

void AudioPoolUi::exportSelectedFile()
{
    // Exports one file even if several are selected: the row selected last. With no selection the
    // list gives -1.
    auto* file = pool.getFile(list->getLastRowSelected());

    if (file == nullptr)
        return;

    const juce::File audio(file->getPath());

    if (!audio.existsAsFile())
        return;

    // The source is captured by value, so the copy does not depend on the pool entry still
    // existing when a target is chosen.
    exportToChosenFile(lastExportFolder(), "Save audio file", audio.getFileName(), audio.getFileExtension(),
                       audio, [audio](const juce::File& target) { return copyInto(audio, target); });
}

void AudioPoolUi::deleteSelectedFiles()
{
    // Each file is kept once, because a second removal would use a pointer whose entry is already
    // gone.
    std::vector<AudioFile*> unique;

    for (auto* file : selectedFiles())
        if (std::find(unique.begin(), unique.end(), file) == unique.end())
            unique.push_back(file);

    std::vector<AudioFile*> removed;

    for (auto* file : unique)
    {
        // A file the document names outside the trusted folders is only taken out of the pool.
        if (!pool.isTrustedFile(file->getPath()))
        {
            removed.push_back(file);
            continue;
        }

        // If the file cannot be moved to the trash, it stays in the pool.
        if (services.desktop.moveToTrash(juce::File(file->getPath())))
            removed.push_back(file);

        juce::File(file->getThumbnailPath()).deleteFile();
    }

    // Removal waits until the loop above is done, since it changes the pool and so what the row
    // numbers mean.
    for (auto* file : removed)
        pool.removeFile(file);
}

void AudioPoolUi::showSelectedFiles()
{
    for (auto* file : selectedFiles())
        if (juce::File(file->getPath()).existsAsFile())
            services.desktop.reveal(juce::File(file->getPath()));
}

juce::PopupMenu AudioPoolUi::makeRowMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(showItem, filesystem::showDirectoryLabel());
    addDeleteAndExportItems(menu, deleteItem, exportItem);
    return menu;
}

// Matches the ids given out in makeRowMenu(); another result does nothing.
void AudioPoolUi::menuItemChosen(int result)
{
    if (result == showItem)
        showSelectedFiles();
    else if (result == exportItem)
        exportSelectedFile();
    else if (result == deleteItem)
        deleteSelectedFiles();
}

int AudioPoolUi::getNumRows()
{
    return pool.getNumFiles();
}

void AudioPoolUi::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* file = pool.getFile(row);

    if (file == nullptr)
        return;

    auto* thumbnail = getThumbnail(file);
    const auto background = juce::Colour(thumbnail != nullptr ? thumbnailColour : missingColour);
    // Leaves 1 pixel free at each side and 1 below as a gap between rows: 200 by 40 gives 198 by
    // 39. The lower limit of 0 keeps tiny rows from getting a negative size.
    const juce::Rectangle<int> area(1, 0, std::max(0, width - 2), std::max(0, height - 1));
    g.setColour(background);
    g.fillRect(area);

    juce::Graphics::ScopedSaveState state(g);
    // The clip lasts until the method returns, so it bounds the label as well as the waveform.
    g.reduceClipRegion(area);

    if (thumbnail != nullptr)
    {
        g.setColour(juce::Colour(0xffe0e0e0));
        thumbnail->drawChannels(g, area, 0.0, thumbnail->getTotalLength(), 1.0f);
    }

    paintRowLabel(g, file->getName() + (thumbnail == nullptr ? " (File Missing)" : ""), background, width,
                  selected);
}

std::optional<juce::String> AudioPoolUi::nameOfRow(int row) const
{
    if (auto* file = pool.getFile(row))
        return file->getName();

    return std::nullopt;
}

std::vector<int> AudioPoolUi::rememberedSelection() const
{
    return services.uiState.getAudioPoolSelection();
}

void AudioPoolUi::selectionChanged(const std::vector<int>& rows)
{
    // What is remembered is row numbers, whereas the properties source gets the files behind them.
    services.uiState.setAudioPoolSelection(rows);
    source->setFiles(selectedFiles());
}

juce::var AudioPoolUi::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> paths;

    for (int i = 0; i < rows.size(); ++i)
        if (auto* file = pool.getFile(rows[i]); file != nullptr && juce::File(file->getPath()).existsAsFile())
            paths.add(file->getPath());

    // A void var tells the list box not to start a drag; this happens when none of the dragged
    // files exists on disk.
    if (paths.isEmpty())
        return {};

    return paths;
}

void AudioPoolUi::broadcasterChanged(Broadcaster&)
{
    // Goes first, so that the refreshed rows are painted with thumbnails that match the pool.
    updateThumbnails();
    refreshList(pool.getThumbnailHeight());
    // A file that left the pool no longer counts as selected.
    source->setFiles(selectedFiles());
}

void AudioPoolUi::rowHeightChanged(int height)
{
    // The height is kept in the pool, which is where the constructor and broadcasterChanged() read
    // it from.
    pool.setThumbnailHeight(height);
}

bool AudioPoolUi::keyPressed(const juce::KeyPress& key)
{
    return performKeyCommand(key, {{"file--export", [this] { exportSelectedFile(); }},
                                   {"edit--delete", [this] { deleteSelectedFiles(); }}});
}

void AudioPoolUi::resized()
{
    auto bounds = getLocalBounds();
    title->setBounds(bounds.removeFromTop(std::min(bounds.getHeight(), 30)));
    // The title takes up to 30, the tool bar up to 68 of the rest, and the list what remains. A
    // height of 400 gives 30, 68 and 302; a height of 80 gives 30, 50 and 0, so the list is the
    // first to vanish.
    const auto toolHeight = bounds.getHeight() >= 68 ? 68 : bounds.getHeight();
    toolBar->setBounds(bounds.removeFromBottom(toolHeight));
    contents->setBounds(bounds);
}
} // namespace audio
