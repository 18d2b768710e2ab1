/*
 * Shows the user's preset folders beside the presets of the selected folder, and opens or saves a
 * preset from there. Selecting a folder refills the parallel preset arrays, which the list models
 * paint by row number. Selecting a preset enables the accept button in open mode and fills in the
 * name field in save mode. Buttons and lists post commands that handleCommandMessage() turns into
 * ok() or close(). A completed open or save ends in close(), whose closed flag lets the callback
 * and listeners hear of the ending a single time.
 */
#include "browsers/PresetManagerComponent.h"

#include "core/document/DocumentState.h"
#include "core/presets/PresetService.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "library/FolderPresets.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <climits>
#include <functional>

namespace
{
constexpr const char* userRoot = "[User]";
constexpr int questionIcon = 1;
constexpr int warningIcon = 2;

constexpr int margin = 8;
constexpr int titleHeight = 32;
constexpr int bottomBarHeight = 36;
constexpr int folderListWidth = 220;
constexpr int rowHeight = 22;

// A library deeper or wider than this is listed only this far: the list has to stay something one can pick
// from, and a link loop must not make it endless.
constexpr int maxFolderDepth = 16;
// Counts the root as well, so at most 1023 folders appear below it.
constexpr int maxFolders = 1024;

const juce::Colour background{0xff101010};
const juce::Colour dimText{0xffa8a8a8};

// Compares decoded characters, not bytes, so accented letters pass although their UTF-8 bytes are
// unusual. Tab and newline are caught by the first test and DEL (0x7f) by the second; a space
// (0x20) is allowed.
bool hasControlCharacter(const juce::String& name)
{
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

// Decides whether a location can be carried over to the "[User]" tree with replaceTag(); the
// constructor falls back to another folder when it cannot.
bool isUserTagged(const juce::String& location)
{
    return filesystem::isUserPath(location) || filesystem::isUserBankPath(location) ||
           filesystem::isUserFxpPath(location) || filesystem::isUserFxbPath(location);
}

// The root needs its own case: it has no slash, so the general rule would return "[User]" with its
// brackets. "[User]/Drums/Kicks" gives "Kicks".
juce::String lastSegment(const juce::String& taggedPath)
{
    return taggedPath == userRoot ? juce::String("User") : taggedPath.fromLastOccurrenceOf("/", false, false);
}

void styleList(juce::ListBox& list)
{
    list.setRowHeight(rowHeight);
    list.setColour(juce::ListBox::backgroundColourId, getStyleColour(1));
    list.setOutlineThickness(0);
    list.setWantsKeyboardFocus(true);
}

void paintRow(juce::Graphics& g, int width, int height, bool selected, juce::ListBox* list)
{
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(width, height).toFloat(),
                              list != nullptr && list->hasKeyboardFocus(true));
}
} // namespace

/** The user's preset folders, indented by depth. */
class PresetManagerComponent::FolderList : public juce::ListBoxModel
{
public:
    explicit FolderList(PresetManagerComponent& m) : manager(m) {}

    int getNumRows() override { return manager.folders.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // A list box may ask to paint rows past the last one to fill its height, so the row is
        // checked before it indexes anything.
        if (!juce::isPositiveAndBelow(row, manager.folders.size()))
            return;
        paintRow(g, width, height, selected, manager.folderList.get());
        // Each level moves the row 14 pixels to the right: the root's icon starts at 10 and that
        // of a folder at depth 2 at 38, with its text at 58. The text width leaves 4 pixels free
        // at the right edge.
        const int indent = 10 + 14 * manager.folderDepths[(size_t)row];
        g.setColour(getStyleColour(15));
        g.fillRoundedRectangle((float)indent, (float)height / 2.0f - 5.0f, 12.0f, 9.0f, 2.0f);
        g.setColour(getStyleColour(5));
        g.setFont(regularFont());
        g.drawText(lastSegment(manager.folders[row]), indent + 20, 0, width - indent - 24, height,
                   juce::Justification::centredLeft, true);
    }

    // The row is ignored because folderSelected() asks the list for its selection through
    // getSelectedFolder().
    void selectedRowsChanged(int) override { manager.folderSelected(); }

private:
    PresetManagerComponent& manager;
};

/** The presets of the selected folder: name, and author at the right. */
class PresetManagerComponent::PresetList : public juce::ListBoxModel
{
public:
    explicit PresetList(PresetManagerComponent& m) : manager(m) {}

