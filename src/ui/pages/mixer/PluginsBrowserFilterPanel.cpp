/*
 * Turns clicks and typing into changes of the shared PluginFilters, each announced by a broadcast
 * that the tree's owner and the surrounding column also hear. The panel listens too, and takes the
 * options flag and the creator's name back from the filters. The grouping buttons and toggles are
 * set from the filters only at construction; after that they are the source and the filters
 * follow. Search text takes a detour through an asynchronous update, while the arrow and Return
 * keys go straight to the tree.
 */
#include "ui/pages/mixer/PluginsBrowserFilterPanel.h"

#include "foundation/settings/Shortcuts.h"
#include "hosting/graph/FilterGraph.h"
#include "ui/pages/mixer/BrowserNode.h"
#include "ui/pages/mixer/MixerTreeView.h"
#include "ui/pages/mixer/PluginFilters.h"
#include "ui/pages/mixer/PluginsBrowserFilterButtons.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <set>

namespace
{
// The position in this list is the button's id and the value stored in filters.groupBy.
const char* const groupTexts[] = {"Format", "Type", "Creator", "Favourite"};
// Runs parallel to formatNames, so both must keep the same order; "AudioUnit" is labelled "AU".
const char* const formatTexts[] = {"AU", "VST", "VST3", "LADSPA"};

// The rows are 22 apart from y = 32, so the last ends at 120, inside the expanded height of 126.
constexpr int optionsLeft = 72;
constexpr int rowHeight = 22;
constexpr int formatRowY = 32;
constexpr int typeRowY = 54;
constexpr int creatorRowY = 76;
constexpr int classRowY = 98;

/** Shows or hides what the toggle stands for: on means shown, so not in the hidden set. */
template <typename Key>
bool applyToggle(std::set<Key>& hidden, const Key& key, bool on)
{
    // True only when the set really changed: switching on a key that was not hidden erases nothing
    // and gives false, which spares a broadcast.
    return on ? hidden.erase(key) > 0 : hidden.insert(key).second;
}

/** The first row, in display order, whose item is a browser item with the text in its name. */
BrowserNode* findFirstRow(juce::TreeViewItem& item, const juce::String& text)
{
    // Each item is tested before its children, which matches the order of the rows on screen.
    // Children of a closed item are skipped, since they have no visible row to select.
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        auto* child = item.getSubItem(i);
        if (auto* node = dynamic_cast<BrowserNode*>(child);
            node != nullptr && node->getName().containsIgnoreCase(text))
            return node;
        if (child->isOpen())
            if (auto* found = findFirstRow(*child, text))
                return found;
    }
    return nullptr;
}
} // namespace

PluginsBrowser::FilterPanel::FilterPanel(PluginFilters& filtersToUse, MixerTreeView& treeToUse,
                                         juce::KnownPluginList& known,
                                         juce::AudioPluginFormatManager& formats,
                                         MixerFrame::Controller& controllerToUse)
    : controller(controllerToUse), filters(filtersToUse), tree(treeToUse), knownPlugins(known),
      formatManager(formats)
{
    disclosure = std::make_unique<DisclosureButton>(2);
    search = std::make_unique<SearchComponent>();
    for (int i = 0; i < 4; ++i)
        groupButtons[static_cast<size_t>(i)] = std::make_unique<GroupButton>(groupTexts[i], i);
    // A format that is not registered leaves its slot null, so each later loop over formatToggles
    // has to test for null.
    for (size_t i = 0; i < formatNames.size(); ++i)
        if (hasPluginFormat(formatManager, formatNames[i]))
            formatToggles[i] = std::make_unique<FilterButton>(formatTexts[i]);
    synthToggle = std::make_unique<FilterButton>("Synth");
    fxToggle = std::make_unique<FilterButton>("FX");
    creatorButton = std::make_unique<CreatorButton>();
    favouriteToggle = std::make_unique<FilterButton>("Favourite");
    otherToggle = std::make_unique<FilterButton>("Other");

    // The initial states are set before this panel starts listening to the controls, so
    // construction neither writes to the filters nor broadcasts.
    disclosure->setOpen(filters.showOptions, false);
    disclosure->setIconColour(getStyleColour(9));
    disclosure->setIconOverColour(getStyleColour(10));
    disclosure->addListener(this);

    updateCreatorButton();
    // A groupBy outside 0 to 3 selects no button instead of indexing past the array.
    if (juce::isPositiveAndBelow(filters.groupBy, 4))
        groupButtons[static_cast<size_t>(filters.groupBy)]->setSelected(false);

    for (size_t i = 0; i < formatNames.size(); ++i)
        if (auto* toggle = formatToggles[i].get())
            toggle->setToggleState(filters.hiddenFormats.count(formatNames[i]) == 0, false);
    // In hiddenTypes 0 stands for Synth and 1 for FX; in hiddenClasses 0 is Favourite and 1 is
    // Other. toggleStateChanged() writes the same numbers.
    synthToggle->setToggleState(filters.hiddenTypes.count(0) == 0, false);
    fxToggle->setToggleState(filters.hiddenTypes.count(1) == 0, false);
    favouriteToggle->setToggleState(filters.hiddenClasses.count(0) == 0, false);
    otherToggle->setToggleState(filters.hiddenClasses.count(1) == 0, false);
    for (auto* toggle : {synthToggle.get(), fxToggle.get(), favouriteToggle.get(), otherToggle.get()})
        toggle->addListener(this);
    for (auto& toggle : formatToggles)
        if (toggle != nullptr)
            toggle->addListener(this);
    for (auto& button : groupButtons)
        button->addListener(this);
    search->addListener(this);
    creatorButton->addListener(this);
    filters.addListener(this);
    controller.addEventHandler(this);

    addAndMakeVisible(*disclosure);
    addAndMakeVisible(*search);
    showOptions(filters.showOptions);
}

