/*
 * Runs the shared half of a pool page: selection, zoom, row menu, dragging out and export,
 * reaching the page's own part through private virtual methods. The list and the source are null
 * until setUpShell(), so nothing that uses them may run earlier. Slider moves arrive in
 * rotaryValueChanged(), which sets the list's row height and then tells the page; list selections
 * arrive in selectedRowsChanged() and go on to selectionChanged(). Menus and dialogs answer later,
 * so their callbacks hold a SafePointer and check it before touching the page.
 */
#include "ui/browsers/views/PoolViewBase.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/browsers/views/PoolZoom.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/PropertiesSourceList.h"

namespace
{
juce::Font rowLabelFont()
{
    // Built on the first call and kept, so painting a row does not ask the FontHolder again.
    static const auto font = FontHolder::getInstance()->getSemiboldFont().withHeight(fontSizeForStep(-1));
    return font;
}
} // namespace

class PoolViewBase::RowListBox : public ryn::ListBox
{
public:
    explicit RowListBox(const PoolViewBase& v) : ryn::ListBox({}, nullptr), view(v) {}

    juce::ScaledImage createSnapshotOfRows(const juce::SparseSet<int>& rows, int& x, int& y) override
    {
        // Starts as the count, such as "3". A single row shows its name instead, or stays "1" when
        // it has none.
        juce::String text(rows.size());

        if (rows.size() == 1)
            if (auto name = view.nameOfRow(rows[0]))
                text = *name;

        // The badge is drawn to trail the pointer, so its corner sits on it.
        const auto at = getMouseXYRelative();
        x = at.x;
        y = at.y;
        // The scale goes into the drawing and into the ScaledImage alike: at 2, two image pixels
        // count as one logical pixel, so the badge keeps its size on a dense display.
        const auto scale = getApproximateScaleFactorForComponent(this);
        return juce::ScaledImage(makeBadgeImage(text, scale), scale);
    }

private:
    const PoolViewBase& view;
};

PoolViewBase::PoolViewBase(EditorBase& e, PropertiesDisplayController& d, PropertiesSourceList& s,
                           PoolDesktop& desk, int rowHeight, const juce::String& zoomTooltip)
    : editor(e), desktop(desk), display(d), sources(s), searchIcon(component::makeSearchIcon()),
      slider(poolviews::makeZoomSlider(rowHeight, zoomTooltip))
{
    // Listening starts after the slider has its first value, so construction cannot reach
    // rotaryValueChanged(), which needs the list and a pure virtual method of the page.
    slider->addListener(this);
}

PoolViewBase::~PoolViewBase() = default;

std::unique_ptr<juce::ListBox> PoolViewBase::makeList()
{
    return std::make_unique<RowListBox>(*this);
}

void PoolViewBase::setUpShell(TitleComp& title, const juce::String& titleText, juce::ListBox& pageList,
                              PropertiesSource& pageSource)
{
    list = &pageList;
    source = &pageSource;
    sources.add(source);

    title.setTitle(titleText);
    title.setSubtitle("Files");
    // Both from the far end: the slider, inserted last at the front, sits at the far right.
    title.addComponent(searchIcon.get(), RowLayout::ItemSpec(14, 14).setFromEnd(true).setGapAfter(2), 0);
    title.addComponent(slider.get(), RowLayout::ItemSpec(100, 22).setFromEnd(true).setGapBefore(2), 0);

    list->setModel(this);
    list->setMultipleSelectionEnabled(true);
    // With true, clicks on nested children such as the rows count too, so mouseDown() hears a
    // click anywhere on the page.
    addMouseListener(this, true);
}

void PoolViewBase::releaseShell()
{
    // The sidebar's controller outlives the view: it must not keep following a source that goes.
    if (display.getSource() == source)
        display.setSource(nullptr);
    sources.remove(source);
    removeMouseListener(this);
    // Without this the list could ask a half destroyed page for its rows.
    list->setModel(nullptr);
    slider->removeListener(this);
}

void PoolViewBase::restoreSelection()
{
    juce::SparseSet<int> rows;

    // The remembered rows may be older than the pool's present content: 1, 3 and 9 in a pool of
    // five rows select 1 and 3. Ranges are half open, so row 3 is added as {3, 4}.
    for (auto row : rememberedSelection())
        if (row >= 0 && row < getNumRows())
            rows.addRange({row, row + 1});

    // With nothing left to select, the list is not touched and selectionChanged() is not called,
    // so the remembered rows are not overwritten by an empty selection.
    if (!rows.isEmpty())
        list->setSelectedRows(rows, juce::sendNotification);
}

std::vector<int> PoolViewBase::selectedRowList() const
{
    std::vector<int> rows;
    const auto selection = list->getSelectedRows();

    // The set stores sorted ranges, but its index counts single rows: the ranges 1 to 2 and 5 give
    // 1, 2, 5.
    for (int i = 0; i < selection.size(); ++i)
        rows.push_back(selection[i]);

    return rows;
}

void PoolViewBase::refreshList(int rowHeight)
{
    // Passing true lets a changed value run through rotaryValueChanged() to the list's row height.
    // The repaint is for rows whose content changed while their number did not.
    slider->setValue(rowHeight, true);
    list->updateContent();
    list->repaint();
}

bool PoolViewBase::performKeyCommand(const juce::KeyPress& key, std::initializer_list<KeyCommand> commands)
{
    auto& keys = editor.getShortcuts();

    // The first match wins and ends the search, so a page command takes precedence over a zoom key
    // with the same shortcut.
    for (auto& command : commands)
        if (keys.matches(command.name, key))
        {
            command.perform();
            return true;
        }

    return poolviews::handleZoomKey(keys, key, *slider);
}

