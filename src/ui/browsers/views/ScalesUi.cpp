/*
 * Shows the user's scales as a list of names with twelve degree dots each, and turns menu choices,
 * clicks, keys and tool bar calls into actions on `scales`. Changes go through the action handler;
 * the broadcast that follows reaches refresh(), which updates `rows`, the copy the list is painted
 * from. Adding, duplicating and importing then select the last rows, so they need that refresh to
 * have happened before performAction() returns. Menus and file dialogs answer later and so hold a
 * SafePointer; the edit form reports through `callback`.
 */
#include "ui/browsers/views/ScalesUi.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "timing/scales/ScaleActions.h"
#include "timing/scales/Scales.h"
#include "ui/browsers/views/ScaleFileChooser.h"
#include "ui/browsers/views/ScaleFiles.h"
#include "ui/browsers/views/ScaleToolBar.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/properties/EditorBase.h"

#include <set>

namespace scale
{
namespace
{
constexpr int toolBarHeight = 28;
constexpr int headerHeight = 20;
const juce::Colour stripeColour(0x20606060);

/** The even degree columns, behind the rows and under the selected ones. */
void paintStripes(juce::Graphics& g, int rowWidth, int height)
{
    // Start and width are cut to whole pixels separately, as in Header::paint(), so stripes and
    // labels line up: with e = 100 and c = 20.5, column 2 starts at 141 and is 20 wide.
    const auto e = ScalesUi::nameColumnWidth(rowWidth);
    const auto c = ScalesUi::degreeColumnWidth(rowWidth);
    g.setColour(stripeColour);

    for (int i = 0; i < 12; i += 2)
        g.fillRect(static_cast<int>(static_cast<float>(e) + static_cast<float>(i) * c), 0,
                   static_cast<int>(c), height);
}

/** The degree labels over the columns of the rows (the visible row width, without a scroll bar). */
class Header : public juce::Component, private Broadcaster::Listener
{
public:
    Header(juce::ListBox& l, Scales& s) : list(l), scales(s), font(regularFont(-4))
    {
        scales.addListener(this);
    }
    ~Header() override { scales.removeListener(this); }

    void paint(juce::Graphics& g) override
    {
        const auto w = list.getVisibleRowWidth();
        const auto e = ScalesUi::nameColumnWidth(w);
        const auto c = ScalesUi::degreeColumnWidth(w);
        g.setFont(font);
        g.setColour(getStyleColour(5));

        for (int i = 0; i < 12; ++i)
            g.drawText(degreeLabels[static_cast<size_t>(i)],
                       static_cast<int>(static_cast<float>(e) + static_cast<float>(i) * c), 0,
                       static_cast<int>(c), getHeight(), juce::Justification::centred, false);

        g.setColour(juce::Colour(0xff202020));
        g.fillRect(e, getHeight() - 1, std::max(0, getWidth() - e), 1);
    }

private:
    // More or fewer scales can make the list's scroll bar come or go, which moves the columns.
    // repaint() only queues the painting, so the row width is read after the list has been
    // updated, whichever listener is told first.
    void broadcasterChanged(Broadcaster&) override { repaint(); }

    juce::ListBox& list;
    Scales& scales;
    juce::Font font;
};
} // namespace

// Stacks the header, the list and the tool bar from top to bottom. The list is made first, because
// the header keeps a reference to it, and as the first member it is destroyed last.
class ScalesUi::Contents : public juce::Component
{
public:
    Contents(ScalesUi& window, Scales& scales, keyboard::Shortcuts& shortcuts)
        : list(std::make_unique<ryn::ListBox>(juce::String(), nullptr)),
          header(std::make_unique<Header>(*list, scales)),
          toolBar(std::make_unique<ToolBar>(window, shortcuts))
    {
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setRowHeight(24);
        list->setMultipleSelectionEnabled(true);
        // setModel() asks the window for its row count at once, while the window's `contents` is
        // not yet set, so getNumRows() must not go through getList().
        list->setModel(&window);
        addAndMakeVisible(*list);
        addAndMakeVisible(*header);
        addAndMakeVisible(*toolBar);
    }

    ~Contents() override { list->setModel(nullptr); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(Theme::getInstance()->getColour(3));
        paintStripes(g, list->getVisibleRowWidth(), getHeight());
    }

