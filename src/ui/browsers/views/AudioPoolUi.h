#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/properties/PropertiesSource.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class EditorBase;
class FlatSlider;
class PoolDesktop;
class PropertiesDisplayController;
class PropertiesSourceList;
class TitleComp;

namespace mivo
{
class SvgComp;
}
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
class AudioPoolUi : public juce::Component,
                    public juce::DragAndDropContainer,
                    public juce::ListBoxModel,
                    public Broadcaster::Listener,
                    public juce::ChangeListener,
                    public AbstractRotary::Listener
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
    class AudioPoolPropertiesSource : public PropertiesSource, public Broadcaster::Listener
    {
    public:
        AudioPoolPropertiesSource(AudioPool& pool, PoolDesktop& desktop);

        std::shared_ptr<PropertiesProvider> getProvider() override;
        /** Broadcasts when the list differs from the one held. */
        void setFiles(std::vector<AudioFile*> files);
        const std::vector<AudioFile*>& getFiles() const noexcept { return files; }

        void broadcasterChanged(Broadcaster&) override { broadcast(); }

    private:
        AudioPool& pool;
        PoolDesktop& desktop;
        std::vector<AudioFile*> files;
        std::shared_ptr<PropertiesProvider> provider;
        AudioFile* providerFile = nullptr;
    };

    AudioPoolUi(AudioPool& pool, const Services& services);
    ~AudioPoolUi() override;

    void updateThumbnails();
    void exportSelectedFile();
    void deleteSelectedFiles();
    void showSelectedFiles();
    void restoreSelection();
    void menuItemChosen(int result);
    juce::PopupMenu makeRowMenu() const;

    /** The file's waveform; null for a file shown as missing. */
    juce::AudioThumbnail* getThumbnail(const AudioFile* file) const;
    int getNumThumbnails() const noexcept { return static_cast<int>(thumbnails.size()); }

    juce::ListBox& getList() noexcept { return *list; }
    FlatSlider& getSlider() noexcept { return *slider; }
    AudioPoolToolBar& getToolBar() noexcept { return *toolBar; }
    AudioPoolPropertiesSource& getPropertiesSource() noexcept { return *source; }
    AudioPool& getPool() noexcept { return pool; }

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int) override { deleteSelectedFiles(); }
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    bool shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails&,
                                              juce::StringArray& files, bool& canMoveFiles) override;

    void broadcasterChanged(Broadcaster&) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void rotaryValueChanged(AbstractRotary*, double value) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;

private:
    class Contents;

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
    std::unique_ptr<mivo::SvgComp> searchIcon;
    std::unique_ptr<FlatSlider> slider;

    JUCE_DECLARE_NON_COPYABLE(AudioPoolUi)
};
} // namespace audio
