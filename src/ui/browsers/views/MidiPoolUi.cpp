#include "ui/browsers/views/MidiPoolUi.h"

#include "ui/browsers/views/DragOutFolder.h"
#include "ui/browsers/views/MidiPoolEdits.h"
#include "ui/browsers/views/MidiPoolFiles.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/browsers/views/PoolZoom.h"
#include "core/document/UiState.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetProviders.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/PropertiesSourceList.h"

namespace midi
{
namespace
{
juce::Font labelFont()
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

/** The drag image: the element's name for one row, else the count. */
class MidiPoolListBox : public ryn::ListBox
{
public:
    MidiPoolListBox(Pool& p) : ryn::ListBox({}, nullptr), pool(p) {}

    juce::ScaledImage createSnapshotOfRows(const juce::SparseSet<int>& rows, int& x, int& y) override
    {
        juce::String text(rows.size());

        if (rows.size() == 1 && pool.isValidIndex(rows[0]))
            text = pool.getElement(rows[0])->getName();

        // The badge is drawn to trail the pointer, so its corner sits on it.
        const auto at = getMouseXYRelative();
        x = at.x;
        y = at.y;
        const auto scale = getApproximateScaleFactorForComponent(this);
        return juce::ScaledImage(makeBadgeImage(text, scale), scale);
    }

private:
    Pool& pool;
};
} // namespace

class PoolUi::ToolBar : public juce::Component,
                        private mivo::PushButton::Listener,
                        private Broadcaster::Listener
{
public:
    ToolBar(PoolUi& v, keyboard::Shortcuts& keys)
        : view(v), shortcuts(keys), importButton(component::makeSvgPushButton("plugin/import.svg")),
          exportButton(component::makeSvgPushButton("plugin/export.svg")),
          deleteButton(component::makeSvgPushButton("plugin/trash.svg")),
          duplicateButton(component::makeSvgPushButton("plugin/duplicate.svg"))
    {
        setOpaque(true);
        layout.setMargins(8);
        layout.add(importButton.get(), RowLayout::ItemSpec(22, 22));
        layout.add(exportButton.get(), RowLayout::ItemSpec(22, 22));
        layout.add(duplicateButton.get(), RowLayout::ItemSpec(22, 22).setGaps(12));
        layout.add(deleteButton.get(), RowLayout::ItemSpec(22, 22).setFromEnd(true));

        for (auto* button : buttons())
        {
            addAndMakeVisible(*button);
            button->addListener(this);
        }

        updateTooltips();
        shortcuts.addListener(this);
    }

    ~ToolBar() override { shortcuts.removeListener(this); }

    mivo::SvgPushButton& getImportButton() noexcept { return *importButton; }
    mivo::SvgPushButton& getExportButton() noexcept { return *exportButton; }
    mivo::SvgPushButton& getDeleteButton() noexcept { return *deleteButton; }
    mivo::SvgPushButton& getDuplicateButton() noexcept { return *duplicateButton; }

    void paint(juce::Graphics& g) override { g.fillAll(Theme::getInstance()->getColour(2)); }
    void resized() override { layout.layOut(getLocalBounds()); }

private:
    std::array<mivo::SvgPushButton*, 4> buttons()
    {
        return {importButton.get(), exportButton.get(), deleteButton.get(), duplicateButton.get()};
    }

    void updateTooltips()
    {
        importButton->setTooltip(
            keyboard::appendKeyDescription("Import a new MIDI file", shortcuts, "file--import"));
        exportButton->setTooltip(
            keyboard::appendKeyDescription("Export the selected MIDI file", shortcuts, "file--export"));
        deleteButton->setTooltip(
            keyboard::appendKeyDescription("Delete the selected MIDI file(s)", shortcuts, "edit--delete"));
        duplicateButton->setTooltip(keyboard::appendKeyDescription("Duplicate the selected MIDI file(s)",
                                                                   shortcuts, "edit--duplicate"));
    }

    void pushButtonClicked(mivo::PushButton* button) override
    {
        if (button == importButton.get())
            view.importWithChooser();
        else if (button == exportButton.get())
            view.exportSelected();
        else if (button == deleteButton.get())
            view.deleteSelected();
        else if (button == duplicateButton.get())
            view.duplicateSelected();
    }

    void broadcasterChanged(Broadcaster&) override { updateTooltips(); }

    PoolUi& view;
    keyboard::Shortcuts& shortcuts;
    RowLayout layout;
    std::unique_ptr<mivo::SvgPushButton> importButton, exportButton, deleteButton, duplicateButton;
};

PoolUi::MidiPoolPropertiesSource::MidiPoolPropertiesSource(Pool& p, SheetLookup& lookup)
    : PropertiesSource("midipool"), pool(p), sheets(lookup)
{
}

std::shared_ptr<PropertiesProvider> PoolUi::MidiPoolPropertiesSource::getProvider()
{
    if (elements.size() != 1)
        return nullptr;

    auto* element = *elements.begin();
    const auto index = pool.indexOf(element);

    if (!pool.isValidIndex(index))
        return nullptr;

    // The same element keeps its provider, so the sidebar does not rebuild its sheet.
    if (provider == nullptr || providerElement != element)
    {
        provider = makeMidiFileProvider(pool.getSharedElement(index), sheets);
        providerElement = element;
    }

    return provider;
}

bool PoolUi::MidiPoolPropertiesSource::setElements(std::set<PoolElement*> newElements)
{
    if (newElements == elements)
        return false;

    elements = std::move(newElements);
    provider = nullptr;
    providerElement = nullptr;
    broadcast();
    return true;
}

PoolUi::PoolUi(Pool& p, const Services& s) : pool(p), services(s)
{
    auto listBox = std::make_unique<MidiPoolListBox>(pool);
    list = listBox.get();
    titled = std::make_unique<TitleContainerComp>(listBox.release());
    toolBar = std::make_unique<ToolBar>(*this, services.editor.getShortcuts());
    source = std::make_unique<MidiPoolPropertiesSource>(pool, services.sheets);
    cache = std::make_unique<ThumbnailCache>(*this, pool);
    searchIcon = component::makeSearchIcon();
    slider = poolviews::makeZoomSlider(pool.getPreviewHeight(),
                                       "Sets the height of the MIDI file preview graphics");
    slider->addListener(this);
    services.sources.add(source.get());

    auto* title = titled->getTitle();
    title->setTitle("MIDI");
    title->setSubtitle("Files");
    // Both from the far end: the slider, inserted last at the front, sits at the far right.
    title->addComponent(searchIcon.get(), RowLayout::ItemSpec(14, 14).setFromEnd(true).setGapAfter(2), 0);
    title->addComponent(slider.get(), RowLayout::ItemSpec(100, 22).setFromEnd(true).setGapBefore(2), 0);

    list->setColour(juce::ListBox::backgroundColourId, Theme::getInstance()->getColour(3));
    list->setRowHeight(static_cast<int>(slider->getValue()));
    list->setModel(this);
    list->setMultipleSelectionEnabled(true);

    addAndMakeVisible(*titled);
    addAndMakeVisible(*toolBar);

    refresh();
    restoreSelection();
    pool.addListener(this);
    addMouseListener(this, true);
}

PoolUi::~PoolUi()
{
    // The sidebar's controller outlives the view: it must not keep following a source that goes.
    if (services.display.getSource() == source.get())
        services.display.setSource(nullptr);
    services.sources.remove(source.get());
    removeMouseListener(this);
    pool.removeListener(this);

    for (auto& weak : watched)
        if (auto element = weak.lock())
            element->removeListener(this);

    list->setModel(nullptr);
    slider->removeListener(this);
    slider.reset();
    searchIcon.reset();
    cache.reset();
    source.reset();
    toolBar.reset();
    titled.reset();
}

std::set<int> PoolUi::selectedRows() const
{
    std::set<int> rows;
    const auto selection = list->getSelectedRows();

    for (int i = 0; i < selection.size(); ++i)
        rows.insert(selection[i]);

    return rows;
}

void PoolUi::perform(const edits::Plan& plan)
{
    if (plan.isEmpty())
        return;

    services.editor.getActionHandler().performAction(edits::makeAction(pool, plan), false);
    selectMidiFiles(plan.addedFiles());
}

void PoolUi::importWithChooser()
{
    juce::Component::SafePointer<PoolUi> alive(this);
    services.desktop.chooseFilesToOpen("Import MIDI file", "*.mid",
                                       [alive](const juce::Array<juce::File>& files)
                                       {
                                           if (alive == nullptr)
                                               return;

                                           alive->grabKeyboardFocus();
                                           juce::StringArray paths;

                                           for (auto& file : files)
                                               paths.add(file.getFullPathName());

                                           if (!paths.isEmpty())
                                               alive->importFiles(paths);
                                       });
}

void PoolUi::importFiles(const juce::StringArray& paths)
{
    edits::Plan plan;
    juce::StringArray failed, names;

    for (auto& path : paths)
    {
        const auto file = juce::File::createFileWithoutCheckingPath(path);
        auto read = poolfiles::readForPool(file);

        if (read.status == poolfiles::ReadResult::Status::skipped)
            continue;

        if (read.status == poolfiles::ReadResult::Status::failed)
        {
            failed.add(path);
            continue;
        }

        const auto name = makeUniqueElementName(file.getFileNameWithoutExtension(), pool, names);
        names.add(name);
        plan.added.push_back(
            {name, randomElementColour(), file.getLastModificationTime(), std::move(read.file)});
    }

    if (!failed.isEmpty())
        services.desktop.showMessage(
            "The following MIDI files could not be imported:\n" + failed.joinIntoString(", "), this);

    if (!plan.isEmpty())
        services.editor.getActionHandler().performAction(edits::makeAction(pool, plan), false);

    selectMidiFiles(plan.addedFiles());
}

void PoolUi::exportSelected()
{
    const auto row = list->getLastRowSelected();

    if (!pool.isValidIndex(row) || pool.getElement(row) == nullptr)
        return;

    auto element = pool.getSharedElement(row);

    if (element->getMidiFile() == nullptr)
        return;

    const auto initial =
        lastExportFolder().getChildFile(juce::File::createLegalFileName(element->getName()) + ".mid");
    juce::Component::SafePointer<PoolUi> alive(this);

    services.desktop.chooseFileToSave(
        "Save MIDI file", initial, "*.mid",
        [alive, element](const juce::Array<juce::File>& files)
        {
            if (alive == nullptr || files.isEmpty())
                return;

            const auto chosen = files.getFirst();
            lastExportFolder() = chosen.getParentDirectory();
            const auto target = chosen.withFileExtension(".mid");
            auto write = [alive, element, target]
            {
                if (alive != nullptr && !poolfiles::writeType1(*element->getMidiFile(), target))
                    alive->services.desktop.showMessage("File could not be exported.", alive.getComponent());
            };

            // The dialog asked about the name chosen; a different, existing file is asked about here.
            if (target != chosen && target.exists())
                alive->services.desktop.askYesNo(target.getFileName() +
                                                     " already exists.\nDo you want to replace it?",
                                                 alive.getComponent(),
                                                 [write](bool yes)
                                                 {
                                                     if (yes)
                                                         write();
                                                 });
            else
                write();
        });
}

void PoolUi::deleteSelected()
{
    const auto rows = selectedRows();

    if (!rows.empty())
    {
        edits::Plan plan;
        plan.removed = rows;
        services.editor.getActionHandler().performAction(edits::makeAction(pool, plan), false);
    }

    list->deselectAllRows();
}

void PoolUi::duplicateSelected()
{
    perform(edits::duplicate(pool, selectedRows(), juce::Time::getCurrentTime()));
}

void PoolUi::mergeIntoOneFile()
{
    perform(edits::mergeIntoOneFile(pool, selectedRows(), juce::Time::getCurrentTime()));
}

void PoolUi::mergeIntoOneTrack()
{
    perform(edits::mergeIntoOneTrack(pool, selectedRows(), juce::Time::getCurrentTime()));
}

void PoolUi::splitTracksIntoFiles()
{
    perform(edits::splitTracksIntoFiles(pool, selectedRows(), juce::Time::getCurrentTime()));
}

void PoolUi::splitChannelsIntoFiles()
{
    perform(edits::splitChannelsIntoFiles(pool, selectedRows(), juce::Time::getCurrentTime()));
}

void PoolUi::selectMidiFiles(const std::set<const juce::MidiFile*>& files)
{
    juce::SparseSet<int> rows;

    for (int i = 0; i < pool.getNumElements(); ++i)
        if (auto* element = pool.getElement(i);
            element != nullptr && files.count(element->getMidiFile().get()) > 0)
            rows.addRange({i, i + 1});

    list->setSelectedRows(rows, juce::sendNotification);

    if (!rows.isEmpty())
    {
        list->scrollToEnsureRowIsOnscreen(rows[rows.size() - 1]);
        list->scrollToEnsureRowIsOnscreen(rows[0]);
    }
}

juce::PopupMenu PoolUi::makeRowMenu() const
{
    auto& keys = services.editor.getShortcuts();
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, duplicateItem, "Duplicate", keys.getKeyDescription("edit--duplicate"), true,
                          false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, mergeFileItem, "Merge Into One File", {}, true, false);
    keyboard::addMenuItem(menu, mergeTrackItem, "Merge Into One Track", {}, true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, splitTracksItem, "Split Tracks Into Files", {}, true, false);
    keyboard::addMenuItem(menu, splitChannelsItem, "Split Channels Into Files", {}, true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, deleteItem, "Delete", keys.getKeyDescription("edit--delete"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, exportItem, "Export...", keys.getKeyDescription("file--export"), true, false);
    return menu;
}

void PoolUi::popupMenuResult(int result)
{
    switch (result)
    {
    case duplicateItem:
        duplicateSelected();
        break;
    case mergeFileItem:
        mergeIntoOneFile();
        break;
    case mergeTrackItem:
        mergeIntoOneTrack();
        break;
    case splitTracksItem:
        splitTracksIntoFiles();
        break;
    case splitChannelsItem:
        splitChannelsIntoFiles();
        break;
    case deleteItem:
        deleteSelected();
        break;
    case exportItem:
        exportSelected();
        break;
    default:
        break;
    }
}

std::vector<int> PoolUi::rowsOf(const PoolElement* element) const
{
    std::vector<int> rows;

    for (int i = 0; i < pool.getNumElements(); ++i)
        if (pool.getElement(i) == element)
            rows.push_back(i);

    return rows;
}

void PoolUi::watchElements()
{
    watched.erase(std::remove_if(watched.begin(), watched.end(), [](auto& w) { return w.expired(); }),
                  watched.end());

    for (int i = 0; i < pool.getNumElements(); ++i)
    {
        auto element = pool.getSharedElement(i);

        if (element != nullptr && !element->hasListener(this))
        {
            element->addListener(this);
            watched.push_back(element);
        }
    }
}

void PoolUi::refresh()
{
    watchElements();
    cache->prune();
    slider->setValue(pool.getPreviewHeight(), true);
    list->updateContent();
    list->repaint();
}

void PoolUi::restoreSelection()
{
    juce::SparseSet<int> rows;

    for (auto row : services.uiState.getMidiPoolSelection())
        if (pool.isValidIndex(row))
            rows.addRange({row, row + 1});

    if (!rows.isEmpty())
        list->setSelectedRows(rows, juce::sendNotification);
}

void PoolUi::updatePropertiesSelection()
{
    std::set<PoolElement*> elements;

    for (auto row : selectedRows())
        if (pool.isValidIndex(row))
            if (auto* element = pool.getElement(row))
                elements.insert(element);

    source->setElements(std::move(elements));
}

int PoolUi::getNumRows()
{
    return pool.getNumElements();
}

void PoolUi::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (!pool.isValidIndex(row) || pool.getElement(row) == nullptr)
        return;

