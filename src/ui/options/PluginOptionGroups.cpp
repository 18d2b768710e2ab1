/*
 * Builds the boxes stacked on the plug-in options page and ties them to the known plug-in list and
 * the mixer settings. Clearing or removing plug-ins goes to the known plug-in list, whose change
 * message then comes back to refresh rows and count. Groups that can change height show or hide
 * their children first and broadcast afterwards, so that the page asks for the new height; the
 * restore methods skip the broadcast and leave the layout to the page. The pixel positions in the
 * layout methods and the required heights in the header depend on each other and have to change
 * together.
 */
#include "ui/options/PluginOptionGroups.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/resources/SvgResourceHolder.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/PathChooser.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <algorithm>
#include <set>

namespace ui
{
namespace
{
// Makes the list that both the installed plug-ins and the blocklist show. The model is the group
// itself, which owns the list in turn, so the pointer stays good for the list's whole life.
// Several rows can be selected, which the Delete key in the blocklist and the kept selection of
// the filter build on.
std::unique_ptr<ryn::ListBox> makeGroupList(juce::ListBoxModel* model)
{
    auto list = std::make_unique<ryn::ListBox>(juce::String(), model);
    list->setOutlineThickness(1);
    list->setColour(juce::ListBox::outlineColourId, juce::Colour(0xff202020));
    list->setColour(juce::ListBox::backgroundColourId, Theme::getInstance()->getColour(3));
    list->setRowHeight(23);
    list->setMultipleSelectionEnabled(true);
    return list;
}

// Starts closed, in line with the groups' constructors, which do not add the children behind the
// button.
std::unique_ptr<DisclosureButton> makeDisclosure()
{
    auto button = std::make_unique<DisclosureButton>(2);
    button->setIconColour(getStyleColour(9));
    button->setIconOverColour(getStyleColour(10));
    button->setOpen(false, false);
    return button;
}

// Counts focus in a child too. Called with a whole group, it keeps the selected rows drawn as
// focused while the user types in the search field and moves the selection with the arrow keys.
bool hasFocusWithin(juce::Component& component)
{
    return component.hasKeyboardFocus(true);
}
} // namespace

//==============================================================================
ProcessingGroup::ProcessingGroup(mixer::MixerAppSettings& processingToUse)
    : processing(processingToUse), heading(makeLabel("Processing", 1)),
      multicore(makeCheckbox("Support multi-core / multi-processor rendering")),
      delayCompensation(makeCheckbox("Plug-in delay compensation"))
{
    // The boxes take their values before the listeners are added, so loading a setting cannot
    // write it back.
    multicore->setChecked(processing.isMulticore(), false);
    delayCompensation->setChecked(processing.isDelayCompensation(), false);
    addAndMakeVisible(*heading);
    addAndMakeVisible(*multicore);
    addAndMakeVisible(*delayCompensation);
    multicore->addListener(this);
    delayCompensation->addListener(this);
}

ProcessingGroup::~ProcessingGroup()
{
    multicore->removeListener(this);
    delayCompensation->removeListener(this);
}

// The last box ends at 58 + 22 = 80, and 8 pixels of margin give the 88 of getRequiredHeight.
void ProcessingGroup::resized()
{
    const int w = getWidth();
    heading->setBounds(8, 10, w - 34, 16);
    multicore->setBounds(8, 32, w - 16, 22);
    delayCompensation->setBounds(8, 58, w - 16, 22);
}

// Both boxes share this listener, so the address of the box tells which setting to write. The
// change goes straight to the mixer settings, with no further step to confirm it.
void ProcessingGroup::checkboxChanged(Checkbox& box, bool checked)
{
    if (&box == multicore.get())
        processing.setMulticore(checked);
    else if (&box == delayCompensation.get())
        processing.setDelayCompensation(checked);
}

//==============================================================================
InstalledPluginsGroup::InstalledPluginsGroup(juce::KnownPluginList& knownListToUse)
    : knownList(knownListToUse), heading(makeLabel("Installed Plug-ins", 1)), countLabel(makeLabel({})),
      clearButton(std::make_unique<juce::TextButton>("Clear")), disclosure(makeDisclosure()),
      list(makeGroupList(this)),
      rowFont(FontHolder::getInstance()->getRegularFont().withHeight(fontSizeForStep(0))),
      search(std::make_unique<SearchComponent>())
{
    // Fills rows and count before anything is shown. It reads the search field and updates the
    // list, so both must exist by now. The search field and the list stay without a parent until
    // showOpenChildren adds them.
    updateList();
    knownList.addChangeListener(this);
    clearButton->addListener(this);
    disclosure->addListener(this);
    search->addListener(this);
    addAndMakeVisible(*disclosure);
    addAndMakeVisible(*heading);
    addAndMakeVisible(*countLabel);
    addAndMakeVisible(*clearButton);
}

InstalledPluginsGroup::~InstalledPluginsGroup()
{
    // A keystroke just before closing may have queued a filter update, which would read the
    // members that are about to go.
    cancelPendingUpdate();
    search->removeListener(this);
    disclosure->removeListener(this);
    knownList.removeChangeListener(this);
    clearButton->removeListener(this);
}

// Takes the children out of the group instead of only hiding them, while the unique pointers keep
// them alive with their text and selection. It does not broadcast, so a caller that changes the
// height for the user has to do that itself.
void InstalledPluginsGroup::showOpenChildren(bool open)
{
    if (open)
    {
        addAndMakeVisible(*search);
        addAndMakeVisible(*list);
    }
    else
    {
        removeChildComponent(search.get());
        removeChildComponent(list.get());
    }
    resized();
}

// The page calls this while it is being built and lays itself out later with the height this
// leaves behind.
void InstalledPluginsGroup::restoreOpen(bool open)
{
    disclosure->setOpen(open, false);
    showOpenChildren(open);
}

void InstalledPluginsGroup::disclosureChanged(DisclosureButton*, bool open)
{
    showOpenChildren(open);
    // The page grows the view on the broadcast; scrolling before it could be held to the old height.
    broadcast();
    if (open)
        scrollIntoView(*list);
}

// Places the search field and the list even while they have no parent. Closed, the content ends at
// 30 + 24 = 54 with the button; open, it ends at 90 + 200 = 290. The required heights of 62 and
// 300 add the margin.
void InstalledPluginsGroup::resized()
{
    const int w = getWidth();
    heading->setBounds(8, 10, w - 34, 16);
    disclosure->setBounds(7, 37, 11, 11);
    countLabel->setBounds(20, 34, w - 28, 16);
    clearButton->setBounds(w - 80, 30, 68, 24);
    search->setBounds(8, 62, w - 16, 24);
    list->setBounds(8, 90, w - 16, 200);
}

// The rows are pointers into the descriptions, so they dangle as soon as that vector is refilled
// and must be rebuilt right after it. An empty filter keeps everything; "ver" keeps a plug-in
// called "Reverb" and also one whose manufacturer contains those letters. The sorted order carries
// over.
void InstalledPluginsGroup::rebuildRows()
{
    const auto filter = search->getText();
    rows.clear();
    rows.reserve(descriptions.size());
    for (const auto& description : descriptions)
        if (filter.isEmpty() || description.name.containsIgnoreCase(filter) ||
            description.manufacturerName.containsIgnoreCase(filter))
            rows.push_back(&description);
}

void InstalledPluginsGroup::updateList()
{
    // Lower-cased once per plug-in rather than twice per comparison: a large collection sorts within a frame.
    auto types = knownList.getTypes();
    // Each key pairs the lower-cased name with its index in the fetched array. "Zeta" and "alpha"
    // become (zeta, 0) and (alpha, 1), and sorting puts index 1 first, whereas comparing the raw
    // names would put the capital Z first. The stable sort leaves plug-ins of the same name in the
    // order of the known list.
    std::vector<std::pair<juce::String, int>> keys;
    keys.reserve((size_t)types.size());
    for (int i = 0; i < types.size(); ++i)
        keys.emplace_back(types.getReference(i).name.toLowerCase(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // The fetched array is a local copy and each index occurs once in the keys, so every
    // description can be moved out instead of copied.
    descriptions.clear();
    descriptions.reserve(keys.size());
    for (const auto& key : keys)
        descriptions.push_back(std::move(types.getReference(key.second)));
    rebuildRows();
    list->updateContent();
    list->repaint();

    // The total, not the rows shown.
    const int n = knownList.getNumTypes();
    if (n == 0)
        countLabel->setText("No plug-ins have been installed", juce::dontSendNotification);
    else if (n == 1)
        countLabel->setText("1 plug-in has been installed", juce::dontSendNotification);
    else
        countLabel->setText(juce::String(n) + " plug-ins have been installed", juce::dontSendNotification);
}

// Keystrokes that arrive before the message loop gets here are served by one run. The selection is
// remembered by file or identifier because filtering renumbers the rows: with the third of three
// plug-ins selected and a filter that leaves only that one, row 0 has to be selected afterwards.
void InstalledPluginsGroup::handleAsyncUpdate()
{
    std::set<juce::String> selected;
    for (int i = 0; i < list->getNumSelectedRows(); ++i)
        if (auto* row = getRow(list->getSelectedRow(i)))
            selected.insert(row->fileOrIdentifier);

    // The selection must have been read by now, since the row numbers refer to the old rows up to
    // this point.
    rebuildRows();
    list->updateContent();

    // Selected plug-ins that the filter hides drop out of the selection and do not come back when
    // the filter is cleared. Descriptions that share an identifier, such as several plug-ins in
    // one file, all become selected if one of them was.
    juce::SparseSet<int> rowsToSelect;
    for (int i = 0; i < (int)rows.size(); ++i)
        if (selected.count(rows[(size_t)i]->fileOrIdentifier) != 0)
            rowsToSelect.addRange({i, i + 1});
    list->setSelectedRows(rowsToSelect, juce::sendNotification);
    list->repaint();
}

// Lets the user walk the list from the search field. With nothing selected it begins at row 0; on
// the last row, or in an empty list, it does nothing instead of wrapping round.
void InstalledPluginsGroup::searchDownKeyPressed(SearchComponent*)
{
    const int last = list->getLastRowSelected();
    const int next = last < 0 ? 0 : last + 1;
    if (next < 0 || next >= getNumRows())
        return;
    list->selectRow(next);
    list->scrollToEnsureRowIsOnscreen(next);
}

// With nothing selected it begins at the last row. In an empty list that gives -1, which the range
// check below turns away, as it does for a step up from row 0.
void InstalledPluginsGroup::searchUpKeyPressed(SearchComponent*)
{
    const int last = list->getLastRowSelected();
    const int previous = last < 0 ? getNumRows() - 1 : last - 1;
    if (previous < 0 || previous >= getNumRows())
        return;
    list->selectRow(previous);
    list->scrollToEnsureRowIsOnscreen(previous);
}

// Null stands for a row outside the filtered list, so callers can pass a row number unchecked. The
// pointer is good only until the next updateList.
const juce::PluginDescription* InstalledPluginsGroup::getRow(int row) const
{
    return row >= 0 && row < (int)rows.size() ? rows[(size_t)row] : nullptr;
}

// An Audio Unit instrument without inputs and with two outputs, made by "Maker", gives "  AU
// Synth, 0-in 2-out, Maker".
juce::String InstalledPluginsGroup::rowSuffix(const juce::PluginDescription& d)
{
    const auto format = d.pluginFormatName == "AudioUnit" ? juce::String("AU") : d.pluginFormatName;
    return "  " + format + " " + (d.isInstrument ? "Synth" : "FX") + ", " + juce::String(d.numInputChannels) +
           "-in " + juce::String(d.numOutputChannels) + "-out, " + d.manufacturerName;
}

void InstalledPluginsGroup::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* description = getRow(row);
    if (description == nullptr)
        return;

    // One pixel less than the row leaves a gap between neighbouring selected rows.
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height - 1).toFloat(),
                              hasFocusWithin(*this));