    int getNumRows() override { return manager.presetPaths.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (!juce::isPositiveAndBelow(row, manager.presetPaths.size()))
            return;
        paintRow(g, width, height, selected, manager.presetList.get());
        // The author takes a third of the row but at most 160 pixels. In a row 300 wide that is
        // 100: the name runs from 10 to 190 and the author from 194 to 294.
        const int authorWidth = juce::jmin(160, width / 3);
        g.setFont(regularFont());
        g.setColour(getStyleColour(5));
        g.drawText(manager.presetNames[row], 10, 0, width - authorWidth - 20, height,
                   juce::Justification::centredLeft, true);
        g.setColour(dimText);
        g.drawText(manager.presetAuthors[row], width - authorWidth - 6, 0, authorWidth, height,
                   juce::Justification::centredLeft, true);
    }

    void selectedRowsChanged(int row) override { manager.presetSelected(row); }
    void listBoxItemDoubleClicked(int, const juce::MouseEvent&) override
    {
        // In save mode a double click does no more than the selection did, which is to copy the
        // name; saving needs the button or Return.
        if (manager.mode == openMode)
            manager.postCommandMessage(acceptCommand);
    }
    void returnKeyPressed(int) override { manager.postCommandMessage(acceptCommand); }

private:
    PresetManagerComponent& manager;
};

// The host, document, preset service and file system are kept as references and must outlive the
// manager, while the close callback becomes its own. The width of the details panel is limited to
// 120..600, so 50 becomes 120 and 900 becomes 600.
PresetManagerComponent::PresetManagerComponent(Host& h, int m, DocumentState& documentState,
                                               PresetService& presetService,
                                               const filesystem::FileSystem& files,
                                               const juce::String& currentLocation, juce::PropertySet*,
                                               int detailsWidth, std::unique_ptr<CloseCallback> onClose,
                                               presetfinder::RecentPresets&)
    : host(h), mode(m), document(documentState), loader(presetService), fileSystem(files),
      closeCallback(std::move(onClose)), acceptButton(m == saveMode ? "Save" : "Open"),
      panelWidth(juce::jlimit(120, 600, detailsWidth))
{
    setOpaque(true);
    setWantsKeyboardFocus(true);

    // The lists hold plain pointers to their models, so the models are created first. Their
    // members are also declared first, which means that they are destroyed after the lists.
    folderModel = std::make_unique<FolderList>(*this);
    presetModel = std::make_unique<PresetList>(*this);
    folderList = std::make_unique<ryn::ListBox>("Folders", folderModel.get());
    presetList = std::make_unique<ryn::ListBox>("Presets", presetModel.get());
    folderList->setComponentID("folders");
    presetList->setComponentID("presets");
    for (auto* list : {folderList.get(), presetList.get()})
    {
        styleList(*list);
        addAndMakeVisible(*list);
    }

    if (mode == saveMode)
    {
        const auto& attributes = document.getPresetAttributes();
        // Remembered as the baseline that hasAuthorChanged() compares the field with.
        initialAuthor = attributes.getAuthor();
        nameField.setComponentID("name");
        authorField.setComponentID("author");
        // Passing false sets the text without sending a change message.
        nameField.setText(attributes.getName(), false);
        authorField.setText(initialAuthor, false);

        for (auto* label : {&nameLabel, &authorLabel})
        {
            label->setFont(boldFont());
            label->setBorderSize({});
            label->setColour(juce::Label::textColourId, getStyleColour(5));
            addAndMakeVisible(*label);
        }
        for (auto* field : {&nameField, &authorField})
        {
            field->setFont(regularFont());
            field->setSelectAllWhenFocused(true);
            field->addListener(this);
            addAndMakeVisible(*field);
        }
    }

    acceptButton.setComponentID("accept");
    cancelButton.setComponentID("cancel");
    acceptButton.onClick = [this] { postCommandMessage(acceptCommand); };
    cancelButton.onClick = [this] { postCommandMessage(cancelCommand); };
    for (auto* button : {&acceptButton, &cancelButton})
    {
        button->setWantsKeyboardFocus(true);
        addAndMakeVisible(*button);
    }

    // The folder of the last manager closed with OK, else the current preset's, else the library's root;
    // a folder of a user bank or plug-in file becomes the same folder of the user's presets.
    auto start = document.getBrowserRoot();
    if (!isUserTagged(start))
        start = filesystem::getContainingFolder(currentLocation);
    // Must follow the creation of both lists and the set-up of the button: listFolders() selects a
    // row, and that selection runs folderSelected(), which fills the preset list and sets the
    // accept button's state.
    listFolders(isUserTagged(start) ? filesystem::replaceTag(start, userRoot) : juce::String(userRoot));

    // Calls resized(), which lays out both lists and therefore needs them to exist.
    setSize(900, 600);
}