    auto element = pool.getSharedElement(row);
    const int w = std::max(0, width - 2);
    const int h = std::max(0, height - 1);
    const auto colour = element->getColour();

    const auto image = w > 0 && h > 0 ? cache->getThumbnail(element, w, h, colour) : juce::Image();

    if (image.isValid())
        g.drawImageAt(image, 1, 0);
    else
    {
        g.setColour(colour);
        g.fillRect(1, 0, w, h);
    }

    juce::Colour box, text;

    if (selected)
    {
        const auto brightness = std::max({colour.getRed(), colour.getGreen(), colour.getBlue()}) / 255.0f;
        box = brightness >= 0.4f ? juce::Colour(0xff383838) : juce::Colour(0xfff0f0f0);
        text = brightness >= 0.4f ? juce::Colour(0xfff0f0f0) : juce::Colour(0xff383838);
    }
    else
    {
        box = Theme::shadeForContrast(colour, 0.2f).withAlpha(0.9f);
        text = Theme::contrastingTextColour(colour);
    }

    const auto font = labelFont();
    const auto& name = element->getName();
    g.setColour(box);
    g.fillRect(1, 0, std::min(width - 2, juce::roundToInt(font.getStringWidthFloat(name)) + 8), 19);
    g.setColour(text);
    g.setFont(font);
    g.drawText(name, 4, 1, width - 6, 19, juce::Justification::topLeft, true);
}