    g.reduceClipRegion(8, 0, width - 16, height);
    g.setColour(getStyleColour(5));
    g.setFont(rowFont);
    // Centres the height above the baseline in the row and lifts it by one pixel. With a row of 23
    // and an ascent of 12 this is 12 + (22 - 12) * 0.5 - 1 = 16.
    const float ascent = rowFont.getAscent();
    const int baseline = (int)(ascent + ((float)(height - 1) - ascent) * 0.5f) - 1;
    g.drawSingleLineText(description->name, 8, baseline, juce::Justification::left);

    // The suffix begins where the name ends, so the name is measured with the row font in which it
    // was drawn, not with the smaller font set here. The gap comes from the suffix's own two
    // spaces, and the clip region cuts what is too long.
    g.setFont(rowFont.withHeight(fontSizeForStep(-3)));
    g.setColour(getStyleColour(5).withAlpha(0.6f));
    g.drawSingleLineText(rowSuffix(*description), rowFont.getStringWidth(description->name) + 8, baseline,
                         juce::Justification::left);
}

namespace
{
// Holds the plug-in list and not the group, so the answer needs nothing from the page. The list
// has to outlive the question.
class ClearCallback : public PopupAlertDialogCallback
{
public:
    explicit ClearCallback(juce::KnownPluginList& list) : knownList(list) {}
    void callback(int result) override { InstalledPluginsGroup::answerClear(knownList, result); }

private:
    juce::KnownPluginList& knownList;
};
} // namespace

