/*
 * Shows the library as a tree over an information pane and keeps both in step with the folders,
 * the prefs and the panel's size. A tree item reads its folder again when it opens or is asked for
 * children, applies the filter and corrects its child items to match. Selecting an item sends its
 * name and description to the pane, and activating a fragment goes through the panel to the
 * listeners. The prefs alone decide whether the pane is wanted: the toggle and the splitter write
 * to them, and their broadcast comes back to update the toggle and lay the panel out again.
 */
#include "ui/library/BuildingBlocksPanel.h"

#include "foundation/files/Locations.h"
#include "foundation/notification/ListenerList.h"
#include "foundation/settings/Dictionary.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "ui/library/BuildingBlocksPanelPrefs.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/RYNTreeView.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/text/TextDisplay.h"

#include <algorithm>

namespace library
{

bool OnlyFragmentsWithPanels::acceptFragment(const LibFragment* fragment) const
{
    return fragment != nullptr && fragment->hasPanel();
}

// Searches depth first, the folder's own fragments before its subfolders, and stops at the first
// match. A null or empty folder is refused. It judges only what the folders list at the moment and
// reads nothing itself, so the caller has to refresh them beforehand.
bool OnlyFragmentsWithPanels::acceptFolder(const LibFolder* folder) const
{
    if (folder == nullptr)
        return false;
    for (int i = 0; i < folder->getNumFragments(); ++i)
        if (acceptFragment(folder->getFragment(i)))
            return true;
    for (int i = 0; i < folder->getNumFolders(); ++i)
        if (acceptFolder(folder->getFolder(i)))
            return true;
    return false;
}

namespace
{

// Also the floor for a stored height: a saved 80 reaches the layout as 120.
constexpr int minimumInfoHeight = 120;
constexpr int defaultInfoHeight = 200;
// Equals minimumInfoHeight plus infoHiddenBelow. The lowest panel that shows the pane, 181 pixels,
// gives the layout a maximum of 181 - 60 = 121, still above its minimum of 120. Change the three
// together, or the maximum can fall below the minimum.
constexpr int infoShownAbove = 180; ///< panels this high or lower never show the information pane
constexpr int infoHiddenBelow = 60; ///< dragging the pane lower than this hides it
constexpr int rowHeight = 22;

juce::Colour themeColour(int slot)
{
    return Theme::getInstance()->getColour(slot);
}

// Declared early because the items keep a reference to the panel; the item methods that call it
// are defined after the class.
class BuildingBlocksPanelImpl;

class LibraryItem : public juce::TreeViewItem
{
public:
    // The values are also the sort order in refreshSubItems: groups (0) come before fragments (1).
    enum Kind
    {
        group = 0,
        fragment = 1
    };

    LibraryItem(int itemKind, BuildingBlocksPanelImpl& owner, juce::Font itemFont)
        : kind(itemKind), panel(owner), font(std::move(itemFont))
    {
        // Lets paintItem draw to the left of the item's own area, which the selection background
        // needs to cover the indentation.
        setDrawsInLeftMargin(true);
    }

    virtual juce::String getName() const = 0;
    virtual juce::String getDescription() const = 0;
    virtual bool canShowDirectory() const = 0;
    virtual void showDirectory() = 0;
    virtual juce::Drawable* getIcon() const = 0;
    virtual void activate() = 0;

    int getKind() const noexcept { return kind; }

    // The tree's saved openness state finds items by this name, so a folder renamed since then is
    // not matched with its old entry.
    juce::String getUniqueName() const override { return getName(); }
    int getItemHeight() const override { return rowHeight; }

    void paintItem(juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged(bool isNowSelected) override;
    void itemClicked(const juce::MouseEvent& event) override;

protected:
    const int kind;
    BuildingBlocksPanelImpl& panel;
    const juce::Font font;
};

class FragmentItem : public LibraryItem
{
public:
    FragmentItem(BuildingBlocksPanelImpl& owner, juce::Font itemFont, LibFragment& item)
        : LibraryItem(fragment, owner, std::move(itemFont)), libraryFragment(item)
    {
    }

    LibFragment& getFragment() const noexcept { return libraryFragment; }

    juce::String getName() const override { return libraryFragment.getName(); }
    juce::String getDescription() const override { return libraryFragment.getDescription(); }
    bool canShowDirectory() const override { return libraryFragment.canShowDirectory(); }
    void showDirectory() override { libraryFragment.showDirectory(); }
    juce::Drawable* getIcon() const override { return libraryFragment.getIcon(); }
    void activate() override;