PluginsBrowser::FilterPanel::~FilterPanel()
{
    // Typing may have left a search queued; it is dropped here, so that text does not reach the
    // filters.
    cancelPendingUpdate();
    controller.removeEventHandler(this);
    filters.removeListener(this);
    creatorButton->removeListener(this);
    search->removeListener(this);
    for (auto& button : groupButtons)
        button->removeListener(this);
    for (auto& toggle : formatToggles)
        if (toggle != nullptr)
            toggle->removeListener(this);
    for (auto* toggle : {synthToggle.get(), fxToggle.get(), favouriteToggle.get(), otherToggle.get()})
        toggle->removeListener(this);
    disclosure->removeListener(this);
}

// Leaves out the null format slots, so callers may dereference each entry.
std::vector<mivo::Button*> PluginsBrowser::FilterPanel::getOptionControls() const
{
    std::vector<mivo::Button*> controls;
    for (const auto& button : groupButtons)
        controls.push_back(button.get());
    for (const auto& toggle : formatToggles)
        if (toggle != nullptr)
            controls.push_back(toggle.get());
    for (auto* control :
         std::initializer_list<mivo::Button*>{synthToggle.get(), fxToggle.get(), creatorButton.get(),
                                              favouriteToggle.get(), otherToggle.get()})
        controls.push_back(control);
    return controls;
}

void PluginsBrowser::FilterPanel::showOptions(bool shown)
{
    // Set before resized(), which places the option controls only while this is true. Hidden
    // controls are detached but not destroyed, so they keep their states for the next time.
    optionsShown = shown;
    for (auto* control : getOptionControls())
    {
        if (shown)
            addAndMakeVisible(*control);
        else
            removeChildComponent(control);
    }
    resized();
}

void PluginsBrowser::FilterPanel::resized()
{
    const int w = getWidth();
    disclosure->setBounds(6, 10, 11, 11);
    search->setBounds(24, 4, w - 32, 24);
    if (!optionsShown)
        return;
    for (int i = 0; i < 4; ++i)
        groupButtons[static_cast<size_t>(i)]->setBounds(0, 32 + 22 * i, 64, 20);
    // Toggles are 42 wide but only 40 apart; as each pill is inset by 3, a gap of 4 still shows. A
    // missing format leaves no hole: without AU, VST moves to 72, VST3 to 112 and LADSPA to 152.
    int x = optionsLeft;
    for (size_t i = 0; i < formatToggles.size(); ++i)
        if (auto* toggle = formatToggles[i].get())
        {
            const bool last = i + 1 == formatToggles.size();
            toggle->setBounds(x, formatRowY, last ? 58 : 42, rowHeight);
            x += 40;
        }
    synthToggle->setBounds(optionsLeft, typeRowY, 42, rowHeight);
    fxToggle->setBounds(112, typeRowY, 42, rowHeight);
    // Keeps the width that setText() derived from the name.
    creatorButton->setBounds(optionsLeft, creatorRowY, creatorButton->getWidth(), rowHeight);
    favouriteToggle->setBounds(optionsLeft, classRowY, 66, rowHeight);
    otherToggle->setBounds(136, classRowY, 46, rowHeight);
}

void PluginsBrowser::FilterPanel::updateCreatorButton()
{
    creatorButton->setText(filters.creator.isEmpty() ? juce::String("All") : filters.creator);
}

void PluginsBrowser::FilterPanel::broadcasterChanged(Broadcaster& source)
{
    if (&source != &filters)
        return;
    // Compares with the panel's own copy of the flag, so the children are added or removed only on
    // a real change, whoever made it.
    if (optionsShown != filters.showOptions)
        showOptions(filters.showOptions);
    updateCreatorButton();
    if (optionsShown)
        creatorButton->setBounds(optionsLeft, creatorRowY, creatorButton->getWidth(), rowHeight);
}

void PluginsBrowser::FilterPanel::disclosureChanged(DisclosureButton*, bool open)
{
    if (open == filters.showOptions)
        return;
    // Only the flag is changed here; the rows appear or vanish in broadcasterChanged(), and the
    // column adjusts its layout on the same broadcast.
    filters.showOptions = open;
    filters.broadcast();
}

void PluginsBrowser::FilterPanel::radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId)
{
    // Selecting the current grouping again ends here, without a broadcast.
    if (groupId != groupRadioId || buttonId == filters.groupBy)
        return;
    filters.groupBy = buttonId;
    filters.broadcast();
}