    void resized() override
    {
        auto area = getLocalBounds();

        // Too low for the bar: it takes what there is and the others get no height. Otherwise the
        // bar keeps 28, the header gets up to 20 and the list the rest: 300 gives 28, 20 and 252;
        // 40 gives 28, 12 and 0.
        if (area.getHeight() < toolBarHeight)
        {
            toolBar->setBounds(area);
            header->setBounds(area.withHeight(0));
            list->setBounds(area.withHeight(0));
            return;
        }

        toolBar->setBounds(area.removeFromBottom(toolBarHeight));
        header->setBounds(area.removeFromTop(std::min(headerHeight, area.getHeight())));
        list->setBounds(area);
    }

    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<Header> header;
    std::unique_ptr<ToolBar> toolBar;
};

ScalesUi::ScalesUi(Scales& s, const Services& srv) : scales(s), services(srv), font(regularFont())
{
    // `contents` is a borrowed pointer, kept because `titled` takes over the object. It must be
    // set before refresh(), which reaches the list through it; listening starts last, when the
    // window can handle a change.
    auto made = std::make_unique<Contents>(*this, scales, services.editor.getShortcuts());
    contents = made.get();
    titled = std::make_unique<TitleContainerComp>(made.release());
    titled->getTitle()->setTitle("Custom");
    titled->getTitle()->setSubtitle("Scales");
    refresh();
    addAndMakeVisible(*titled);
    scales.addListener(this);
}

ScalesUi::~ScalesUi()
{
    scales.removeListener(this);

    // The editor outlives this window in its hover box: it must not report to a callback that is gone.
    if (auto* editor = shownEditor.getComponent())
        editor->removeListener(&callback);
}

juce::ListBox& ScalesUi::getList() noexcept
{
    return *contents->list;
}

ToolBar& ScalesUi::getToolBar() noexcept
{
    return *contents->toolBar;
}

// With an equal count, only rows whose name or mask differ are copied and repainted, and the
// selection stays: after an edit of row 2 of 5, that is row 2 alone. With another count a row
// number may mean another scale, so the selection is dropped and all rows are copied again before
// the list is told to update.
void ScalesUi::refresh()
{
    auto& list = getList();
    const auto count = scales.getNumUserScales();

    if (count == static_cast<int>(rows.size()))
    {
        for (int i = 0; i < count; ++i)
        {
            const auto* scale = scales.getUserScale(i);
            auto& row = rows[static_cast<size_t>(i)];

            if (row.name != scale->getName() || row.mask != scale->getMask())
            {
                row = {scale->getName(), scale->getMask()};
                list.repaintRow(i);
            }
        }

        return;
    }

    list.deselectAllRows();
    rows.clear();
    rows.reserve(static_cast<size_t>(count));

    for (int i = 0; i < count; ++i)
        rows.push_back({scales.getUserScale(i)->getName(), scales.getUserScale(i)->getMask()});

    list.updateContent();
    contents->repaint();
}

void ScalesUi::broadcasterChanged(Broadcaster& source)
{
    if (&source == &scales)
        refresh();
}

void ScalesUi::editScale(int row)
{
    if (row < 0 || row >= scales.getNumUserScales())
        return;

    const auto* scale = scales.getUserScale(row);
    showEditor(row, scale->getName(), scale->getMask());
}

// Makes a form for the name and mask and hands it over to the hover box. An index of -1 marks a
// new scale and comes back to scaleEdited() with the form's answer.
void ScalesUi::showEditor(int index, const juce::String& name, std::bitset<12> mask)
{
    auto editor = std::make_unique<ScaleComp>(index, name, mask, &callback);
    auto target = HoverBox::targetBounds(editor->getBounds());
    const auto& main = services.editor.getMainComponent();
    target.setPosition(main.getWidth() / 2 - target.getWidth() / 2,
                       main.getHeight() / 2 - target.getHeight() / 2);
    // Taken before release() empties `editor`; it lets the destructor find the form if it is still
    // open.
    shownEditor = editor.get();
    services.editor.showHoverBox(editor.release(), target, 0);
}

void ScalesUi::ScaleDialogCallback::scaleEdited(int index, const juce::String& name,
                                                const std::bitset<12>& mask)
{
    if (index == -1)
    {
        window.addScale(name, mask);
        return;
    }

    // The list may have shrunk while the form was open, so the index is checked again; if it no
    // longer exists, the edit is dropped.
    if (index < 0 || index >= window.scales.getNumUserScales())
        return;

    window.services.editor.getActionHandler().performAction(
        makeEditScaleAction(window.scales, index, name, mask), false);
    window.getList().selectRow(index, false, true);
}

void ScalesUi::addScale(const juce::String& name, std::bitset<12> mask)
{
    services.editor.getActionHandler().performAction(makeAddScaleAction(scales, name, mask), false);
    getList().selectRow(getNumRows() - 1, false, true);
}

// selectRangeOfRows() adds to the selection, but refresh() has cleared it because the count
// changed, so just the new rows end up selected. Two copies added to five scales give a total of 7
// and select rows 5 and 6. `count` must be at least 1, which the callers check.
void ScalesUi::selectLastRows(int count)
{
    const auto total = getNumRows();
    getList().selectRangeOfRows(total - count, total - 1, false);
}

// The copies are gathered from `rows` into one CompoundAction before anything changes, so the row
// numbers stay valid meanwhile and the handler gets a single step for the whole selection.
void ScalesUi::duplicateSelected()
{
    const auto selection = getList().getSelectedRows();
    auto compound = std::make_shared<CompoundAction>();

    for (int i = 0; i < selection.size(); ++i)
        if (const auto row = selection[i]; row >= 0 && row < getNumRows())
            compound->add(makeAddScaleAction(scales, rows[static_cast<size_t>(row)].name,
                                             rows[static_cast<size_t>(row)].mask));

    if (compound->size() == 0)
        return;

    const auto copies = compound->size();
    services.editor.getActionHandler().performAction(compound, false);
    selectLastRows(copies);
}

// The row numbers all refer to the list as it is now, so they go into one action: if row 1 were
// removed by itself, row 3 would become row 2.
void ScalesUi::deleteSelected()
{
    std::set<int> indices;
    const auto selection = getList().getSelectedRows();

    for (int i = 0; i < selection.size(); ++i)
        if (selection[i] >= 0 && selection[i] < scales.getNumUserScales())
            indices.insert(selection[i]);

    getList().deselectAllRows();

    if (!indices.empty())
        services.editor.getActionHandler().performAction(makeRemoveScalesAction(scales, indices), false);
}

void ScalesUi::exportScale(int row)
{
    if (row < 0 || row >= scales.getNumUserScales())
        return;

    // A copy: the scale may change or go while the dialog is open.
    const auto* scale = scales.getUserScale(row);
    auto copy = std::make_shared<Scale>(scale->getName(), scale->getMask());
    const auto initial = proposedScaleFile(services.scalesFolder(), copy->getName());
    juce::Component::SafePointer<ScalesUi> alive(this);

    services.chooser.chooseFileToSave("Save scale", initial, "*.scale",
                                      [alive, copy](const juce::Array<juce::File>& files)
                                      {
                                          if (alive == nullptr || files.isEmpty())
                                              return;

                                          // An extension the user typed is replaced, "minor.txt"
                                          // becoming "minor.scale", so that readScaleFolder(),
                                          // which looks for "*.scale", can find the file.
                                          writeScaleFile(*copy, files.getFirst().withFileExtension(".scale"));
                                      });
}

void ScalesUi::importScales()
{
    juce::Component::SafePointer<ScalesUi> alive(this);
    services.chooser.chooseFilesToOpen("Import scale(s)", services.scalesFolder(), "*.scale",
                                       [alive](const juce::Array<juce::File>& files)
                                       {
                                           if (alive != nullptr && !files.isEmpty())
                                               alive->importFiles(files);
                                       });
}

// Files that give no scale are passed over and the others become one action; if none gives a
// scale, the list and its selection stay as they are.
void ScalesUi::importFiles(const juce::Array<juce::File>& files)
{
    auto compound = std::make_shared<CompoundAction>();

    for (const auto& file : files)
        if (auto scale = readScaleFile(file))
            compound->add(makeAddScaleAction(scales, scale->getName(), scale->getMask()));

    if (compound->size() == 0)
        return;

    const auto added = compound->size();
    services.editor.getActionHandler().performAction(compound, false);
    selectLastRows(added);
}

// Each external or built-in id is a range start plus an index: the third external scale has id
// firstExternalItem + 2 and is packet.scales[2]. External ids must stay below firstBuiltInItem,
// since addMenuItemChosen() tests for that first; readScaleFolder() returns at most 1024 scales.
juce::PopupMenu ScalesUi::makeAddMenu(AddCallbackPacket& packet) const
{
    juce::PopupMenu menu;
    menu.addItem(newItem, "New");

    packet.scales = readScaleFolder(services.scalesFolder());
    juce::PopupMenu external;

    for (size_t k = 0; k < packet.scales.size(); ++k)
        external.addItem(firstExternalItem + static_cast<int>(k), packet.scales[k]->getName());

    menu.addSubMenu("External", external, external.getNumItems() > 0);

    juce::PopupMenu builtIn;

    for (int i = 0; i < scales.getNumBuiltInScales(); ++i)
        builtIn.addItem(firstBuiltInItem + i, scales.getBuiltInScale(i)->getName());

    menu.addSubMenu("Duplicate From Built-In", builtIn, builtIn.getNumItems() > 0);
    menu.addSeparator();
    menu.addItem(importItem, "Import");
    return menu;
}

void ScalesUi::showAddMenu(juce::Component* target)
{
    // The menu answers after this method has returned, so the callback shares the packet. The
    // scale added is the one read for the menu, even if its file has changed meanwhile.
    auto packet = std::make_shared<AddCallbackPacket>();
    auto menu = makeAddMenu(*packet);
    juce::Component::SafePointer<ScalesUi> alive(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target),
                       [alive, packet](int result)
                       {
                           if (alive != nullptr)
                               alive->addMenuItemChosen(result, packet);
                       });
}

