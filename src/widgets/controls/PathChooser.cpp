/*
 * Keeps a search path and the list box that shows it in step. setPaths, the folder chooser's
 * answer, the removal of rows and a desktop drop each change the path list and then pass through
 * clean, which prunes it and refreshes the list box. The list box holds no copy of the folders: it
 * asks getNumRows and paintListBoxItem, so a row number is an index into the path list. The folder
 * last picked is shared by the choosers, while the dialog itself sits behind FolderChooser and
 * answers through a callback.
 */
#include "widgets/controls/PathChooser.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/text/NumericHelpers.h"
#include "widgets/gfx/GroupActions.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace components
{

namespace
{
constexpr int rowHeight = 24;
constexpr int buttonSize = 20;
constexpr int listOutlineColourId = 0x1002810;
constexpr int iconStyleColour = 15;
constexpr int textStyleColour = 5;
constexpr int leftMiddle = 3;

/** Shared by every chooser for the program's lifetime, so that the next pick starts where the last ended. */
juce::File& lastChosenFolder()
{
    // Set up at the first call, not at program start; handed out by reference so that addFolder's
    // callback can overwrite it.
    static juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return folder;
}

class NativeFolderChooser : public PathChooser::FolderChooser
{
public:
    void chooseFolder(const juce::String& title, const juce::File& start,
                      std::function<void(const juce::File&)> picked) override
    {
        // launchAsync returns at once and the dialog needs its FileChooser until it closes, so the
        // object lives in a member; a local would take the dialog down with it.
        dialog = std::make_unique<juce::FileChooser>(title, start, juce::String(), true);
        dialog->launchAsync(juce::FileBrowserComponent::openMode |
                                juce::FileBrowserComponent::canSelectDirectories,
                            [picked = std::move(picked)](const juce::FileChooser& chooser)
                            {
                                const auto result = chooser.getResult();

                                // A cancelled dialog yields the default File: picked is then not
                                // called, and neither the list nor the remembered folder changes.
                                if (result != juce::File())
                                    picked(result);
                            });
    }

private:
    std::unique_ptr<juce::FileChooser> dialog;
};

/** Relative entries would resolve against whatever the working folder is: they are not kept. */
bool isAbsoluteFolderPath(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) || path.startsWithChar('~');
}
} // namespace

// The icon and the chooser may be null, but both buttons are dereferenced here and in resized, so
// they must exist.
PathChooser::PathChooser(std::unique_ptr<mivo::PushButton> add, std::unique_ptr<mivo::PushButton> remove,
                         std::unique_ptr<juce::Drawable> icon, keyboard::Shortcuts& shortcutsToUse,
                         std::unique_ptr<FolderChooser> chooser)
    : shortcuts(shortcutsToUse), addButton(std::move(add)), removeButton(std::move(remove)),
      folderIcon(std::move(icon)),
      folderChooser(chooser != nullptr ? std::move(chooser) : std::make_unique<NativeFolderChooser>())
{
    listBox.setOutlineThickness(1);
    listBox.setColour(listOutlineColourId, juce::Colour(0xff202020));
    listBox.setRowHeight(rowHeight);
    listBox.setMultipleSelectionEnabled(true);

    addButton->addListener(this);
    removeButton->addListener(this);

    addAndMakeVisible(listBox);
    addAndMakeVisible(*addButton);
    addAndMakeVisible(*removeButton);
}

PathChooser::~PathChooser()
{
    // Done while the buttons still exist: the members are destroyed only after this body.
    addButton->removeListener(this);
    removeButton->removeListener(this);
}

void PathChooser::setPaths(const juce::FileSearchPath& newPaths)
{
    // The entries as written, split the way the search path itself splits them.
    juce::StringArray entries;
    // Semicolons inside double quotes do not split: "/a;b";/c gives two entries. The tokens keep
    // their quotes, which is why unquoted is called on them below.
    entries.addTokens(newPaths.toString(), ";", "\"");
    entries.trim();
    entries.removeEmptyStrings();

    paths = juce::FileSearchPath();

    for (const auto& entry : entries)
        if (isAbsoluteFolderPath(entry.unquoted()))
            paths.add(juce::File(entry.unquoted()));

    clean();
}

void PathChooser::clean()
{
    paths.removeRedundantPaths();
    paths.removeNonExistentPaths();
    // updateContent makes the list box ask for the row count again; the repaint covers a list of
    // the same length whose folders differ.
    listBox.updateContent();
    listBox.repaint();
}