void PoolUi::listBoxItemClicked(int row, const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu() || !pool.isValidIndex(row))
        return;

    juce::Component::SafePointer<PoolUi> alive(this);
    makeRowMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                                [alive](int result)
                                {
                                    if (alive != nullptr)
                                        alive->popupMenuResult(result);
                                });
}

void PoolUi::selectedRowsChanged(int)
{
    const auto rows = selectedRows();
    services.uiState.setMidiPoolSelection(std::vector<int>(rows.begin(), rows.end()));
    updatePropertiesSelection();
}

juce::var PoolUi::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    std::vector<std::shared_ptr<PoolElement>> elements;
    juce::StringArray names;

    for (int i = 0; i < rows.size(); ++i)
        if (pool.isValidIndex(rows[i]))
            if (auto element = pool.getSharedElement(rows[i]);
                element != nullptr && element->getMidiFile() != nullptr)
            {
                elements.push_back(element);
                names.add(element->getName());
            }

    if (elements.empty())
        return {};

    const auto folder = services.dragFolder.get();

    if (folder == juce::File())
        return {};

    const auto fileNames = poolfiles::dragOutFileNames(names);
    juce::Array<juce::var> paths;

    for (size_t i = 0; i < elements.size(); ++i)
    {
        const auto file = folder.getChildFile(fileNames[static_cast<int>(i)]);

        if (poolfiles::writeType1(*elements[i]->getMidiFile(), file))
            paths.add(file.getFullPathName());
    }

    if (paths.isEmpty())
        return {};

    return paths;
}

