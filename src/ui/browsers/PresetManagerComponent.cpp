/*
 * Runs the preset manager's two flows, loading a found preset and saving the document under a user
 * folder. The constructor builds the search, the details pane and the bottom bar, then opens a
 * start folder; a search fills the shared found presets, and the entry last shown becomes the one
 * OK loads. Saving goes from savePreset, past an optional replace question, to performSave, which
 * writes through the document's attributes. Both flows end in close(), which takes effect once and
 * may destroy the manager, so whatever is needed afterwards is copied to locals first.
 */
#include "ui/browsers/PresetManagerComponent.h"

#include "core/document/DocumentState.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetService.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/TimeAndSizeText.h"
#include "library/FindPresets.h"
#include "ui/browsers/FoundPresetsList.h"
#include "ui/browsers/Lists.h"
#include "ui/browsers/PresetBrowserSettings.h"
#include "ui/browsers/PresetManagerContents.h"
#include "ui/browsers/PresetTreeView.h"
#include "ui/browsers/PresetTreeViewItem.h"
#include "widgets/buttons/Block.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <climits>
#include <stdexcept>

namespace
{
constexpr int warningIcon = 2;
constexpr int questionIcon = 1;
const juce::Colour background{0xff101010};

// A plain prefix test: "[User]" matches the bare tag as well as "[User]/Bass".
bool startsWithAny(const juce::String& path, std::initializer_list<const char*> tags)
{
    for (auto* tag : tags)
        if (path.startsWith(tag))
            return true;
    return false;
}

juce::String formatTime(juce::int64 milliseconds)
{
    return formatFileTime(juce::Time(milliseconds), false, false);
}
} // namespace

//==============================================================================
PresetManagerComponent::UiState::UiState(juce::PropertySet* s) : settings(s)
{
    // Any stored number other than 0 is read as the list, so a damaged setting still gives one of
    // the two views.
    if (settings != nullptr)
        viewMode = settings->getIntValue("PresetBrowserMode", gridView) == gridView ? gridView : listView;
}

PresetManagerComponent::UiState::~UiState()
{
    // The setting is written only here, so a change of view during the manager's life reaches the
    // settings when this object is destroyed.
    if (settings != nullptr)
        settings->setValue("PresetBrowserMode", viewMode);
}

void PresetManagerComponent::UiState::setViewMode(int newMode)
{
    // The value is narrowed before the comparison: 5 while the list is shown becomes 1, equals the
    // current mode and broadcasts nothing.
    newMode = newMode == gridView ? gridView : listView;
    if (newMode == viewMode)
        return;
    viewMode = newMode;
    broadcast();
}

//==============================================================================
/** Answers the replace question: Yes saves the copy of the properties, anything else drops the save. */
class PresetManagerComponent::ConfirmPresetOverwriteCallback : public PopupAlertDialogCallback
{
public:
    ConfirmPresetOverwriteCallback(PresetManagerComponent& m, const juce::PropertySet& p,
                                   std::unique_ptr<PresetSavedCallback> cb)
        : manager(&m), properties(p), saved(std::move(cb))
    {
    }

    void callback(int result) override
    {
        // The question can outlive the manager or its closing. Only answer 1, with the manager
        // still there and open, goes on to save.
        if (result == 1 && manager != nullptr && !manager->closed)
            manager->performSave(properties, std::move(saved));
    }

private:
    // Turns null when the manager is destroyed while the question is still shown.
    juce::Component::SafePointer<PresetManagerComponent> manager;
    // A copy taken when the question was asked, so edits made to the fields meanwhile do not
    // change what is saved.
    juce::PropertySet properties;
    std::unique_ptr<PresetSavedCallback> saved;

    JUCE_DECLARE_NON_COPYABLE(ConfirmPresetOverwriteCallback)
};

