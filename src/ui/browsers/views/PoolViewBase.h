#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/controls/AbstractRotary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class EditorBase;
class FlatSlider;
class PoolDesktop;
class PropertiesDisplayController;
class PropertiesSource;
class PropertiesSourceList;
class TitleComp;

namespace mivo
{
class SvgComp;
}

/**
    What the sidebar's two pool pages share: a list of the pool's rows, many
    selectable, each row's picture under its name; a title bar that carries
    the search icon and the zoom slider, whose value is the rows' height and
    which the pool keeps; the selection, kept in the UI state and shown by the
    page's properties source, which a click anywhere on the page hands to the
    sidebar; the row menu on a right click; rows dragged out of the program as
    the files their description lists, copied, never moved; and the export
    that asks for a file, then before replacing another file than the one
    chosen.

    A page builds its own frame (title, the list from makeList(), tool bar)
    and hands the parts to setUpShell(); it calls releaseShell() first in its
    destructor, while its source is still alive. The slider and the search
    icon belong to the shell and outlive the page's title. Everything
    borrowed must outlive the page. Message thread.
*/
class PoolViewBase : public juce::Component,
                     public juce::DragAndDropContainer,
                     public juce::ListBoxModel,
                     public Broadcaster::Listener,
                     public AbstractRotary::Listener
{
public:
    ~PoolViewBase() override;

    juce::ListBox& getList() noexcept { return *list; }
    FlatSlider& getSlider() noexcept { return *slider; }

    /** The row menu as it opens now. */
    virtual juce::PopupMenu makeRowMenu() const = 0;

    /** Where a page's first export of a run of the program starts: the music folder, else home. */
    static juce::File firstExportFolder();

    // juce::ListBoxModel
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void selectedRowsChanged(int lastRowSelected) override;

    // juce::DragAndDropContainer
    bool shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails&,
                                              juce::StringArray& files, bool& canMoveFiles) override;

    void rotaryValueChanged(AbstractRotary*, double value) override;
    void mouseDown(const juce::MouseEvent&) override;

protected:
    /** The zoom slider starts at the row height, clamped to its range. */
    PoolViewBase(EditorBase& editor, PropertiesDisplayController& display, PropertiesSourceList& sources,
                 PoolDesktop& desktop, int rowHeight, const juce::String& zoomTooltip);

    /** The page's list: its drag image is the row's name for one row (nameOfRow), else the count. */
    std::unique_ptr<juce::ListBox> makeList();

    /**
        Puts "<title> / Files", the search icon and the slider into the title
        bar, makes this the list's model, and registers the source with the
        sidebar's sources. The list and the source must outlive the shell's use
        of them, which releaseShell() ends.
    */
    void setUpShell(TitleComp& title, const juce::String& titleText, juce::ListBox& pageList,
                    PropertiesSource& source);

    /** Undoes setUpShell(): the sidebar stops following the source, the list and the slider stop calling. */
    void releaseShell();

    /** Selects the rows that the UI state remembers and the pool still has. */
    void restoreSelection();

    /** The selected rows, ascending. */
    std::vector<int> selectedRowList() const;

    /** The slider at the pool's row height (telling the page when it moves), and the list read again. */
    void refreshList(int rowHeight);

    /** A command of the page that a key performs, named as in the shortcuts. */
    struct KeyCommand
    {
        const char* name;
        std::function<void()> perform;
    };

    /**
        Performs the first of the commands whose shortcut the key is, else
        steps the slider for the zoom keys; false for any other key.
    */
    bool performKeyCommand(const juce::KeyPress& key, std::initializer_list<KeyCommand> commands);

    /**
        Asks where to export, starting at fileName in the folder last exported
        to (lastFolder, which the answer updates), and writes the chosen file
        with the extension. When the extension makes it name another existing
        file than the one chosen, and not the exported file itself, it asks
        before replacing that. A write that returns false is reported. write
        runs on the message thread, only while the page lives.
    */
    void exportToChosenFile(juce::File& lastFolder, const juce::String& dialogTitle,
                            const juce::String& fileName, const juce::String& extension,
                            const juce::File& exported, std::function<bool(const juce::File& target)> write);

    /** How both row menus end: "Delete", then "Export...", each after a separator, with their keys. */
    void addDeleteAndExportItems(juce::PopupMenu& menu, int deleteItem, int exportItem) const;

    /** The row's name in a box at its top left, in colours that stand out against the background. */
    static void paintRowLabel(juce::Graphics& g, const juce::String& name, juce::Colour background, int width,
                              bool selected);

private:
    class RowListBox;

    /** The name the drag image shows for the row; none for a row without one. */
    virtual std::optional<juce::String> nameOfRow(int row) const = 0;
    /** The rows the UI state remembers, maybe beyond the pool's end. */
    virtual std::vector<int> rememberedSelection() const = 0;
    /** Keeps the selection in the UI state and shows it by the source. */
    virtual void selectionChanged(const std::vector<int>& rows) = 0;
    /** Keeps the row height in the pool. */
    virtual void rowHeightChanged(int height) = 0;
    virtual void rowMenuItemChosen(int result) = 0;

    EditorBase& editor;
    PoolDesktop& desktop;
    PropertiesDisplayController& display;
    PropertiesSourceList& sources;
    std::unique_ptr<mivo::SvgComp> searchIcon;
    std::unique_ptr<FlatSlider> slider;
    juce::ListBox* list = nullptr;
    PropertiesSource* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PoolViewBase)
};