// Any result but 1 leaves the list alone. The rows and the count follow when the list's change
// message arrives.
void InstalledPluginsGroup::answerClear(juce::KnownPluginList& list, int result)
{
    if (result == 1)
        list.clear();
}

// Only puts the question; the clearing waits for answerClear.
void InstalledPluginsGroup::buttonClicked(juce::Button* button)
{
    if (button != clearButton.get())
        return;
    showYesNoAlert(
        1,
        "This operation cannot be undone. If you remove all installed plug-ins, you will need to do "
        "a complete scan of your plug-in collection before you can use any of them again. Are you "
        "sure you wish to clear the plug-in list?",
        new ClearCallback(knownList), this);
}

// The known list also sends this message when its blocklist changes, so the rows are rebuilt then
// as well.
void InstalledPluginsGroup::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &knownList)
        updateList();
}

//==============================================================================
ScannerOptionsGroup::ScannerOptionsGroup()
    : heading(makeLabel("Plug-in Scanner", 1)),
      separateProcess(makeCheckbox("Use separate process for scanning")),
      paragraph(std::make_unique<Paragraph>())
{
    paragraph->setText(
        "Using a separate process ensures that plug-ins which crash during a scan will only crash "
        "the external scan process, not the main Tavrelion application.");
    addAndMakeVisible(*heading);
    addAndMakeVisible(*separateProcess);
    addAndMakeVisible(*paragraph);
}