PresetManagerComponent::~PresetManagerComponent()
{
    // In open mode the fields were never given this listener; removing one that is absent has no
    // effect.
    for (auto* field : {&nameField, &authorField})
        field->removeListener(this);

    // A manager deleted without having been closed counts as cancelled, so whoever waits for the
    // callback or the listener call still gets it.
    if (!closed)
        close(false);

    // Comes after close() because listeners may still ask for the selected folder or the listed
    // presets. A list without a model has no rows, and getSelectedFolder() would then return an
    // empty string.
    folderList->setModel(nullptr);
    presetList->setModel(nullptr);
}

// Rebuilds folders and folderDepths, which grow in step so that one row number serves both. The
// root is row 0 even if its directory does not exist.
void PresetManagerComponent::listFolders(const juce::String& startFolder)
{
    folders.clear();
    folderDepths.clear();

    const auto root = presetfinder::resolveUserFolder(userRoot, fileSystem);
    folders.add(userRoot);
    folderDepths.push_back(0);

    // A std::function, because the lambda calls itself and has to capture its own name by
    // reference.
    std::function<void(const juce::File&, const juce::String&, int)> addChildren;
    addChildren = [&](const juce::File& folder, const juce::String& tagged, int depth)
    {
        // The first call passes depth 1, so folders down to depth 16 are listed and the call for
        // depth 17 returns here.
        if (depth > maxFolderDepth || !folder.isDirectory())
            return;

        auto children = folder.findChildFiles(juce::File::findDirectories, false);
        // Natural order puts "Kit 2" before "Kit 10". Sorting before the loop also makes the
        // folder limit cut at a predictable place.
        std::sort(children.begin(), children.end(),
                  [](const juce::File& a, const juce::File& b)
                  { return a.getFileName().compareNatural(b.getFileName()) < 0; });

        for (auto& child : children)
        {
            const auto name = child.getFileName();
            // Once the limit is reached, each outer level of the recursion stops here too, on its
            // next child.
            if (folders.size() >= maxFolders)
                return;
            // Skipping a folder skips everything below it. Links are left out because one that
            // points to a parent would be listed again inside itself until the depth limit stopped
            // it.
            if (name.startsWithChar('.') || child.isSymbolicLink() || hasControlCharacter(name))
                continue;

            const auto childTagged = tagged + "/" + name;
            // A folder is added before its children and its children before its next sibling; the
            // indentation reads as a tree only in this order.
            folders.add(childTagged);
            folderDepths.push_back(depth);
            addChildren(child, childTagged, depth + 1);
        }
    };
    addChildren(root, userRoot, 1);

    // The list has to learn the new row count before a row is selected. A start folder that is not
    // found gives index -1, which jmax turns into row 0, the root.
    folderList->updateContent();
    const int index = folders.indexOf(startFolder, true);
    folderList->selectRow(juce::jmax(0, index));
}

// Refills the three preset arrays from the same entries, so that index n means the same preset in
// each. With no folder selected they stay empty.
void PresetManagerComponent::folderSelected()
{
    presetPaths.clear();
    presetNames.clear();
    presetAuthors.clear();

    const auto folder = getSelectedFolder();
    if (folder.isNotEmpty())
    {
        std::vector<presetfinder::PresetEntry> found;
        presetfinder::addFolderPresets(folder, fileSystem, found);
        for (auto& entry : found)
        {
            presetPaths.add(entry.path);
            presetNames.add(entry.name);
            presetAuthors.add(entry.author);
        }
    }

    // Clears the selection first; otherwise row 5 of the old folder would stay selected as row 5
    // of the new one. The resulting callback with row -1 is ignored by presetSelected().
    presetList->deselectAllRows();
    presetList->updateContent();
    presetList->repaint();
    // Saving needs just a folder at this point, whereas opening has to wait until presetSelected()
    // enables the button.
    acceptButton.setEnabled(mode == saveMode && folder.isNotEmpty());
    // The bottom bar shows the selected folder in save mode and has to be redrawn with it.
    repaint();
}

