/*
 * Shows the pool as a list and turns user input into pool edits. A button, key, menu item or file
 * drop becomes an edits::Plan, which runs as one action on the editor's action handler; added
 * elements are then found again by their MidiFile pointers and selected. Changes come back through
 * broadcasterChanged: the pool refreshes the whole list, while an element repaints just its own
 * rows. A new selection is stored in the UI state and handed to the properties source. Export and
 * drag-out write files and leave the pool as it is.
 */
#include "ui/browsers/views/MidiPoolUi.h"

#include "core/document/UiState.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "ui/browsers/views/DragOutFolder.h"
#include "ui/browsers/views/MidiPoolEdits.h"
#include "ui/browsers/views/MidiPoolFiles.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/sidebar/SheetProviders.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"

namespace midi
{
namespace
{
juce::File& lastExportFolder()
{
    // Initialised on the first call, so one folder value is shared by every PoolUi while the
    // program runs.
    static juce::File folder = PoolViewBase::firstExportFolder();
    return folder;
}
} // namespace

// The button row below the list. It keeps no pool state: a click goes straight to a PoolUi method,
// which reads the current selection itself. It listens to the shortcuts because each tooltip has
// its key written into the text.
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
    : PoolSelectionSource("midipool"), pool(p), sheets(lookup)
{
}

bool PoolUi::MidiPoolPropertiesSource::isInPool(const PoolElement* element) const
{
    return pool.isValidIndex(pool.indexOf(element));
}

// The selection holds raw pointers, so the owning pointer is fetched back from the pool by index.
// The element must therefore still be in the pool, which is what isInPool tests.
std::shared_ptr<PropertiesProvider> PoolUi::MidiPoolPropertiesSource::makeProvider(PoolElement& element)
{
    return makeMidiFileProvider(pool.getSharedElement(pool.indexOf(&element)), sheets);
}

// The order matters. The source and the cache must exist before refresh() and restoreSelection(),
// since refresh() prunes the cache and a selection change ends in source->setElements(). The pool
// is listened to last, so none of its notifications can reach a half-built view.
PoolUi::PoolUi(Pool& p, const Services& s)
    : PoolViewBase(s.editor, s.display, s.sources, s.desktop, p.getPreviewHeight(),
                   "Sets the height of the MIDI file preview graphics"),
      pool(p), services(s)
{
    auto listBox = makeList();
    auto& list = *listBox;
    titled = std::make_unique<TitleContainerComp>(listBox.release());
    toolBar = std::make_unique<ToolBar>(*this, services.editor.getShortcuts());
    source = std::make_unique<MidiPoolPropertiesSource>(pool, services.sheets);
    cache = std::make_unique<ThumbnailCache>(*this, pool);
    setUpShell(*titled->getTitle(), "MIDI", list, *source);

    list.setColour(juce::ListBox::backgroundColourId, Theme::getInstance()->getColour(3));
    list.setRowHeight(static_cast<int>(getSlider().getValue()));

    addAndMakeVisible(*titled);
    addAndMakeVisible(*toolBar);

    refresh();
    restoreSelection();
    pool.addListener(this);
}

// Listeners go first: the pool and its elements can outlive the view and would otherwise call into
// a destroyed object. The cache, which refers to this view and the pool, is destroyed before the
// other parts.
PoolUi::~PoolUi()
{
    releaseShell();
    pool.removeListener(this);

    for (auto& weak : watched)
        if (auto element = weak.lock())
            element->removeListener(this);

    cache.reset();
    source.reset();
    toolBar.reset();
    titled.reset();
}

std::set<int> PoolUi::selectedRows() const
{
    const auto rows = selectedRowList();
    return std::set<int>(rows.begin(), rows.end());
}

// The common end of duplicating, merging and splitting. An empty plan returns before the selection
// is touched, so an edit that yields nothing leaves the selected rows as they were.
void PoolUi::perform(const edits::Plan& plan)
{
    if (plan.isEmpty())
        return;

    services.editor.getActionHandler().performAction(edits::makeAction(pool, plan), false);
    selectMidiFiles(plan.addedFiles());
}

void PoolUi::importWithChooser()
{
    // The answer may arrive after the view is gone, for instance when the page is closed with the
    // dialog open; the safe pointer is then null.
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

                                           // With no file chosen the selection stays as it is.
                                           // Calling importFiles with an empty list would clear
                                           // it.
                                           if (!paths.isEmpty())
                                               alive->importFiles(paths);
                                       });
}

// Reads every file first and adds the good ones in a single action, so one undo takes back the
// whole import. A failure does not stop the rest: if one of three files fails, two are added and
// the third is named in the message.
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

        // The pool does not change until the loop is over, so names given earlier in this import
        // must be checked as well. Otherwise two files called loop.mid from different folders
        // could get the same name.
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

// Exports a single element even when several rows are selected: the one selected last. With no
// selection the row is -1 and the method returns.
void PoolUi::exportSelected()
{
    const auto row = getList().getLastRowSelected();

    if (!pool.isValidIndex(row) || pool.getElement(row) == nullptr)
        return;

    // The writer below captures this shared pointer, so the element stays alive until the target
    // is chosen, even if it is deleted from the pool meanwhile.
    auto element = pool.getSharedElement(row);

    if (element->getMidiFile() == nullptr)
        return;

    // A pool element is no file on disk: every other existing file is asked about.
    exportToChosenFile(lastExportFolder(), "Save MIDI file",
                       juce::File::createLegalFileName(element->getName()) + ".mid", ".mid", juce::File(),
                       [element](const juce::File& target)
                       { return poolfiles::writeType1(*element->getMidiFile(), target); });
}