void PathChooser::addIfNew(const juce::File& folder)
{
    // Appends, or leaves the list as it is when the folder is already there. Callers run clean
    // afterwards, as this does not refresh the list box.
    paths.addIfNotAlreadyThere(folder);
}

void PathChooser::addFolder()
{
    // The answer can arrive after this component is deleted; the safe pointer then reads null.
    juce::Component::SafePointer<PathChooser> self(this);

    folderChooser->chooseFolder("Pick plug-in folder", lastChosenFolder(),
                                [self](const juce::File& folder)
                                {
                                    // Stored before the check on self, so the pick is remembered
                                    // even when the chooser that asked for it is gone.
                                    lastChosenFolder() = folder;

                                    if (self == nullptr)
                                        return;

                                    self->addIfNew(folder);
                                    self->clean();
                                });
}

void PathChooser::removeSelected()
{
    // Copied first, since the next call empties the list box's own selection.
    const auto selected = listBox.getSelectedRows();
    listBox.deselectAllRows();

    auto removed = 0;

    // From the highest row down, so that a removal does not shift the rows still to come: with 1
    // and 3 selected, 3 goes first and 1 still names the same folder.
    for (auto i = selected.size(); --i >= 0;)
    {
        const auto row = selected[i];

        if (row >= 0 && row < paths.getNumPaths())
        {
            paths.remove(row);
            ++removed;
        }
    }

    if (removed > 0)
        clean();
}

void PathChooser::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // The buttons share a 20 px strip at the bottom: at 200 by 100 the list gets 200 by 80, and
    // the buttons sit at y 80, x 0 and 20.
    listBox.setBounds(0, 0, width, height - buttonSize);
    addButton->setBounds(0, height - buttonSize, buttonSize, buttonSize);
    removeButton->setBounds(buttonSize, height - buttonSize, buttonSize, buttonSize);
}

bool PathChooser::keyPressed(const juce::KeyPress& key)
{
    if (!shortcuts.matches("edit--select-all", key))
        return false;

    listBox.deselectAllRows();
    // The end given is one past the last row; the list box limits the range to the rows it has.
    listBox.selectRangeOfRows(0, getNumRows());
    return true;
}

int PathChooser::getNumRows()
{
    return paths.getNumPaths();
}

void PathChooser::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the end of the model, so the index is checked before paths
    // is read.
    if (row < 0 || row >= paths.getNumPaths())
        return;

    // One pixel short of the row height, which leaves a gap between neighbouring selected rows: 23
    // of 24 px are filled.
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height - 1).toFloat(),
                              listBox.hasKeyboardFocus(true));

    if (folderIcon != nullptr)
    {
        // One drawable serves all rows and is refilled at each paint, so a changed style colour
        // shows at the next repaint.
        gfx::FillGroupAction fill(getStyleColour(iconStyleColour));
        gfx::applyToGroup(folderIcon.get(), "icon", fill);
        const auto area =
            fitRectangle(folderIcon->getDrawableBounds(), {2.0f, 2.0f, 18.0f, 18.0f}, leftMiddle);
        folderIcon->drawWithin(g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    g.setColour(getStyleColour(textStyleColour));
    g.setFont(regularFont());
    g.drawText(paths[row].getFullPathName(), 24, 4, width - 24, height - 8, juce::Justification::centredLeft,
               true);
}

void PathChooser::deleteKeyPressed(int)
{
    // The row passed in is ignored: the whole selection goes.
    removeSelected();
}

void PathChooser::pushButtonClicked(mivo::PushButton* button)
{
    if (button == addButton.get())
        addFolder();
    else if (button == removeButton.get())
        removeSelected();
}

bool PathChooser::isInterestedInFileDrag(const juce::StringArray&)
{
    // Accepts any drag; filesDropped sorts out what is a folder.
    return true;
}

void PathChooser::fileDragEnter(const juce::StringArray&, int, int)
{
    setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void PathChooser::fileDragExit(const juce::StringArray&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void PathChooser::filesDropped(const juce::StringArray& files, int, int)
{
    // Takes back the copying cursor that fileDragEnter set, since the drop ends the drag as well.
    setMouseCursor(juce::MouseCursor::NormalCursor);

    for (const auto& path : files)
    {
        if (!isAbsoluteFolderPath(path))
            continue;

        const juce::File dropped(path);

        if (dropped.isDirectory())
            addIfNew(dropped);
    }

    // Once for the whole drop, after the loop, so that folders inside one another are pruned
    // together.
    clean();
}

} // namespace components