void PresetManagerComponent::presetSelected(int row)
{
    if (!juce::isPositiveAndBelow(row, presetPaths.size()))
        return;

    // Overwrites whatever was typed, which makes choosing an existing preset a quick way to reuse
    // its name.
    if (mode == saveMode)
        nameField.setText(presetNames[row], false);
    else
        acceptButton.setEnabled(true);
}

juce::String PresetManagerComponent::getSelectedFolder() const
{
    const int row = folderList->getSelectedRow();
    return juce::isPositiveAndBelow(row, folders.size()) ? folders[row] : juce::String();
}

// Compares texts rather than tracking edits: an author that was changed and then typed back counts
// as unchanged. Open mode gives false.
bool PresetManagerComponent::hasAuthorChanged() const
{
    return mode == saveMode && authorField.getText() != initialAuthor;
}

juce::String PresetManagerComponent::getAuthor() const
{
    return authorField.getText();
}

URLs PresetManagerComponent::getListedPresets() const
{
    URLs listed;
    for (auto& path : presetPaths)
        listed.add(path);
    return listed;
}

void PresetManagerComponent::ok()
{
    if (closed)
        return;

    // Return gets here even while the accept button is disabled, hence the check of the row.
    if (mode == openMode)
    {
        const int row = presetList->getSelectedRow();
        if (!juce::isPositiveAndBelow(row, presetPaths.size()))
            return;

        // Closing first: the editor's listener takes the list and the folder from the manager and then
        // drops it, and a load puts the editor's main content back anyway.
        const auto path = presetPaths[row];
        // Taken into a local, like the path, because close() may destroy the manager and with it
        // the host member. Nothing after that call may touch a member.
        auto& editor = host;
        close(true);
        editor.requestLoadPreset(path, true);
        return;
    }

    const auto folder = getSelectedFolder();
    if (folder.isEmpty())
        return;

    const auto name = nameField.getText().trim();
    if (name.isEmpty())
    {
        showAlertMessage(warningIcon, "Please specify a name for this preset", nullptr, this);
        return;
    }

    // "Kick" becomes "Kick.xml", while "Kick.xml" stays as it is.
    const auto fileName = name.endsWith(".xml") ? name : name + ".xml";
    // A slash would turn part of the name into a folder. The length is measured in bytes with the
    // extension included, as the file system counts it: where NAME_MAX is 255, 251 plain letters
    // fit and 252 do not, and an accented letter uses up at least two bytes.
    if (name.containsAnyOf("/\\") || hasControlCharacter(name) ||
        (int)fileName.getNumBytesAsUTF8() > NAME_MAX)
    {
        showAlertMessage(warningIcon, "This name cannot be used because it contains invalid letters.",
                         nullptr, this);
        return;
    }

    const auto location = folder + "/" + fileName;
    const auto resolved = fileSystem.resolve(location);
    // If the location does not resolve to a path, the question is skipped and the outcome is left
    // to savePreset().
    if (resolved.isNotEmpty() && juce::File(resolved).withFileExtension("xml").exists())
    {
        // The answer arrives after ok() has returned, so it carries its own copy of the location
        // and a SafePointer, which turns null if the manager is deleted while the question is
        // open.
        struct ReplaceAnswer : PopupAlertDialogCallback
        {
            ReplaceAnswer(PresetManagerComponent& m, juce::String l) : manager(&m), location(std::move(l)) {}
            void callback(int result) override
            {
                if (result == 1 && manager != nullptr)
                    manager->saveAs(location);
            }
            juce::Component::SafePointer<PresetManagerComponent> manager;
            juce::String location;
        };

        showYesNoAlert(questionIcon, "The specified file already exists. Do you want to replace it?",
                       new ReplaceAnswer(*this, location), this);
        return;
    }

    saveAs(location);
}