bool PoolUi::shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& details,
                                                  juce::StringArray& files, bool& canMoveFiles)
{
    if (auto* paths = details.description.getArray())
        for (auto& path : *paths)
            files.add(path.toString());

    canMoveFiles = false;
    return !files.isEmpty();
}

bool PoolUi::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (auto& file : files)
        if (poolfiles::hasMidiExtension(file))
            return true;

    return false;
}

void PoolUi::filesDropped(const juce::StringArray& files, int, int)
{
    importFiles(files);
}

void PoolUi::broadcasterChanged(Broadcaster& b)
{
    if (&b == &pool)
        refresh();
    else if (auto* element = dynamic_cast<PoolElement*>(&b))
        for (auto row : rowsOf(element))
            list->repaintRow(row);

    updatePropertiesSelection();
}

void PoolUi::rotaryValueChanged(AbstractRotary*, double value)
{
    const auto height = static_cast<int>(value);
    list->setRowHeight(height);
    pool.setPreviewHeight(height);
}

bool PoolUi::keyPressed(const juce::KeyPress& key)
{
    auto& keys = services.editor.getShortcuts();

    if (keys.matches("file--import", key))
        importWithChooser();
    else if (keys.matches("file--export", key))
        exportSelected();
    else if (keys.matches("edit--delete", key))
        deleteSelected();
    else if (keys.matches("edit--duplicate", key))
        duplicateSelected();
    else if (!poolviews::handleZoomKey(keys, key, *slider))
        return false;

    return true;
}

void PoolUi::mouseDown(const juce::MouseEvent&)
{
    services.display.setSource(source.get());
}

void PoolUi::resized()
{
    auto bounds = getLocalBounds();
    toolBar->setBounds(bounds.removeFromBottom(std::min(bounds.getHeight(), 28)));
    titled->setBounds(bounds);
}
} // namespace midi

juce::Component& midi::PoolUi::getToolBar() noexcept
{
    return *toolBar;
}