    bool mightContainSubItems() override { return false; }
    void itemDoubleClicked(const juce::MouseEvent&) override { activate(); }
    // Returning a value here is what makes the row draggable; groups don't override it.
    juce::var getDragSourceDescription() override;

private:
    LibFragment& libraryFragment;
};

// A folder's row. The folder is borrowed, while the child items belong to this item and are
// created and deleted by refreshSubItems.
class GroupItem : public LibraryItem
{
public:
    GroupItem(BuildingBlocksPanelImpl& owner, juce::Font itemFont, LibFolder& item,
              const LibraryFilter* itemFilter)
        : LibraryItem(group, owner, std::move(itemFont)), folder(item), filter(itemFilter)
    {
    }

    LibFolder& getFolder() const noexcept { return folder; }

    juce::String getName() const override { return folder.getName(); }
    juce::String getDescription() const override { return {}; }
    bool canShowDirectory() const override { return folder.canShowDirectory(); }
    void showDirectory() override { folder.showDirectory(); }
    juce::Drawable* getIcon() const override { return folder.getIcon(); }
    // Opening this way also reads the folder again, through itemOpennessChanged.
    void activate() override { setOpen(!isOpen()); }

    // More than a query: it brings the child items up to date first, so the tree can trigger a
    // folder read merely by asking.
    bool mightContainSubItems() override
    {
        refreshSubItems();
        return folder.getNumFolders() + folder.getNumFragments() > 0;
    }

    void itemOpennessChanged(bool isNowOpen) override
    {
        // Closing leaves the child items in place, so they keep their own state until the next
        // refresh.
        if (isNowOpen)
            refreshSubItems();
    }

    /** Reads the folder again and makes the child items follow its lists. */
    void refreshSubItems();

private:
    // Compares addresses, not names: a folder object that replaces another of the same name counts
    // as not shown.
    bool hasGroupFor(const LibFolder& subfolder)
    {
        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* child = dynamic_cast<GroupItem*>(getSubItem(i));
                child != nullptr && &child->folder == &subfolder)
                return true;
        return false;
    }

    // Refreshes the parent before walking its subfolders, since the refresh may change which ones
    // there are.
    static void refreshWhole(LibFolder& subfolder)
    {
        subfolder.refresh();
        for (int i = 0; i < subfolder.getNumFolders(); ++i)
            refreshWhole(*subfolder.getFolder(i));
    }

    LibFolder& folder;
    // Null accepts everything. Handed on to each child group, so one filter governs the whole
    // tree.
    const LibraryFilter* const filter;
    // True while refreshSubItems runs, to turn away nested calls.
    bool refreshing = false;
};

// Backs the description text with the theme colour and stretches it over the whole area. It only
// refers to the text, which the panel owns.
class InfoHolder : public juce::Component
{
public:
    explicit InfoHolder(TextDisplay& text)
    {
        // Holds because paint fills the entire area; a paint that left gaps would break the
        // promise.
        setOpaque(true);
        addAndMakeVisible(text);
    }

    void paint(juce::Graphics& g) override { g.fillAll(themeColour(3)); }