// The selection is cleared afterwards because row numbers shift. With rows 1 and 2 of five
// removed, row 1 shows what used to be row 3, which the user never picked.
void PoolUi::deleteSelected()
{
    const auto rows = selectedRows();

    if (!rows.empty())
    {
        edits::Plan plan;
        plan.removed = rows;
        services.editor.getActionHandler().performAction(edits::makeAction(pool, plan), false);
    }

    getList().deselectAllRows();
}

// Like the merges and splits below, this works out a plan from the pool and the selected rows
// first; perform() then applies it.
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

// Matches by MidiFile pointer, not by content, so an element with equal data in another MidiFile
// object is not selected.
void PoolUi::selectMidiFiles(const std::set<const juce::MidiFile*>& files)
{
    juce::SparseSet<int> rows;

    for (int i = 0; i < pool.getNumElements(); ++i)
        if (auto* element = pool.getElement(i);
            element != nullptr && files.count(element->getMidiFile().get()) > 0)
            rows.addRange({i, i + 1});

    auto& list = getList();
    list.setSelectedRows(rows, juce::sendNotification);

    if (!rows.isEmpty())
    {
        // The last row is scrolled to before the first, so when both do not fit on screen the
        // second call wins and the top of the selection is visible.
        list.scrollToEnsureRowIsOnscreen(rows[rows.size() - 1]);
        list.scrollToEnsureRowIsOnscreen(rows[0]);
    }
}

// The ids given here come back through popupMenuResult, so a new item also needs a case there.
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
    addDeleteAndExportItems(menu, deleteItem, exportItem);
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
    // JUCE reports 0 for a menu closed without a choice. No item uses that id, so it ends here.
    default:
        break;
    }
}

// Can return several rows, or none for an element that has left the pool but is still listened to.
std::vector<int> PoolUi::rowsOf(const PoolElement* element) const
{
    std::vector<int> rows;

    for (int i = 0; i < pool.getNumElements(); ++i)
        if (pool.getElement(i) == element)
            rows.push_back(i);

    return rows;
}

// Can be run again after each pool change, as hasListener() prevents a second registration. An
// element that has left the pool but is still alive keeps its entry, so the destructor can
// unregister from it; only expired entries are dropped.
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
    refreshList(pool.getPreviewHeight());
}

void PoolUi::updatePropertiesSelection()
{
    std::set<PoolElement*> elements;

    // Each row is checked because the selection may be older than the pool's present length. The
    // set holds an element once even if two rows show it.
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

// Leaves one pixel free at the left, right and bottom, so a row of 200 by 40 gets a picture of 198
// by 39.
void PoolUi::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (!pool.isValidIndex(row) || pool.getElement(row) == nullptr)
        return;

    auto element = pool.getSharedElement(row);
    const int w = std::max(0, width - 2);
    const int h = std::max(0, height - 1);
    const auto colour = element->getColour();

    // The image is null while the analysis is pending or when no room is left. The row is then
    // filled with the element's plain colour and still gets its name.
    const auto image = w > 0 && h > 0 ? cache->getThumbnail(element, w, h, colour) : juce::Image();

    if (image.isValid())
        g.drawImageAt(image, 1, 0);
    else
    {
        g.setColour(colour);
        g.fillRect(1, 0, w, h);
    }

    paintRowLabel(g, element->getName(), colour, width, selected);
}

std::optional<juce::String> PoolUi::nameOfRow(int row) const
{
    if (!pool.isValidIndex(row))
        return std::nullopt;

    return pool.getElement(row)->getName();
}

std::vector<int> PoolUi::rememberedSelection() const
{
    return services.uiState.getMidiPoolSelection();
}

void PoolUi::selectionChanged(const std::vector<int>& rows)
{
    services.uiState.setMidiPoolSelection(rows);
    updatePropertiesSelection();
}

// The files are written as the drag begins, because what is dragged is their paths. A void result,
// given when there is no element, folder or written file, makes JUCE start no drag.
juce::var PoolUi::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    std::vector<std::shared_ptr<PoolElement>> elements;
    juce::StringArray names;

    // Elements without MIDI data are left out of both lists together, so index i means the same
    // element in elements, names and fileNames.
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

// One MIDI file is enough to accept a mixed drag. The whole drop is passed on, and importFiles
// sorts it by the read status of each file.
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
            getList().repaintRow(row);

    // Needed after a pool change too: the selected row numbers may be the same while other
    // elements now stand behind them.
    updatePropertiesSelection();
}

void PoolUi::rowHeightChanged(int height)
{
    pool.setPreviewHeight(height);
}

bool PoolUi::keyPressed(const juce::KeyPress& key)
{
    return performKeyCommand(key, {{"file--import", [this] { importWithChooser(); }},
                                   {"file--export", [this] { exportSelected(); }},
                                   {"edit--delete", [this] { deleteSelected(); }},
                                   {"edit--duplicate", [this] { duplicateSelected(); }}});
}

void PoolUi::resized()
{
    auto bounds = getLocalBounds();
    // The tool bar takes its 28 pixels first and the list gets the rest: 272 of a height of 300,
    // nothing of a height of 20.
    toolBar->setBounds(bounds.removeFromBottom(std::min(bounds.getHeight(), 28)));
    titled->setBounds(bounds);
}
} // namespace midi

// Defined here because the header only declares ToolBar, and the conversion to juce::Component
// needs the full class.
juce::Component& midi::PoolUi::getToolBar() noexcept
{
    return *toolBar;
}
