#include "ui/browsers/views/AudioPoolUi.h"

#include "ui/browsers/views/AudioFileProperties.h"
#include "ui/browsers/views/AudioPoolToolBar.h"
#include "ui/browsers/views/AudioThumbnailFile.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/browsers/views/PoolZoom.h"
#include "core/document/UiState.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "foundation/files/Locations.h"
#include "foundation/files/ReplaceWhole.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPool.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <set>

namespace audio
{
namespace
{
constexpr juce::uint32 thumbnailColour = 0xff038bd5;
constexpr juce::uint32 missingColour = 0xff8f989c;

juce::Font rowFont()
{
    static const auto font = FontHolder::getInstance()->getSemiboldFont().withHeight(fontSizeForStep(-1));
    return font;
}

juce::File& lastExportFolder()
{
    static juce::File folder = []
    {
        const auto music = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
        return music.isDirectory() ? music : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    }();
    return folder;
}

/** Copies completely or not at all, replacing the target only once the copy is whole. */
bool copyInto(const juce::File& audio, const juce::File& target)
{
    if (target == audio)
        return true;

    return filesystem::replaceWhole(target,
                                    [&audio](juce::OutputStream& out)
                                    {
                                        juce::FileInputStream in(audio);
                                        return audio.exists() &&
                                               out.writeFromInputStream(in, -1) == audio.getSize();
                                    });
}

class AudioPoolListBox : public ryn::ListBox
{
public:
    explicit AudioPoolListBox(AudioPool& p) : ryn::ListBox({}, nullptr), pool(p) {}