void PluginsBrowser::FilterPanel::toggleStateChanged(mivo::ToggleButton*, bool)
{
    // Every toggle's state is applied, so that the sets always mirror the panel; each set that changed is
    // broadcast.
    bool changed = false;
    // applyToggle() stands before "|| changed" so that short-circuiting cannot skip it once an
    // earlier toggle has changed. Switching VST off inserts "VST" and broadcasts once; if the
    // other toggles already match their sets, the blocks below stay silent.
    for (size_t i = 0; i < formatToggles.size(); ++i)
        if (auto* toggle = formatToggles[i].get())
            changed =
                applyToggle(filters.hiddenFormats, juce::String(formatNames[i]), toggle->getToggleState()) ||
                changed;
    if (changed)
        filters.broadcast();

    // Assigned, not combined, so a change of the formats does not cause a second broadcast for the
    // types.
    changed = applyToggle(filters.hiddenTypes, 0, synthToggle->getToggleState());
    changed = applyToggle(filters.hiddenTypes, 1, fxToggle->getToggleState()) || changed;
    if (changed)
        filters.broadcast();

    changed = applyToggle(filters.hiddenClasses, 0, favouriteToggle->getToggleState());
    changed = applyToggle(filters.hiddenClasses, 1, otherToggle->getToggleState()) || changed;
    if (changed)
        filters.broadcast();
}

juce::StringArray PluginsBrowser::FilterPanel::getCreatorNames() const
{
    // The set compares exactly, so "abc" and "ABC" both stay; the sort below ignores case and
    // brings them together.
    std::set<juce::String> unique;
    for (const auto& type : knownPlugins.getTypes())
        unique.insert(type.manufacturerName);
    juce::StringArray names;
    for (const auto& name : unique)
        names.add(name);
    names.sort(true);
    return names;
}

juce::PopupMenu PluginsBrowser::FilterPanel::makeCreatorMenu(const juce::StringArray& names)
{
    juce::PopupMenu menu;
    // A popup menu reports 0 when it is dismissed, so "All" takes -1 and the names start at 1.
    menu.addItem(-1, "All");
    for (int i = 0; i < names.size(); ++i)
        menu.addItem(i + 1, names[i]);
    return menu;
}

void PluginsBrowser::FilterPanel::pushButtonClicked(mivo::PushButton* button)
{
    if (button != creatorButton.get())
        return;
    // The names are copied into the callback, so a result still points at the right one if the
    // known plug-ins change while the menu is open.
    const auto names = getCreatorNames();
    // The menu is asynchronous and may outlast the panel; the pointer then turns null and the
    // choice is dropped.
    juce::Component::SafePointer<FilterPanel> self(this);
    makeCreatorMenu(names).showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(groupButtons[2].get()),
        [self, names](int result)
        {
            if (self != nullptr)
                self->applyCreatorChoice(result, names);
        });
}

void PluginsBrowser::FilterPanel::applyCreatorChoice(int result, const juce::StringArray& names)
{
    juce::String chosen;
    // With two names, 2 picks names[1], while 0 or 3 returns and leaves the filter as it was.
    if (result == -1)
        chosen = {};
    else if (result >= 1 && result <= names.size())
        chosen = names[result - 1];
    else
        return;
    if (chosen == filters.creator)
        return;
    filters.creator = chosen;
    filters.broadcast();
}

void PluginsBrowser::FilterPanel::applySearch()
{
    // Trimmed first, so adding a space at the end does not count as a new search.
    const auto text = search->getText().trim();
    if (text != filters.searchText)
    {
        filters.searchText = text;
        filters.broadcast();
    }
    // Runs after the broadcast, to which the browser answers by rebuilding the tree, and also when
    // the text is unchanged. With no match the selection is left alone.
    if (auto* root = tree.getRootItem())
        if (auto* first = findFirstRow(*root, text))
            first->setSelected(true, true);
}

void PluginsBrowser::FilterPanel::searchUpKeyPressed(SearchComponent*)
{
    // The key is passed to the tree by a direct call, so the keyboard focus can stay in the search
    // field while the selection moves.
    tree.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
}

void PluginsBrowser::FilterPanel::searchDownKeyPressed(SearchComponent*)
{
    tree.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
}

void PluginsBrowser::FilterPanel::searchReturnKeyPressed(SearchComponent*)
{
    tree.activateFirstSelected();
}

// Gives these keys the same effect when they reach the panel itself. Returning false for others
// lets them travel on to the parent components.
bool PluginsBrowser::FilterPanel::keyPressed(const juce::KeyPress& key)
{
    if (keyboard::isUpKey(key))
        searchUpKeyPressed(search.get());
    else if (keyboard::isDownKey(key))
        searchDownKeyPressed(search.get());
    else if (keyboard::isReturnKey(key))
        searchReturnKeyPressed(search.get());
    else
        return false;
    return true;
}

void PluginsBrowser::FilterPanel::focusPluginSearch()
{
    search->getEditor().grabKeyboardFocus();
}