// Defined here because the header only declares Paragraph, and deleting it through the unique
// pointer needs the complete type.
ScannerOptionsGroup::~ScannerOptionsGroup() = default;

void ScannerOptionsGroup::resized()
{
    const int w = getWidth();
    heading->setBounds(8, 10, w - 34, 16);
    separateProcess->setBounds(8, 32, w - 16, 22);
    // Starting at 32, a width of w - 40 ends the text 8 pixels before the right edge.
    paragraph->fitToWidth(w - 40);
    paragraph->setTopLeftPosition(32, 58);
}

//==============================================================================
AudioUnitPluginGroup::AudioUnitPluginGroup()
    : heading(makeLabel("Audio Units", 1)), find(makeCheckbox("Find Audio Unit Plug-ins"))
{
    addAndMakeVisible(*heading);
    addAndMakeVisible(*find);
}

void AudioUnitPluginGroup::resized()
{
    heading->setBounds(8, 10, getWidth() - 16, 20);
    find->setBounds(8, 32, 200, 22);
}

//==============================================================================
GenericPluginGroup::GenericPluginGroup(const juce::String& name, keyboard::Shortcuts& shortcuts)
    : formatName(name), heading(makeLabel(name, 1)), find(makeCheckbox("Find " + name + " Plug-ins")),
      searchStandard(makeCheckbox("Search Standard " + name + " Plug-in Folders")),
      foldersLabel(makeLabel("Additional Folders:")),
      folders(std::make_unique<components::PathChooser>(
          component::makeFullAddButton(), component::makeRemoveButton(),
          SvgResourceHolder::getInstance()->createCopy("framework/folder.svg"), shortcuts))
{
    // Only the heading and the "Find" box are added here; the other controls come with
    // showFolderControls. Searching the standard folders is on unless restored settings say
    // otherwise. That box has no listener, as its state is read when a scan starts or the settings
    // are saved.
    foldersLabel->setJustificationType(juce::Justification::centredRight);
    searchStandard->setChecked(true, false);
    addAndMakeVisible(*heading);
    addAndMakeVisible(*find);
    find->addListener(this);
}