//==============================================================================
PresetManagerComponent::PresetManagerComponent(Host& h, int m, DocumentState& documentState,
                                               PresetReader& store, PresetService& presetService,
                                               FactoryPresets& factory, const filesystem::FileSystem& files,
                                               const juce::String& location, juce::PropertySet* s,
                                               int detailsWidth, std::unique_ptr<CloseCallback> onClose,
                                               presetfinder::RecentPresets& recent)
    : uiState(std::make_unique<UiState>(s)), host(h), mode(m == saveMode ? saveMode : openMode),
      presets(std::make_unique<presetfinder::Presets>()), document(documentState), presetStore(store),
      loader(presetService), fileSystem(files), factoryPresets(factory), recentPresets(recent), settings(s),
      currentLocation(location), favourites(presetbrowser::readFavourites(s)),
      closeCallback(std::move(onClose)), bottomBar(std::make_unique<components::Block>(getStyleColour(0)))
{
    // Made in the body and not in the initialiser list: finder is declared before settings,
    // fileSystem and factoryPresets, so those members would not be initialised yet. It must also
    // precede Contents, which is handed the manager and can reach the finder through it.
    finder = std::make_unique<presetfinder::FindPresets>(*presets, settings, factoryPresets, fileSystem);

    setOpaque(true);
    setWantsKeyboardFocus(true);
    addAndMakeVisible(*bottomBar);

    contents = std::make_unique<Contents>(*this, juce::jmax(0, detailsWidth));
    addAndMakeVisible(*contents);

    // Save mode has no search field, so searchField stays null there and each later use outside
    // the search callbacks tests for it.
    if (mode == openMode)
    {
        searchField = std::make_unique<SearchComponent>();
        searchField->setComponentID("search");
        searchField->addListener(this);
        bottomBar->addAndMakeVisible(*searchField);
    }

    okButton = std::make_unique<juce::TextButton>("OK");
    cancelButton = std::make_unique<juce::TextButton>("Cancel");
    okButton->setComponentID("accept");
    cancelButton->setComponentID("cancel");
    for (auto* button : {okButton.get(), cancelButton.get()})
    {
        bottomBar->addAndMakeVisible(*button);
        button->addListener(this);
        button->setWantsKeyboardFocus(true);
    }

    // The start folder comes from the document's browser root, not simply from the current preset;
    // chooseStartFolder bends it to what the mode permits.
    const auto start = chooseStartFolder(currentLocation);
    auto& lists = contents->getLists();
    lists.restoreTreeState();

    juce::StringArray parts;
    filesystem::splitPath(start, parts);
    auto& top = lists.getTopItem();
    // A start whose tag is not in this list is replaced by a root folder: in open mode an unlisted
    // tag opens "[Fact]".
    if (!startsWithAny(start, {"[User]", "[BkCk]", "[UsFp]", "[UsFb]", "[UsBk]", "[Fact]", "[Ctgr]", "[Fvrt]",
                               "[Rcnt]"}))
    {
        parts = juce::StringArray(mode == saveMode ? "[User]" : "[Fact]");
    }
    top.openPath(parts, 0);

    // Fills the pane from the document but leaves shownPreset null, so in open mode OK has nothing
    // to load until a found preset is shown.
    showDocumentDetails();

    if (mode == saveMode)
        updateOkButton();
    else
    {
        if (currentLocation.isNotEmpty())
            getFoundPresetsList().selectWhenFound(currentLocation);
        updateOkButton();
    }

    // Comes last because setSize calls resized() at once, and that uses the bar, the contents and
    // both buttons.
    setSize(900, 600);
}

PresetManagerComponent::~PresetManagerComponent()
{
    // Handed over before close(), so the close callback and the listeners run after the favourites
    // have gone to the settings.
    settings::setFavourites(settings, favourites);
    if (searchField != nullptr)
        searchField->removeListener(this);

    if (!closed)
        close(false);

    // The search may be waiting for the message thread to take a batch: asking it to stop lets it give up,
    // before the views that hear of the batches go.
    finder->stopAndClear();

    // The widgets go before the bar that is their parent, and the views before the finder.
    // Resetting them here, in the body, means the found presets, favourites and view state still
    // exist while Contents is being destroyed.
    searchField.reset();
    cancelButton.reset();
    okButton.reset();
    contents.reset();
    bottomBar.reset();
    finder.reset();
}

juce::String PresetManagerComponent::chooseStartFolder(const juce::String& location) const
{
    auto folder = document.getBrowserRoot();

    // Saving needs a user folder. With a browser root of "[Fact]/Bass" the start becomes "[User]";
    // with a category, favourites or recent root it becomes the folder holding the current preset,
    // unless that preset is a factory one.
    if (mode == saveMode && !startsWithAny(folder, {"[User]", "[UsBk]"}))
    {
        folder = startsWithAny(folder, {"[Ctgr]", "[Fvrt]", "[Rcnt]"})
                     ? filesystem::getContainingFolder(location)
                     : juce::String("[User]");
        if (folder.startsWith("[Fact]"))
            folder = "[User]";
    }

    // The remaining tags are turned into "[User]", so "[UsBk]/Bass" starts at "[User]/Bass". The
    // four listed here keep their tag, which is how open mode can start in the factory or category
    // part of the tree.
    if (!startsWithAny(folder, {"[Fact]", "[Ctgr]", "[Fvrt]", "[Rcnt]"}))
        folder = filesystem::replaceTag(folder, "[User]");

    // Saving goes into a user folder only: a start that names none would leave nothing to save into.
    if (mode == saveMode && !folder.startsWith("[User]"))
        folder = "[User]";

    return folder;
}