void PresetManagerComponent::saveAs(const juce::String& location)
{
    // A manager may be closed but not yet deleted when the answer to the replace question comes
    // in; it must not save any more then.
    if (closed)
        return;

    // savePreset() takes no arguments, so the new name, author and location have to be in the
    // document before the call. The old values are kept to put back if it fails.
    auto& attributes = document.getPresetAttributes();
    const auto oldName = attributes.getName();
    const auto oldAuthor = attributes.getAuthor();
    const auto oldLocation = attributes.getLocation();

    attributes.setName(nameField.getText().trim());
    attributes.setAuthor(authorField.getText());
    attributes.setLocation(location);

    // The service shows its own alert when the write fails; the document then keeps its old name and
    // place, and the manager stays open for another folder or name.
    if (!loader.savePreset())
    {
        attributes.setName(oldName);
        attributes.setAuthor(oldAuthor);
        attributes.setLocation(oldLocation);
        return;
    }

    close(true);
}

void PresetManagerComponent::close(bool accepted)
{
    if (closed)
        return;
    // Set before anyone is told: a callback or listener that calls close() again, or deletes the
    // manager and so runs its destructor, then returns at the top instead of starting a second
    // round.
    closed = true;

    // Created before the callback runs, so that it can notice the manager being deleted during it.
    juce::Component::BailOutChecker checker(this);

    // Moved into a local so that the callback object survives its own call even when that call
    // deletes the manager.
    if (auto callback = std::move(closeCallback))
        callback->closed(accepted);

    // After a deletion the listener list is gone too, so nothing more may be touched.
    if (checker.shouldBailOut())
        return;

    // The checker is consulted between listeners, which ends the round as soon as one of them
    // deletes the manager.
    listeners.callChecked(checker, [this, accepted](Listener& l) { l.presetManagerClosed(*this, accepted); });
}

void PresetManagerComponent::handleCommandMessage(int commandId)
{
    if (commandId == acceptCommand)
        ok();
    else if (commandId == cancelCommand)
        close(false);
}

bool PresetManagerComponent::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape or Return with Shift, Ctrl or Alt held is swallowed without any action. The return
    // below reads no member, since ok() or close() may have deleted the manager.
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();

    if (plain && key.isKeyCode(juce::KeyPress::escapeKey))
        close(false);
    else if (plain && key.isKeyCode(juce::KeyPress::returnKey))
        ok();

    return true;
}

void PresetManagerComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    ok();
}

void PresetManagerComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    close(false);
}

void PresetManagerComponent::paint(juce::Graphics& g)
{
    g.fillAll(background);

    g.setColour(getStyleColour(5));
    g.setFont(boldFont(1));
    g.drawText(mode == saveMode ? "Save Preset" : "Open Preset", margin, 0, getWidth() - 2 * margin,
               titleHeight, juce::Justification::centredLeft, true);

    auto bar = getLocalBounds().removeFromBottom(bottomBarHeight);
    g.setColour(getStyleColour(0));
    g.fillRect(bar);

    if (mode == saveMode)
    {
        g.setColour(dimText);
        g.setFont(regularFont(-1));
        // The text ends 162 pixels before the right edge, which keeps it clear of the buttons
        // starting at 144.
        g.drawText("Saves into " + getSelectedFolder(), margin, bar.getY(), getWidth() - 170, bar.getHeight(),
                   juce::Justification::centredLeft, true);
    }
}

void PresetManagerComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // At 900 by 600 this leaves 884 by 524 pixels. The folders take 220, the smaller of their
    // fixed width and a third, and after the margin 656 remain for the rest.
    auto area =
        juce::Rectangle<int>(0, titleHeight, w, juce::jmax(0, h - titleHeight - bottomBarHeight - margin))
            .withTrimmedLeft(margin)
            .withTrimmedRight(margin);

    folderList->setBounds(area.removeFromLeft(juce::jmin(folderListWidth, area.getWidth() / 3)));
    area.removeFromLeft(margin);

    if (mode == saveMode)
    {
        // The panel gets at most half of what is left: a panelWidth of 600 is cut to 328 of those
        // 656 pixels, and after the margin the presets keep 320.
        auto panel = area.removeFromRight(juce::jmin(panelWidth, area.getWidth() / 2));
        area.removeFromRight(margin);
        nameLabel.setBounds(panel.removeFromTop(24));
        nameField.setBounds(panel.removeFromTop(26));
        panel.removeFromTop(10);
        authorLabel.setBounds(panel.removeFromTop(24));
        authorField.setBounds(panel.removeFromTop(26));
    }

    presetList->setBounds(area);

    acceptButton.setBounds(w - 144, h - bottomBarHeight + 5, 64, 24);
    cancelButton.setBounds(w - 72, h - bottomBarHeight + 5, 64, 24);
}