    void resized() override
    {
        if (auto* text = getChildComponent(0))
            text->setBounds(getLocalBounds());
    }
};

// Owns the tree, its root item, the pane and the splitter, and borrows the settings, library and
// prefs. Whether infoContainer has this panel as its parent is the record of whether the pane is
// shown.
class BuildingBlocksPanelImpl : public BuildingBlocksPanel,
                                public SplitterBar::Listener,
                                public mivo::ToggleButton::Listener,
                                public Broadcaster::Listener
{
public:
    BuildingBlocksPanelImpl(Dictionary& paletteGroup, Library& libraryToShow,
                            BuildingBlocksPanelPrefs& panelPrefs, const LibraryFilter* filter)
        : palette(paletteGroup), library(libraryToShow),
          layout(0, 1, std::max(paletteGroup.getInt("height", defaultInfoHeight), minimumInfoHeight), 1,
                 minimumInfoHeight),
          prefs(panelPrefs)
    {
        // The library itself serves as the root folder. The item merely stores the reference to
        // this half-built panel and must not call it yet.
        root = std::make_unique<GroupItem>(*this, regularFont(0), library, filter);

        // Ownership passes to the container at release(); the member keeps a plain pointer for
        // later calls.
        auto ownedTree = std::make_unique<RYNTreeView>();
        tree = ownedTree.get();
        tree->setComponentID("tree");
        treeContainer = std::make_unique<TitleContainerComp>(ownedTree.release());
        treeContainer->getTitle()->setTitle("Object");
        treeContainer->getTitle()->setSubtitle("Palette");

        auto ownedText = std::make_unique<TextDisplay>();
        infoText = ownedText.get();
        infoText->setComponentID("infoText");
        infoText->setBackgroundColour(themeColour(3));
        infoText->setTextColour(getStyleColour(5));
        infoText->setMultiLine(true);
        infoText->setFont(regularFont());
        // The text stays owned here because the holder takes it only as a child component.
        ownedInfoText = std::move(ownedText);
        infoContainer = std::make_unique<TitleContainerComp>(new InfoHolder(*infoText));
        infoContainer->setComponentID("info");
        infoContainer->getTitle()->setSubtitle("Info");

        infoToggle =
            component::makeSvgToggleButton("framework/info.svg", getStyleColour(9), getStyleColour(11));
        infoToggle->setComponentID("infoToggle");
        // Set before the panel listens to the toggle, so the starting state cannot be written back
        // to the prefs.
        infoToggle->setToggleState(prefs.isInfoPanelVisible(), false);
        infoToggle->setTooltip("Show or hide the module information panel");
        treeContainer->getTitle()->addComponent(infoToggle.get(),
                                                RowLayout::ItemSpec(24, 24).setFromEnd(true), 1);

        tree->setColour(juce::TreeView::backgroundColourId, themeColour(3));
        tree->setOpaque(false);
        tree->setRootItem(root.get());
        // With the root hidden, its children form the top level. They appear only while the root
        // is open, and opening it is also what first fills them in.
        tree->setRootItemVisible(false);
        root->setOpen(true);

        // Needs the opened root above, whose children it looks up by name. It also restores the
        // selection, which calls showInfo, so infoContainer and infoText must exist by now.
        if (auto* state = palette.getXml("treeState"))
            tree->restoreOpennessState(*state, true);

        splitterBar = std::make_unique<SplitterBar>(layout);
        splitterBar->setComponentID("splitter");
        splitterBar->addListener(this);
        infoToggle->addListener(this);
        prefs.addListener(this);

        addAndMakeVisible(*treeContainer);
        // The panel normally still has height 0 here, so nothing is added; the first resized with
        // enough height brings the pane in.
        showOrHideInfo();
    }

    ~BuildingBlocksPanelImpl() override
    {
        // Unregister first, so that no callback arrives while the members are being taken apart.
        prefs.removeListener(this);
        infoToggle->removeListener(this);
        splitterBar->removeListener(this);

        palette.setInt("height", layout.getPosition());
        // Must come before the root is detached, as a tree without a root has no state to give.
        // The argument includes the scroll position.
        if (auto state = tree->getOpennessState(true))
            palette.setXml("treeState", *state);

        // The tree does not own its root item, so it has to let go of it before the item is
        // destroyed.
        tree->setRootItem(nullptr);
        removeAllChildren();
    }

    void addListener(BuildingBlocksPanel::Listener* listener) override { listeners.add(listener); }
    void removeListener(BuildingBlocksPanel::Listener* listener) override { listeners.remove(listener); }

    Library& getLibrary() const noexcept { return library; }
    RYNTreeView& getTree() const noexcept { return *tree; }

    void showInfo(const juce::String& name, const juce::String& description)
    {
        infoContainer->getTitle()->setTitle(name);
        infoText->setText(description);
    }

    void notifyActivated(const LibFragment& fragment)
    {
        listeners.call([this, &fragment](BuildingBlocksPanel::Listener& l)
                       { l.fragmentActivated(*this, &fragment); });
    }

    void resized() override
    {
        // Comes first because the choice below depends on whether the pane is currently a child.
        showOrHideInfo();

        if (infoContainer->getParentComponent() == this)
        {
            layout.setBounds(getLocalBounds());
            // Keeps 60 pixels free of the pane: in a panel 300 high the position can reach 240.
            layout.setMaximum(getHeight() - infoHiddenBelow);
            layout.layOut(infoContainer.get(), splitterBar.get(), treeContainer.get());
        }
        else
        {
            treeContainer->setBounds(getLocalBounds());
        }
    }

    // Acts on the first selected item only: a fragment is reported to the listeners, a group opens
    // or closes. Other keys, and Return without a selection, are left for someone else to handle.
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::returnKey || tree->getNumSelectedItems() == 0)
            return false;