FoundPresetsList& PresetManagerComponent::getFoundPresetsList()
{
    return contents->getLists().getFoundPresetsList();
}

PresetTreeView& PresetManagerComponent::getTree()
{
    return contents->getLists().getTree();
}

juce::String PresetManagerComponent::getSelectedFolder() const
{
    // contents is null until the Contents constructor has returned, and again while it is being
    // destroyed; a call made by the views at either time gets an empty path.
    if (contents == nullptr)
        return {};
    if (auto* item = dynamic_cast<PresetTreeViewItem*>(contents->getLists().getTree().getSelectedItem(0)))
        return item->getPath();
    return {};
}

bool PresetManagerComponent::isAuthorEdited() const
{
    return contents->isAuthorEdited();
}

juce::String PresetManagerComponent::getAuthorText() const
{
    return contents->getAuthor();
}

URLs PresetManagerComponent::getFoundPresetPaths() const
{
    juce::StringArray found;
    found.ensureStorageAllocated(presets->size());
    for (int i = 0; i < presets->size(); ++i)
        found.add(presets->getPreset(i).path);

    URLs paths;
    paths.addAll(found);
    return paths;
}

void PresetManagerComponent::updateOkButton()
{
    // The buttons are made after contents and reset before it, so a view that calls this during
    // its own construction or destruction finds no button.
    if (okButton == nullptr)
        return;

    // "[User]" itself counts as a place to save, as does any path below it. With nothing selected
    // the path is empty and the button is disabled.
    if (mode == saveMode)
        okButton->setEnabled(getSelectedFolder().startsWith("[User]"));
    else
        okButton->setEnabled(shownPreset != nullptr);
}

void PresetManagerComponent::startSearch(const juce::String& text)
{
    // The finder was built on the same Presets object that getFoundPresets() and
    // getFoundPresetPaths() read, so the results arrive there and not as a return value.
    finder->search(presetfinder::FilterKind::keywords, text, presetStore.getHostBank());
}

//==============================================================================
void PresetManagerComponent::setPresetName(const juce::String& name)
{
    contents->setName(name);
}

void PresetManagerComponent::showPresetDetails(const presetfinder::PresetEntry& preset)
{
    // A time of zero or less counts as unknown and is shown as "-".
    const auto modified = preset.modified > 0 ? formatTime(preset.modified) : juce::String("-");
    contents->setDetails(preset.name, preset.author, preset.notes, preset.tags, modified);
    // A copy is kept, so OK can still load this preset after the found presets have been cleared
    // or refilled.
    shownPreset = std::make_unique<presetfinder::PresetEntry>(preset);
    updateOkButton();
}

void PresetManagerComponent::clearPresetDetails()
{
    // In save mode the pane holds what the user is typing for the new preset, and clearing it
    // would lose that text.
    if (mode == saveMode)
        return;

    contents->setDetails({}, {}, {}, {}, {});
    shownPreset.reset();
    updateOkButton();
}

void PresetManagerComponent::showDocumentDetails()
{
    const auto& attributes = document.getPresetAttributes();
    // A location that resolves to nothing has no file to ask for a time, so "-" is shown.
    const auto resolved = fileSystem.resolve(attributes.getLocation());
    const auto modified = resolved.isEmpty()
                              ? juce::String("-")
                              : formatFileTime(juce::File(resolved).getLastModificationTime(), false, false);
    contents->setDetails(attributes.getName(), attributes.getAuthor(), attributes.getNotes(),
                         attributes.getTags(), modified);
}

void PresetManagerComponent::restoreDeletedFactoryPresets()
{
    settings::setDeletedFactoryPresets(settings, URLs());
}

//==============================================================================
void PresetManagerComponent::ok()
{
    if (closed)
        return;

    if (mode == saveMode)
    {
        savePreset(std::make_unique<PresetSavedCallbackImpl>(*this));
        return;
    }

    if (shownPreset == nullptr)
        return;

    // Copied because closing may destroy the manager and shownPreset with it.
    const auto path = shownPreset->path;
    // After markPresetLoaded() the preset is not requested a second time: OK only records it as
    // recent and closes as accepted. The host is called before close(), while the members can
    // still be used.
    if (loadRequested)
    {
        host.addRecentPreset(path);
        close(true);
        return;
    }

    loadAndClose(path);
}