void PoolViewBase::exportToChosenFile(juce::File& lastFolder, const juce::String& dialogTitle,
                                      const juce::String& fileName, const juce::String& extension,
                                      const juce::File& exported,
                                      std::function<bool(const juce::File&)> write)
{
    // The dialog answers after this method has returned. The callback therefore copies what it
    // needs, except lastFolder, which it holds by reference: that file object must outlive the
    // dialog.
    juce::Component::SafePointer<PoolViewBase> alive(this);

    desktop.chooseFileToSave(
        dialogTitle, lastFolder.getChildFile(fileName), "*" + extension,
        [alive, &lastFolder, extension, exported, write](const juce::Array<juce::File>& files)
        {
            if (alive == nullptr || files.isEmpty())
                return;

            const auto chosen = files.getFirst();
            // Remembered before anything is written, so the next export starts here even if this
            // one fails or is declined.
            lastFolder = chosen.getParentDirectory();
            const auto target = chosen.withFileExtension(extension);
            // Checks the page again, since the answer to the second question may come much later
            // than the file. With ".mid", a chosen "song.txt" becomes "song.mid", a name the save
            // dialog never asked about.
            auto writeTarget = [alive, target, write]
            {
                if (alive != nullptr && !write(target))
                    alive->desktop.showMessage("File could not be exported.", alive.getComponent());
            };

            // The dialog asked about the name chosen; a different, existing file is asked about here.
            if (target != chosen && target != exported && target.exists())
                alive->desktop.askYesNo(target.getFileName() + " already exists.\nDo you want to replace it?",
                                        alive.getComponent(),
                                        [writeTarget](bool yes)
                                        {
                                            if (yes)
                                                writeTarget();
                                        });
            else
                writeTarget();
        });
}

void PoolViewBase::addDeleteAndExportItems(juce::PopupMenu& menu, int deleteItem, int exportItem) const
{
    auto& keys = editor.getShortcuts();
    menu.addSeparator();
    // The item ids are the page's own and come back to it in rowMenuItemChosen().
    keyboard::addMenuItem(menu, deleteItem, "Delete", keys.getKeyDescription("edit--delete"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, exportItem, "Export...", keys.getKeyDescription("file--export"), true, false);
}

juce::File PoolViewBase::firstExportFolder()
{
    // The system may name a music folder that does not exist, hence the check before it is used.
    const auto music = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    return music.isDirectory() ? music : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void PoolViewBase::paintRowLabel(juce::Graphics& g, const juce::String& name, juce::Colour background,
                                 int width, bool selected)
{
    juce::Colour box, text;

    if (selected)
    {
        // The strongest channel decides, not the average: pure blue gives 255 / 255 = 1.0 and a
        // dark box with light text, while a grey of 51 gives 0.2 and a light box with dark text.
        const auto brightness =
            std::max({background.getRed(), background.getGreen(), background.getBlue()}) / 255.0f;
        box = brightness >= 0.4f ? juce::Colour(0xff383838) : juce::Colour(0xfff0f0f0);
        text = brightness >= 0.4f ? juce::Colour(0xfff0f0f0) : juce::Colour(0xff383838);
    }
    else
    {
        // At 0.9 alpha a little of the row's picture still shows through the box.
        box = Theme::shadeForContrast(background, 0.2f).withAlpha(0.9f);
        text = Theme::contrastingTextColour(background);
    }

    const auto font = rowLabelFont();
    g.setColour(box);
    // The box follows the text but keeps one pixel free on both sides of the row. In a row 200
    // wide, a name of 60 gets a box of 68, and one of 300 is cut to 198, where drawText() ends it
    // with an ellipsis.
    g.fillRect(1, 0, std::min(width - 2, juce::roundToInt(font.getStringWidthFloat(name)) + 8), 19);
    g.setColour(text);
    g.setFont(font);
    g.drawText(name, 4, 1, width - 6, 19, juce::Justification::topLeft, true);
}

void PoolViewBase::listBoxItemClicked(int row, const juce::MouseEvent& e)
{
    // The row is checked against the present row count, so the menu opens only for a row that
    // exists.
    if (!e.mods.isPopupMenu() || row < 0 || row >= getNumRows())
        return;

    juce::Component::SafePointer<PoolViewBase> alive(this);
    makeRowMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                                [alive](int result)
                                {
                                    // A menu dismissed without a choice arrives here as 0, so the
                                    // page's handler must accept that value.
                                    if (alive != nullptr)
                                        alive->rowMenuItemChosen(result);
                                });
}

void PoolViewBase::selectedRowsChanged(int)
{
    selectionChanged(selectedRowList());
}

bool PoolViewBase::shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& details,
                                                        juce::StringArray& files, bool& canMoveFiles)
{
    // A description that is not an array adds no files, and the drag then stays inside the
    // program.
    if (auto* paths = details.description.getArray())
        for (auto& path : *paths)
            files.add(path.toString());

    canMoveFiles = false;
    return !files.isEmpty();
}

void PoolViewBase::rotaryValueChanged(AbstractRotary*, double value)
{
    // The list changes first, so the page is told of a height already in effect. The cast drops
    // fractions, which the slider's whole steps do not produce.
    const auto height = static_cast<int>(value);
    list->setRowHeight(height);
    rowHeightChanged(height);
}

void PoolViewBase::mouseDown(const juce::MouseEvent&)
{
    display.setSource(source);
}
