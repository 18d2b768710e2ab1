#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/browsers/views/PoolSelectionSource.h"
#include "ui/browsers/views/PoolViewBase.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class EditorBase;
class PoolDesktop;
class PropertiesDisplayController;
class PropertiesSourceList;
class TitleComp;

namespace ui
{
class UiState;
}

namespace audio
{
class AudioFile;
class AudioPool;
class AudioPoolToolBar;
class RecordingPrompts;

/**
    The sidebar's audio pool page, "Audio" / "Files": the recorded files in
    pool order, each row its waveform under its name (grey with
    " (File Missing)" when the audio is not on disk). Files are revealed,
    exported (copied), deleted to the trash and dragged out as copies; the
    title bar's slider sets the row height, which is the pool's thumbnail
    height (20 to 400, not undoable). One selected file shows its "Audio
    File" sheet; the selection is kept in the UI state.

    A waveform is read from the audio once and kept beside it as a ".thumb"
    file, which later views load when it fits its audio. Files a document
    lists outside the pool's trusted folders get no ".thumb" written beside
    them and are never trashed: Delete only takes them out of the pool.

    Everything borrowed must outlive the view. Message thread (or the
    recorder's thread under the message-manager lock, when a recording is
    added); thumbnails read audio on the cache's own thread.
*/
class AudioPoolUi : public PoolViewBase, public juce::ChangeListener
{
public:
    struct Services
    {
        EditorBase& editor; // key bindings
        ui::UiState& uiState;
        PropertiesDisplayController& display;
        PropertiesSourceList& sources;
        PoolDesktop& desktop;
        /** Shared, so that a question still open keeps them alive. */
        std::shared_ptr<RecordingPrompts> prompts;
        /** Opens the options dialog on its "Audio Export" page. */
        std::function<void()> openRecordingSettings;
    };

    enum MenuItem
    {
        showItem = 1,
        exportItem = 2,
        deleteItem = 3
    };

    /** The selected files in row order; the sheet of the one file when exactly one is selected. */
    class AudioPoolPropertiesSource : public PoolSelectionSource<AudioFile, std::vector<AudioFile*>>
    {
    public:
        AudioPoolPropertiesSource(AudioPool& pool, PoolDesktop& desktop);

        /** Broadcasts when the list differs from the one held. */
        void setFiles(std::vector<AudioFile*> files) { select(std::move(files)); }
        const std::vector<AudioFile*>& getFiles() const noexcept { return items; }

    private:
        bool isInPool(const AudioFile* file) const override;
        std::shared_ptr<PropertiesProvider> makeProvider(AudioFile& file) override;

        AudioPool& pool;
        PoolDesktop& desktop;
    };

    AudioPoolUi(AudioPool& pool, const Services& services);
    ~AudioPoolUi() override;

    void updateThumbnails();
    void exportSelectedFile();
    void deleteSelectedFiles();
    void showSelectedFiles();
    using PoolViewBase::restoreSelection;
    void menuItemChosen(int result);
    juce::PopupMenu makeRowMenu() const override;

    /** The file's waveform; null for a file shown as missing. */
    juce::AudioThumbnail* getThumbnail(const AudioFile* file) const;
    int getNumThumbnails() const noexcept { return static_cast<int>(thumbnails.size()); }

    AudioPoolToolBar& getToolBar() noexcept { return *toolBar; }
    AudioPoolPropertiesSource& getPropertiesSource() noexcept { return *source; }
    AudioPool& getPool() noexcept { return pool; }

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void deleteKeyPressed(int) override { deleteSelectedFiles(); }
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    void broadcasterChanged(Broadcaster&) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    class Contents;

    std::optional<juce::String> nameOfRow(int row) const override;
    std::vector<int> rememberedSelection() const override;
    void selectionChanged(const std::vector<int>& rows) override;
    void rowHeightChanged(int height) override;
    void rowMenuItemChosen(int result) override { menuItemChosen(result); }

    std::vector<AudioFile*> selectedFiles() const;
    void saveThumbnailFile(const AudioFile& file, const juce::AudioThumbnail& thumbnail);

    AudioPool& pool;
    Services services;
    juce::AudioThumbnailCache cache{64};
    std::unique_ptr<TitleComp> title;
    std::unique_ptr<Contents> contents;
    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<AudioPoolToolBar> toolBar;
    std::map<const AudioFile*, std::unique_ptr<juce::AudioThumbnail>> thumbnails;
    std::unique_ptr<AudioPoolPropertiesSource> source;

    JUCE_DECLARE_NON_COPYABLE(AudioPoolUi)
};
} // namespace audio