GenericPluginGroup::~GenericPluginGroup()
{
    find->removeListener(this);
}

// Changes only which controls are children and sets no bounds; those come from resized, which also
// places controls without a parent.
void GenericPluginGroup::showFolderControls(bool shown)
{
    for (auto* child :
         std::initializer_list<juce::Component*>{searchStandard.get(), foldersLabel.get(), folders.get()})
        if (shown)
            addAndMakeVisible(child);
        else
            removeChildComponent(child);
}

// Takes over the folders and the standard choice even for a format that is off, so the next save
// writes them back instead of losing them.
void GenericPluginGroup::restoreSettings(bool enabled, bool searchStandardFolders,
                                         const juce::FileSearchPath& paths)
{
    find->setChecked(enabled, false);
    searchStandard->setChecked(searchStandardFolders, false);
    folders->setPaths(paths);
    showFolderControls(enabled);
}

// Only the "Find" box reports here, so the box needs no check. The broadcast makes the page read
// the height again, which goes from 58 to 222 or back.
void GenericPluginGroup::checkboxChanged(Checkbox&, bool checked)
{
    showFolderControls(checked);
    broadcast();
}

void GenericPluginGroup::resized()
{
    const int w = getWidth(), h = getHeight();
    heading->setBounds(8, 10, w - 16, 20);
    find->setBounds(8, 32, 200, 22);
    searchStandard->setBounds(32, 54, w - 32, 22);
    foldersLabel->setBounds(8, 78, 128, 20);
    // Fills the rest of the group: at the open height of 222 the chooser is 136 high and ends 8
    // pixels above the bottom. In the closed group the height comes out negative, which a
    // component takes as zero.
    folders->setBounds(140, 78, w - 152, h - 86);
}

//==============================================================================
BlacklistGroup::BlacklistGroup(juce::KnownPluginList& knownListToUse)
    : knownList(knownListToUse), heading(makeLabel("Blocklist", 1)), countLabel(makeLabel({})),
      paragraph(std::make_unique<Paragraph>()), clearButton(std::make_unique<juce::TextButton>("Clear")),
      disclosure(makeDisclosure()), list(makeGroupList(this)),
      rowFont(FontHolder::getInstance()->getRegularFont()),
      removeIcon(loadIcon("plugin/full-close.svg", getStyleColour(5)))
{
    paragraph->setText(
        "Plugins which have failed to load or caused a crash are added to the blocklist and will "
        "not be loaded again in the future. If you would like to try and scan a blocked plug-in "
        "again, please first remove it from the list.");
    addAndMakeVisible(*heading);
    addAndMakeVisible(*paragraph);
    addAndMakeVisible(*disclosure);
    addAndMakeVisible(*countLabel);
    addAndMakeVisible(*clearButton);
    disclosure->addListener(this);
    clearButton->addListener(this);
    updateCount();
    knownList.addChangeListener(this);
}

BlacklistGroup::~BlacklistGroup()
{
    disclosure->removeListener(this);
    clearButton->removeListener(this);
    knownList.removeChangeListener(this);
}