void PresetManagerComponent::loadAndClose(juce::String path)
{
    if (closed)
        return;

    // Closed first: loading puts the editor's main content back, which drops the manager, and the editor's
    // listener reads the folder and the found presets from it while it exists.
    loadRequested = true;
    // The host member cannot be read once close() has destroyed the manager, so the reference is
    // taken beforehand. The host object itself must outlive the manager.
    auto& editor = host;
    close(true);
    editor.requestLoadPreset(path, true);
}

void PresetManagerComponent::postLoad(const juce::String& path)
{
    // There is one slot: of two calls made before the message arrives, the later path is loaded,
    // and the second message finds the manager closed or gone.
    pathToLoad = path;
    postCommandMessage(loadCommand);
}

std::unique_ptr<juce::PropertySet>
PresetManagerComponent::makeSaveProperties(const juce::String& folder) const
{
    auto properties = std::make_unique<juce::PropertySet>();
    // Trimmed first, so " Deep " is saved as "Deep" and a name of blanks becomes empty, which
    // savePreset refuses.
    const auto name = contents->getName().trim();
    properties->setValue("Name", name);
    properties->setValue("Author", contents->getAuthor());
    properties->setValue("Tags", contents->getTags());
    properties->setValue("Notes", contents->getNotes());
    // Folder "[User]/Bass" and name "Deep" give "[User]/Bass/Deep.xml"; "Deep.xml" gives the same.
    // The test heeds case, so "Deep.XML" becomes "Deep.XML.xml".
    properties->setValue("URL", folder + "/" + (name.endsWith(".xml") ? name : name + ".xml"));
    return properties;
}

void PresetManagerComponent::savePreset(std::unique_ptr<PresetSavedCallback> callback)
{
    if (closed)
        return;

    // Checked again although the OK button is disabled for other folders, because the Return key
    // reaches ok() without asking the button.
    const auto folder = getSelectedFolder();
    if (!folder.startsWith("[User]"))
        return;

    const auto properties = makeSaveProperties(folder);
    const auto name = properties->getValue("Name");
    const auto url = properties->getValue("URL");

    if (name.isEmpty())
    {
        showAlertMessage(warningIcon, "Please specify a name for this preset", nullptr, this);
        return;
    }

    // Besides "/" and "\", names that are no file name of their own here ("..", control characters, longer
    // than the file system takes) are refused the same way, before anything is written.
    const auto fileName = url.fromLastOccurrenceOf("/", false, false);
    // The length is counted in UTF-8 bytes and includes ".xml": where NAME_MAX is 255, a name
    // typed without the ending may have 251 bytes, and a letter such as "ü" uses two of them.
    if (!filesystem::isPlainName(name) || name == "." || name == ".." ||
        presetbrowser::hasControlCharacter(name) || (int)fileName.getNumBytesAsUTF8() > NAME_MAX)
    {
        showAlertMessage(warningIcon, "This name cannot be used because it contains invalid letters.",
                         nullptr, this);
        return;
    }

    const auto resolved = fileSystem.resolve(url);
    if (resolved.isNotEmpty() && juce::File(resolved).withFileExtension("xml").exists())
    {
        // The save is now in the hands of the answer: the callback moves into the question, and
        // this call returns with nothing written yet.
        showYesNoAlert(questionIcon, "The specified file already exists. Do you want to replace it?",
                       new ConfirmPresetOverwriteCallback(*this, *properties, std::move(callback)), this);
        return;
    }

    performSave(*properties, std::move(callback));
}

void PresetManagerComponent::performSave(const juce::PropertySet& properties,
                                         std::unique_ptr<PresetSavedCallback> callback)
{
    // loader.savePreset() takes no arguments, so the new name and place are put into the
    // document's attributes before the call. The old five values are kept to undo that when the
    // save fails.
    auto& attributes = document.getPresetAttributes();
    const auto oldName = attributes.getName();
    const auto oldAuthor = attributes.getAuthor();
    const auto oldTags = attributes.getTags();
    const auto oldNotes = attributes.getNotes();
    const auto oldLocation = attributes.getLocation();

    attributes.setName(properties.getValue("Name"));
    attributes.setAuthor(properties.getValue("Author"));
    attributes.setTags(properties.getValue("Tags"));
    attributes.setNotes(properties.getValue("Notes"));
    attributes.setLocation(properties.getValue("URL"));

    bool saved = false;
    juce::String failure;
    try
    {
        // The service shows its own alert when the write fails and answers false.
        saved = loader.savePreset();
    }
    catch (const std::exception& e)
    {
        // Kept for later, so that the attributes are restored before the alert is shown. When
        // savePreset merely answers false this stays empty and no second alert appears.
        failure = e.what();
    }

    if (!saved)
    {
        // The document keeps its old name and place, so that a prompt waiting for this save does not go on
        // (load, start anew, quit) as if the document were safe.
        attributes.setName(oldName);
        attributes.setAuthor(oldAuthor);
        attributes.setTags(oldTags);
        attributes.setNotes(oldNotes);
        attributes.setLocation(oldLocation);
        if (failure.isNotEmpty())
            showAlertMessage(warningIcon, failure, nullptr, this);
        return;
    }

    // Must stay the last step: the callback ok() passes closes the manager, which may destroy it.
    if (callback != nullptr)
        callback->presetSaved();
}

