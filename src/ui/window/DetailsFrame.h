#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/lookandfeel/ListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ActionHandler;
class EditorBase;
class Operator;
class OperatorSelection;
class Patch;
class RackSettings;
namespace console
{
class Entries;
}
namespace mivo
{
class SvgPushButton;
}
namespace ui
{
class UiState;
}

/**
    The console pane: the lines that modules print, oldest first, each with
    its source module's name, the text and a repeat badge ("x 5") for
    identical lines that came in a row. Lines can be copied (one line per
    selected entry, "name: text\r\n"), and "Find Source" opens the graph
    beside the current page and selects the module that printed the line.
    Two buttons on the left clear the console and the modules' error marks.

    The list is virtual, so the console's whole bounded history costs only the
    visible rows. Message thread; the console, the patch and the rest of the
    services are borrowed and must outlive the pane.
*/
class DetailsFrame : public juce::Component,
                     public juce::ListBoxModel,
                     public Broadcaster::Listener,
                     public mivo::PushButton::Listener
{
public:
    /** What the pane reads and where "Find Source" goes. */
    struct Services
    {
        console::Entries& entries;
        Patch& patch;
        RackSettings& rackSettings;
        OperatorSelection& selection;
        /** Scrolls the graph page to the module once it is shown; may be empty (no graph page yet). */
        std::function<void(Operator&)> scrollGraphTo;
    };

    DetailsFrame(EditorBase& editor, ui::UiState& uiState, Services services);
    ~DetailsFrame() override;

    /** The menu items of a right-click on a line. */
    enum MenuItem
    {
        copyItem = 1,
        findSourceItem = 2
    };

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;
    void returnKeyPressed(int lastRowSelected) override;

    // juce::Component
    void resized() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;

    void broadcasterChanged(Broadcaster& source) override;
    void pushButtonClicked(mivo::PushButton* button) override;

    void updateTooltips();
    /** Puts the selected lines on the system clipboard; an empty selection leaves the clipboard alone. */
    void copySelectedLines();
    /** Shows the module behind a line's source serial in the graph and selects it; nothing for a module
        that no longer exists or a line without a source. */
    void findSource(int sourceId);

    /** The menu a right-click on the row would show. */
    juce::PopupMenu createMenu(int row);
    /** What a chosen menu item does; the pane may be gone by then (null). */
    static void menuItemChosen(int result, DetailsFrame* frame, int sourceId);

    juce::ListBox& getList() noexcept { return *list; }
    mivo::SvgPushButton& getClearLinesButton() noexcept { return *clearLinesButton; }
    mivo::SvgPushButton& getClearErrorsButton() noexcept { return *clearErrorsButton; }

private:
    int sourceOfRow(int row) const;

    EditorBase& editor;
    ui::UiState& uiState;
    Services services;
    std::unique_ptr<mivo::SvgPushButton> clearLinesButton;
    std::unique_ptr<mivo::SvgPushButton> clearErrorsButton;
    std::unique_ptr<ryn::ListBox> list;

    JUCE_DECLARE_NON_COPYABLE(DetailsFrame)
};