        if (auto* item = dynamic_cast<LibraryItem*>(tree->getSelectedItem(0)))
            item->activate();
        return true;
    }

    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragEnded(SplitterBar*) override {}

    void splitterDragged(SplitterBar*, int requestedPosition) override
    {
        // Tests the position the user asks for, which may lie below the layout's minimum of 120:
        // 59 hides the pane, 60 keeps it.
        prefs.setInfoPanelVisible(requestedPosition >= infoHiddenBelow);
        // Needed even though a prefs change already leads to resized: while the visibility stays
        // the same the prefs broadcast nothing, and the new position would not be laid out.
        resized();
    }

    void toggleStateChanged(mivo::ToggleButton*, bool on) override { prefs.setInfoPanelVisible(on); }

    // Handles changes from the toggle, the splitter or any other user of the prefs. The toggle
    // receives the value the prefs already hold, so a call back into the setter would end there
    // without another broadcast.
    void broadcasterChanged(Broadcaster&) override
    {
        infoToggle->setToggleState(prefs.isInfoPanelVisible(), false);
        resized();
    }

private:
    // Adds or removes the pane together with its splitter, and only when the state really changes.
    // A panel that is too low hides the pane without touching the prefs, so it returns once the
    // panel grows past 180 pixels.
    void showOrHideInfo()
    {
        const bool show = prefs.isInfoPanelVisible() && getHeight() > infoShownAbove;

        if (show && infoContainer->getParentComponent() != this)
        {
            addAndMakeVisible(*splitterBar);
            addAndMakeVisible(*infoContainer);
        }
        else if (!show && infoContainer->getParentComponent() == this)
        {
            removeChildComponent(splitterBar.get());
            removeChildComponent(infoContainer.get());
        }
    }

    Dictionary& palette;
    Library& library;
    SplitterLayout layout;
    std::unique_ptr<GroupItem> root;
    std::unique_ptr<TitleContainerComp> treeContainer;
    // Owned by treeContainer.
    RYNTreeView* tree = nullptr;
    std::unique_ptr<SplitterBar> splitterBar;
    std::unique_ptr<TextDisplay> ownedInfoText;
    std::unique_ptr<TitleContainerComp> infoContainer;
    TextDisplay* infoText = nullptr;
    std::unique_ptr<mivo::SvgToggleButton> infoToggle;
    BuildingBlocksPanelPrefs& prefs;
    ListenerList<BuildingBlocksPanel::Listener> listeners;
};

void LibraryItem::paintItem(juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        // From the tree's left edge, so that the selection spans the indentation too.
        const int left = getItemPosition(false).getX();
        drawListRowBackground(g, juce::Rectangle<int>(-left, 0, width + left, height).toFloat(),
                              panel.getTree().isFocused());
    }

    g.setColour(getStyleColour(5));
    g.setFont(font);
    // Starts right of the icon, which ends at x = 20. A row narrower than 26 pixels gets width 0
    // instead of a negative one.
    g.drawText(getName(), 26, 0, std::max(0, width - 26), height, juce::Justification::centredLeft, true);

    if (auto* icon = getIcon())
        icon->drawWithin(g, juce::Rectangle<float>(2.0f, 2.0f, 18.0f, 18.0f),
                         juce::RectanglePlacement::centred, 1.0f);
}

void LibraryItem::itemSelectionChanged(bool isNowSelected)
{
    // Deselecting is ignored, so the pane keeps describing the last item selected.
    if (isNowSelected)
        panel.showInfo(getName(), getDescription());
}

void LibraryItem::itemClicked(const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu() || !canShowDirectory())
        return;

    juce::PopupMenu menu;
    menu.addItem(1, filesystem::showDirectoryLabel());

    juce::Component::SafePointer<juce::Component> tree(&panel.getTree());
    // The menu answers later: it reaches the item through the tree, which may be gone by then.
    const auto name = getUniqueName();
    auto* parent = getParentItem();
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(tree.getComponent()),
                       [tree, parent, name, self = this](int result)
                       {
                           // 1 is the menu's single entry; dismissing the menu gives 0.
                           if (result != 1 || tree == nullptr)
                               return;
                           // Only while the item is still where it was when the menu opened.
                           if (parent != nullptr)
                               for (int i = 0; i < parent->getNumSubItems(); ++i)
                                   if (parent->getSubItem(i) == self && self->getUniqueName() == name)
                                       self->showDirectory();
                       });
}