    juce::ScaledImage createSnapshotOfRows(const juce::SparseSet<int>& rows, int& x, int& y) override
    {
        juce::String text(rows.size());

        if (rows.size() == 1)
            if (auto* file = pool.getFile(rows[0]))
                text = file->getName();

        // The badge is drawn to trail the pointer, so its corner sits on it.
        const auto at = getMouseXYRelative();
        x = at.x;
        y = at.y;
        const auto scale = getApproximateScaleFactorForComponent(this);
        return juce::ScaledImage(makeBadgeImage(text, scale), scale);
    }

private:
    AudioPool& pool;
};
} // namespace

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
    : PropertiesSource("audiopool"), pool(p), desktop(d)
{
}

std::shared_ptr<PropertiesProvider> AudioPoolUi::AudioPoolPropertiesSource::getProvider()
{
    if (files.size() != 1 || !pool.containsFile(files.front()))
        return nullptr;

    if (provider == nullptr || providerFile != files.front())
    {
        provider = makeAudioFileSheetProvider(*files.front(), desktop);
        providerFile = files.front();
    }

    return provider;
}

void AudioPoolUi::AudioPoolPropertiesSource::setFiles(std::vector<AudioFile*> newFiles)
{
    if (newFiles == files)
        return;

    files = std::move(newFiles);
    // A file deleted meanwhile may share its address with a new one: a new selection gets a new provider.
    provider = nullptr;
    providerFile = nullptr;
    broadcast();
}

AudioPoolUi::AudioPoolUi(AudioPool& p, const Services& s) : pool(p), services(s)
{
    title = std::make_unique<TitleComp>();
    contents = std::make_unique<Contents>();
    list = std::make_unique<AudioPoolListBox>(pool);
    toolBar =
        std::make_unique<AudioPoolToolBar>(*this, pool, services.editor.getShortcuts(), *services.prompts,
                                           services.desktop, services.openRecordingSettings);
    source = std::make_unique<AudioPoolPropertiesSource>(pool, services.desktop);
    searchIcon = component::makeSearchIcon();
    slider = poolviews::makeZoomSlider(pool.getThumbnailHeight(),
                                       "Sets the height of the audio file thumbnail image");
    slider->addListener(this);

    services.sources.add(source.get());

    title->setTitle("Audio");
    title->setSubtitle("Files");
    // Both from the far end: the slider, inserted last at the front, sits at the far right.
    title->addComponent(searchIcon.get(), RowLayout::ItemSpec(14, 14).setFromEnd(true).setGapAfter(2), 0);
    title->addComponent(slider.get(), RowLayout::ItemSpec(100, 22).setFromEnd(true).setGapBefore(2), 0);

    addAndMakeVisible(*title);
    addAndMakeVisible(*contents);
    addAndMakeVisible(*toolBar);
    contents->addAndMakeVisible(*list);

    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setRowHeight(pool.getThumbnailHeight());
    list->setModel(this);
    list->setMultipleSelectionEnabled(true);

    updateThumbnails();
    restoreSelection();
    pool.addListener(this);
    addMouseListener(this, true);
}

AudioPoolUi::~AudioPoolUi()
{
    // The sidebar's controller outlives the view: it must not keep following a source that goes.
    if (services.display.getSource() == source.get())
        services.display.setSource(nullptr);
    services.sources.remove(source.get());
    removeMouseListener(this);
    pool.removeListener(this);
    list->setModel(nullptr);
    slider->removeListener(this);
    slider.reset();
    searchIcon.reset();
    source.reset();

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
    return it != thumbnails.end() ? it->second.get() : nullptr;
}

void AudioPoolUi::updateThumbnails()
{
    if (pool.getNumFiles() == 0 && thumbnails.empty())
        return;

    auto& formats = AudioFormatManagerSingleton::getInstance().getManager();

    for (auto it = thumbnails.begin(); it != thumbnails.end();)
    {
        if (pool.containsFile(it->first))
        {
            ++it;
            continue;
        }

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

        if (!audio.existsAsFile())
            continue;

        auto thumbnail = std::make_unique<juce::AudioThumbnail>(samplesPerThumbnailSample, formats, cache);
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

        if (!loaded)
            thumbnail->setSource(new juce::FileInputSource(audio, false));

        thumbnails.emplace(file, std::move(thumbnail));
    }
}

void AudioPoolUi::saveThumbnailFile(const AudioFile& file, const juce::AudioThumbnail& thumbnail)
{
    const juce::File thumb(file.getThumbnailPath());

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
    const auto rows = list->getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        if (auto* file = pool.getFile(rows[i]))
            files.push_back(file);

    return files;
}

void AudioPoolUi::exportSelectedFile()
{
    auto* file = pool.getFile(list->getLastRowSelected());

    if (file == nullptr)
        return;

    const juce::File audio(file->getPath());

    if (!audio.existsAsFile())
        return;

    const auto extension = audio.getFileExtension();
    juce::Component::SafePointer<AudioPoolUi> alive(this);

    services.desktop.chooseFileToSave(
        "Save audio file", lastExportFolder().getChildFile(audio.getFileName()), "*" + extension,
        [alive, audio, extension](const juce::Array<juce::File>& files)
        {
            if (alive == nullptr || files.isEmpty())
                return;

            const auto chosen = files.getFirst();
            lastExportFolder() = chosen.getParentDirectory();
            const auto target = chosen.withFileExtension(extension);
            auto copy = [alive, audio, target]
            {
                if (alive != nullptr && !copyInto(audio, target))
                    alive->services.desktop.showMessage("File could not be exported.", alive.getComponent());
            };

            // The dialog asked about the name chosen; a different, existing file is asked about here.
            if (target != chosen && target != audio && target.exists())
                alive->services.desktop.askYesNo(target.getFileName() +
                                                     " already exists.\nDo you want to replace it?",
                                                 alive.getComponent(),
                                                 [copy](bool yes)
                                                 {
                                                     if (yes)
                                                         copy();
                                                 });
            else
                copy();
        });
}

void AudioPoolUi::deleteSelectedFiles()
{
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

        if (services.desktop.moveToTrash(juce::File(file->getPath())))
            removed.push_back(file);

        juce::File(file->getThumbnailPath()).deleteFile();
    }

    for (auto* file : removed)
        pool.removeFile(file);
}

void AudioPoolUi::showSelectedFiles()
{
    for (auto* file : selectedFiles())
        if (juce::File(file->getPath()).existsAsFile())
            services.desktop.reveal(juce::File(file->getPath()));
}

void AudioPoolUi::restoreSelection()
{
    juce::SparseSet<int> rows;

    for (auto row : services.uiState.getAudioPoolSelection())
        if (row >= 0 && row < pool.getNumFiles())
            rows.addRange({row, row + 1});

    if (!rows.isEmpty())
        list->setSelectedRows(rows, juce::sendNotification);
}