// The rows are read from the known list whenever they are needed, so the list box only has to be
// told to ask again. One blocked plug-in is enough to change the colour of the count.
void BlacklistGroup::updateCount()
{
    const int n = knownList.getBlacklistedFiles().size();
    if (n == 0)
        countLabel->setText("No plug-ins have been blocklisted", juce::dontSendNotification);
    else if (n == 1)
        countLabel->setText("1 plug-in has been blocklisted", juce::dontSendNotification);
    else
        countLabel->setText(juce::String(n) + " plug-ins have been blocklisted", juce::dontSendNotification);
    countLabel->setColour(juce::Label::textColourId, getStyleColour(n == 0 ? 5 : 13));
    list->updateContent();
    list->repaint();
}

void BlacklistGroup::showList(bool open)
{
    if (open)
        addAndMakeVisible(*list);
    else
        removeChildComponent(list.get());
    resized();
}

void BlacklistGroup::restoreOpen(bool open)
{
    disclosure->setOpen(open, false);
    showList(open);
}

// The same order as for the installed plug-ins: the page has to grow before the list can be
// scrolled into view.
void BlacklistGroup::disclosureChanged(DisclosureButton*, bool open)
{
    showList(open);
    broadcast();
    if (open)
        scrollIntoView(*list);
}

// Empties the blocklist at once, without a question. The count changes when the known list reports
// back.
void BlacklistGroup::buttonClicked(juce::Button* button)
{
    if (button == clearButton.get())
        knownList.clearBlacklistedFiles();
}

void BlacklistGroup::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &knownList)
        updateCount();
}

void BlacklistGroup::resized()
{
    const int w = getWidth();
    heading->setBounds(8, 10, 200, 20);
    // The items below sit at fixed heights, so a longer text that needs more than the 47 pixels
    // from 34 to 81 means moving them and raising the required heights.
    paragraph->fitToWidth(w - 16);
    paragraph->setTopLeftPosition(8, 34);
    disclosure->setBounds(7, 88, 11, 11);
    countLabel->setBounds(20, 85, w - 108, 16);
    clearButton->setBounds(w - 80, 81, 68, 24);
    list->setBounds(8, 118, w - 16, 156);
}

int BlacklistGroup::getNumRows()
{
    return knownList.getBlacklistedFiles().size();
}

void BlacklistGroup::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto entries = knownList.getBlacklistedFiles();
    if (row < 0 || row >= entries.size())
        return;

    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height - 1).toFloat(),
                              hasFocusWithin(*this));

    g.setColour(getStyleColour(5));
    g.setFont(rowFont);
    // The text ends at width - 24, exactly where listBoxItemClicked begins to take a click as a
    // removal. The icon lies inside that strip, from width - 22 to width - 6.
    g.drawText(entries[row], 8, 0, width - 32, height, juce::Justification::centredLeft, false);
    if (removeIcon != nullptr)
        removeIcon->drawWithin(g, {(float)width - 22.0f, 3.0f, 16.0f, 16.0f},
                               juce::RectanglePlacement::stretchToFit, 1.0f);
}

void BlacklistGroup::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    const auto entries = knownList.getBlacklistedFiles();
    if (row < 0 || row >= entries.size())
        return;

    // The strip is measured from the right edge of the row: in a row 300 pixels wide, clicks from
    // x = 276 on remove the entry and others only select.
    const int rowWidth = list->getRowPosition(row, true).getWidth();
    if (event.x >= rowWidth - 24)
    {
        const juce::String entry = entries[row];
        knownList.removeFromBlacklist(entry);
        // The entries below the removed one move up, so a row number kept selected would now mean
        // another plug-in.
        list->deselectAllRows();
    }
}

// Acts on the whole selection, not just on the row passed in. The names are collected before the
// first removal, so row numbers and entries still match while they are read.
void BlacklistGroup::deleteKeyPressed(int)
{
    const auto entries = knownList.getBlacklistedFiles();
    juce::StringArray chosen;
    for (int row = 0; row < entries.size(); ++row)
        if (list->isRowSelected(row))
            chosen.add(entries[row]);
    for (const auto& entry : chosen)
        knownList.removeFromBlacklist(entry);
    list->deselectAllRows();
}
} // namespace ui