void FragmentItem::activate()
{
    panel.notifyActivated(libraryFragment);
}

juce::var FragmentItem::getDragSourceDescription()
{
    return makeUrl(panel.getLibrary(), libraryFragment);
}

// Reconciles the child items with the folder instead of rebuilding them: it works out what is
// wanted, deletes items no longer wanted, adds the missing ones and sorts. Items that stay are the
// same objects, so their open state and selection survive a refresh.
void GroupItem::refreshSubItems()
{
    // Changing the child items can make the tree ask mightContainSubItems, which leads back here.
    // The nested call must do nothing, or it would alter the list under the loops below.
    if (refreshing)
        return;
    const juce::ScopedValueSetter<bool> guard(refreshing, true);

    folder.refresh();

    // A filter judges a folder by what it holds, and a folder that is not shown has not been read since
    // it appeared. None of its items has a row, so reading it (and what it holds) again frees nothing
    // that the tree still points to.
    if (filter != nullptr)
        for (int i = 0; i < folder.getNumFolders(); ++i)
            if (!hasGroupFor(*folder.getFolder(i)))
                refreshWhole(*folder.getFolder(i));

    std::vector<LibFolder*> wantedFolders;
    std::vector<LibFragment*> wantedFragments;
    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (filter == nullptr || filter->acceptFolder(folder.getFolder(i)))
            wantedFolders.push_back(folder.getFolder(i));
    for (int i = 0; i < folder.getNumFragments(); ++i)
        if (filter == nullptr || filter->acceptFragment(folder.getFragment(i)))
            wantedFragments.push_back(folder.getFragment(i));

    // Matches by address alone, without looking into the folders or fragments.
    const auto contains = [](const auto& list, const auto* item)
    { return std::find(list.begin(), list.end(), item) != list.end(); };

    std::vector<LibFolder*> shownFolders;
    std::vector<LibFragment*> shownFragments;
    // Runs backwards because a removal shifts the later items down: after deleting item 1 of 0, 1,
    // 2, the old item 2 sits at 1 and has already been checked. Removed items are deleted, along
    // with everything below them.
    for (int i = getNumSubItems(); --i >= 0;)
    {
        auto* child = getSubItem(i);
        if (auto* groupChild = dynamic_cast<GroupItem*>(child))
        {
            if (!contains(wantedFolders, &groupChild->getFolder()))
                removeSubItem(i, true);
            else
                shownFolders.push_back(&groupChild->getFolder());
        }
        else if (auto* fragmentChild = dynamic_cast<FragmentItem*>(child))
        {
            if (!contains(wantedFragments, &fragmentChild->getFragment()))
                removeSubItem(i, true);
            else
                shownFragments.push_back(&fragmentChild->getFragment());
        }
    }

    // The new items belong to this item from here on. They are appended at the end, and the sort
    // below puts them in place.
    for (auto* wanted : wantedFolders)
        if (!contains(shownFolders, wanted))
            addSubItem(new GroupItem(panel, regularFont(0), *wanted, filter));
    for (auto* wanted : wantedFragments)
        if (!contains(shownFragments, wanted))
            addSubItem(new FragmentItem(panel, regularFont(0), *wanted));

    if (getNumSubItems() < 2)
        return;

    struct Order
    {
        static int compareElements(juce::TreeViewItem* a, juce::TreeViewItem* b)
        {
            auto* first = static_cast<LibraryItem*>(a);
            auto* second = static_cast<LibraryItem*>(b);
            if (first->getKind() != second->getKind())
                return first->getKind() < second->getKind() ? -1 : 1;
            // Lower case on both sides makes the order ignore capitals; otherwise "Zoo" would come
            // before "alpha".
            return first->getName().toLowerCase().compare(second->getName().toLowerCase());
        }
    } order;
    sortSubItems(order);
}

} // namespace

// The one way to obtain a panel from outside, as the implementing class is local to this source.
std::unique_ptr<BuildingBlocksPanel> BuildingBlocksPanel::create(Dictionary& palette, Library& library,
                                                                 BuildingBlocksPanelPrefs& prefs,
                                                                 const LibraryFilter* filter)
{
    return std::make_unique<BuildingBlocksPanelImpl>(palette, library, prefs, filter);
}

} // namespace library