juce::PopupMenu AudioPoolUi::makeRowMenu() const
{
    auto& keys = services.editor.getShortcuts();
    juce::PopupMenu menu;
    menu.addItem(showItem, filesystem::showDirectoryLabel());
    menu.addSeparator();
    keyboard::addMenuItem(menu, deleteItem, "Delete", keys.getKeyDescription("edit--delete"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, exportItem, "Export...", keys.getKeyDescription("file--export"), true, false);
    return menu;
}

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
    const juce::Rectangle<int> area(1, 0, std::max(0, width - 2), std::max(0, height - 1));
    g.setColour(background);
    g.fillRect(area);

    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area);

    if (thumbnail != nullptr)
    {
        g.setColour(juce::Colour(0xffe0e0e0));
        thumbnail->drawChannels(g, area, 0.0, thumbnail->getTotalLength(), 1.0f);
    }

    juce::Colour box, text;

    if (selected)
    {
        const auto brightness =
            std::max({background.getRed(), background.getGreen(), background.getBlue()}) / 255.0f;
        box = brightness >= 0.4f ? juce::Colour(0xff383838) : juce::Colour(0xfff0f0f0);
        text = brightness >= 0.4f ? juce::Colour(0xfff0f0f0) : juce::Colour(0xff383838);
    }
    else
    {
        box = Theme::shadeForContrast(background, 0.2f).withAlpha(0.9f);
        text = Theme::contrastingTextColour(background);
    }

    const auto font = rowFont();
    const auto name = file->getName() + (thumbnail == nullptr ? " (File Missing)" : "");
    g.setColour(box);
    g.fillRect(1, 0, std::min(width - 2, juce::roundToInt(font.getStringWidthFloat(name)) + 8), 19);
    g.setColour(text);
    g.setFont(font);
    g.drawText(name, 4, 1, width - 6, 19, juce::Justification::topLeft, true);
}

void AudioPoolUi::listBoxItemClicked(int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= pool.getNumFiles() || !e.mods.isPopupMenu())
        return;

    juce::Component::SafePointer<AudioPoolUi> alive(this);
    makeRowMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                                [alive](int result)
                                {
                                    if (alive != nullptr)
                                        alive->menuItemChosen(result);
                                });
}

void AudioPoolUi::selectedRowsChanged(int)
{
    std::vector<int> rows;
    const auto selection = list->getSelectedRows();

    for (int i = 0; i < selection.size(); ++i)
        rows.push_back(selection[i]);

    services.uiState.setAudioPoolSelection(rows);
    source->setFiles(selectedFiles());
}

juce::var AudioPoolUi::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> paths;

    for (int i = 0; i < rows.size(); ++i)
        if (auto* file = pool.getFile(rows[i]); file != nullptr && juce::File(file->getPath()).existsAsFile())
            paths.add(file->getPath());

    if (paths.isEmpty())
        return {};

    return paths;
}

bool AudioPoolUi::shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& details,
                                                       juce::StringArray& files, bool& canMoveFiles)
{
    if (auto* paths = details.description.getArray())
        for (auto& path : *paths)
            files.add(path.toString());

    canMoveFiles = false;
    return !files.isEmpty();
}

void AudioPoolUi::broadcasterChanged(Broadcaster&)
{
    updateThumbnails();
    slider->setValue(pool.getThumbnailHeight(), true);
    list->updateContent();
    list->repaint();
    // A file that left the pool no longer counts as selected.
    source->setFiles(selectedFiles());
}

void AudioPoolUi::rotaryValueChanged(AbstractRotary*, double value)
{
    const auto height = static_cast<int>(value);
    list->setRowHeight(height);
    pool.setThumbnailHeight(height);
}

bool AudioPoolUi::keyPressed(const juce::KeyPress& key)
{
    auto& keys = services.editor.getShortcuts();

    if (keys.matches("file--export", key))
        exportSelectedFile();
    else if (keys.matches("edit--delete", key))
        deleteSelectedFiles();
    else if (!poolviews::handleZoomKey(keys, key, *slider))
        return false;

    return true;
}

void AudioPoolUi::mouseDown(const juce::MouseEvent&)
{
    services.display.setSource(source.get());
}

void AudioPoolUi::resized()
{
    auto bounds = getLocalBounds();
    title->setBounds(bounds.removeFromTop(std::min(bounds.getHeight(), 30)));
    const auto toolHeight = bounds.getHeight() >= 68 ? 68 : bounds.getHeight();
    toolBar->setBounds(bounds.removeFromBottom(toolHeight));
    contents->setBounds(bounds);
}
} // namespace audio