void PresetManagerComponent::close(bool accepted)
{
    if (closed)
        return;
    // Set before anything is called, so a nested close(), including the one the destructor would
    // make, does nothing.
    closed = true;

    // Made before the callback runs, since it has to be watching the manager when the manager may
    // be destroyed.
    juce::Component::BailOutChecker checker(this);

    // Moved into a local, so the callback object survives even if it destroys the manager that
    // owned it.
    if (auto callback = std::move(closeCallback))
        callback->closed(accepted);

    if (checker.shouldBailOut())
        return;

    // callChecked asks the checker between listeners and stops once one of them has destroyed the
    // manager.
    listeners.callChecked(checker, [this, accepted](Listener& l) { l.presetManagerClosed(*this, accepted); });
}

//==============================================================================
void PresetManagerComponent::handleCommandMessage(int commandId)
{
    // A load command without a stored path is ignored, as is any unknown number.
    if (commandId == acceptCommand)
        ok();
    else if (commandId == cancelCommand)
        close(false);
    else if (commandId == loadCommand && pathToLoad.isNotEmpty())
        loadAndClose(pathToLoad);
}

void PresetManagerComponent::buttonClicked(juce::Button* button)
{
    // Posted, so that the button's own click handling is over before the manager may go.
    if (button == okButton.get())
        postCommandMessage(acceptCommand);
    else if (button == cancelButton.get())
        postCommandMessage(cancelCommand);
}

void PresetManagerComponent::searchReturnKeyPressed(SearchComponent* field)
{
    // Empty text starts no search, so the presets found so far stay as they are.
    if (const auto text = field->getText(); text.isNotEmpty())
        startSearch(text);
}

void PresetManagerComponent::searchButtonClicked(SearchComponent* field)
{
    searchReturnKeyPressed(field);
}

void PresetManagerComponent::searchEscapeKeyPressed(SearchComponent*)
{
    close(false);
}

bool PresetManagerComponent::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape and Return act only without Shift, Ctrl or Alt; with one of these they fall through
    // to the shortcut tests below.
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    auto& shortcuts = host.getShortcuts();

    if (plain && key.isKeyCode(juce::KeyPress::escapeKey))
        close(false);
    else if (plain && key.isKeyCode(juce::KeyPress::returnKey))
        ok();
    else if (shortcuts.matches("browser--show-as-grid", key))
        uiState->setViewMode(UiState::gridView);
    else if (shortcuts.matches("browser--show-as-list", key))
        uiState->setViewMode(UiState::listView);

    return true;
}

void PresetManagerComponent::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

void PresetManagerComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // At 900 by 600 the bar takes y 564 to 600 and the contents are 563 high, leaving one row that
    // shows the background as a dividing line. Below 36 the bar takes everything and the contents
    // get no height.
    if (h >= bottomBarHeight)
    {
        bottomBar->setBounds(0, h - bottomBarHeight, w, bottomBarHeight);
        contents->setBounds(0, 0, w, juce::jmax(0, h - bottomBarHeight - 1));
    }
    else
    {
        bottomBar->setBounds(getLocalBounds());
        contents->setBounds(0, 0, w, 0);
    }

    if (searchField != nullptr)
        searchField->setBounds(8, 5, 250, 24);
    // Placed from the right edge: at width 900 OK spans 756 to 820 and Cancel 828 to 892, leaving
    // 8 between them and 8 at the edge.
    okButton->setBounds(w - 144, 5, 64, 24);
    cancelButton->setBounds(w - 72, 5, 64, 24);
}

void PresetManagerComponent::visibilityChanged()
{
    if (!isVisible())
        return;

    // The start folder was opened in the constructor, before the manager was on screen, so its
    // item is scrolled into view once the manager is shown.
    auto& tree = getTree();
    if (auto* selected = tree.getSelectedItem(0))
        tree.scrollToKeepItemVisible(selected);
}