void ScalesUi::addMenuItemChosen(int result, const std::shared_ptr<AddCallbackPacket>& packet)
{
    if (result == newItem)
        showEditor(-1, "new scale", rootOnlyMask);
    else if (result == importItem)
        importScales();
    else if (result >= firstBuiltInItem)
    {
        if (result - firstBuiltInItem < scales.getNumBuiltInScales())
        {
            const auto* scale = scales.getBuiltInScale(result - firstBuiltInItem);
            addScale(scale->getName(), scale->getMask());
        }
    }
    else if (result >= firstExternalItem && packet != nullptr)
    {
        if (const auto k = static_cast<size_t>(result - firstExternalItem); k < packet->scales.size())
            addScale(packet->scales[k]->getName(), packet->scales[k]->getMask());
    }
}

juce::PopupMenu ScalesUi::makeContextMenu() const
{
    const auto& keys = services.editor.getShortcuts();
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, editItem, "Edit..", keys.getKeyDescription("edit--activate"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, duplicateItem, "Duplicate", keys.getKeyDescription("edit--duplicate"), true,
                          false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, deleteItem, "Delete", keys.getKeyDescription("edit--delete"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, exportItem, "Export...", keys.getKeyDescription("file--export"), true, false);
    return menu;
}

// Edit and export act on the clicked row, duplicate and delete on the whole selection. The window
// may be gone before the menu is answered, hence the SafePointer in place of `this`.
void ScalesUi::contextMenuItemChosen(int result, juce::Component::SafePointer<ScalesUi> window, int row)
{
    if (window == nullptr)
        return;

    switch (result)
    {
    case editItem:
        window->editScale(row);
        break;
    case duplicateItem:
        window->duplicateSelected();
        break;
    case deleteItem:
        window->deleteSelected();
        break;
    case exportItem:
        window->exportScale(row);
        break;
    default:
        break;
    }
}

void ScalesUi::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;

    const auto e = nameColumnWidth(width);
    const auto c = degreeColumnWidth(width);

    if (selected)
    {
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height - 1).toFloat(),
                              getList().hasKeyboardFocus(true));
        // The selection background covers the stripes drawn by Contents, so they are drawn again
        // over it.
        paintStripes(g, width, height);
    }

    const auto& r = rows[static_cast<size_t>(row)];
    g.setColour(getStyleColour(5));
    g.setFont(font);
    g.drawText(r.name, 8, 0, e - 12, height, juce::Justification::centredLeft, false);

    for (int i = 0; i < 12; ++i)
    {
        const auto on = r.mask[static_cast<size_t>(i)];
        const auto diameter = on ? 8.0f : 4.0f;
        // The centre of the column: with e = 100, c = 20 and i = 3 it is 170, so a set degree
        // covers 166 to 174 and an unset one 168 to 172.
        const auto x = static_cast<float>(e) + c * static_cast<float>(i) + c / 2.0f;
        const auto y = static_cast<float>(height) / 2.0f;
        g.setColour(juce::Colour(on ? 0xff2eb356 : 0xff101010));
        g.fillEllipse(x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
    }
}

void ScalesUi::returnKeyPressed(int)
{
    editScale(getList().getLastRowSelected());
}

void ScalesUi::deleteKeyPressed(int)
{
    deleteSelected();
}

void ScalesUi::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu() || row < 0 || row >= getNumRows())
        return;

    juce::Component::SafePointer<ScalesUi> alive(this);
    makeContextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                                    [alive, row](int result) { contextMenuItemChosen(result, alive, row); });
}

void ScalesUi::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < getNumRows())
        editScale(row);
}

// Handles the two shortcuts that the list model has no callback for; Return and Delete arrive
// through returnKeyPressed() and deleteKeyPressed(). Export counts as used even with no row
// selected, so the key does not go on to a parent.
bool ScalesUi::keyPressed(const juce::KeyPress& key)
{
    const auto& keys = services.editor.getShortcuts();

    if (keys.matches("edit--duplicate", key))
    {
        duplicateSelected();
        return true;
    }

    if (keys.matches("file--export", key))
    {
        if (const auto row = getList().getLastRowSelected(); row >= 0)
            exportScale(row);

        return true;
    }

    return false;
}

void ScalesUi::resized()
{
    titled->setBounds(getLocalBounds());
}
} // namespace scale
