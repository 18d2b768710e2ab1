/*
 * Shows a search field above a list of matching library items and reports the one the user picks.
 * Typed text doesn't filter at once: it triggers an asynchronous update, which recomputes the
 * matches from the candidates, selects the first row and fits the dialog's height to the list.
 * Return, a double click, Escape and the close button all end in close(), the first two after
 * choose() has told the listeners of the selected item. Candidates must be added before the text
 * is set, as adding one triggers no update.
 */
#include "ui/library/QuickDialog.h"

#include "foundation/notification/ListenerList.h"
#include "foundation/settings/Shortcuts.h"
#include "library/LibFolder.h"
#include "library/QuickMatches.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/SearchComponent.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/GroupActions.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/popup/QueuedEventsDrain.h"

#include <algorithm>

namespace library
{
namespace
{

constexpr int rowHeight = 58;
constexpr int searchRowHeight = 32;
constexpr int maximumListHeight = 500;
const juce::Colour highlightColour(0xffffb86c);
const juce::Colour iconColour(0xffb0b0b0);

/** The name with every occurrence of the text (letter case ignored, left to right) in the highlight colour.
 */
juce::AttributedString highlighted(const juce::String& name, const juce::String& text, const juce::Font& font)
{
    juce::AttributedString result;
    result.setWordWrap(juce::AttributedString::none);

    int start = 0;
    // An empty text would not move start forward, so it skips the search and the whole name stays
    // white. For the name "Low Flow" and the text "lo" the pieces are "Lo" (highlighted), "w F",
    // "lo" (highlighted) and "w"; they are cut from the name, so its own letter case is kept.
    if (text.isNotEmpty())
        for (int found = name.indexOfIgnoreCase(text); found >= 0;
             found = name.indexOfIgnoreCase(start, text))
        {
            result.append(name.substring(start, found), font, juce::Colours::white);
            result.append(name.substring(found, found + text.length()), font, highlightColour);
            start = found + text.length();
        }
    result.append(name.substring(start), font, juce::Colours::white);
    return result;
}

class QuickDialogImpl : public QuickDialog,
                        public juce::ListBoxModel,
                        public SearchComponent::Listener,
                        public mivo::PushButton::Listener,
                        public juce::AsyncUpdater
{
public:
    QuickDialogImpl(keyboard::Shortcuts& keys, int parent, juce::Point<int> where)
        : shortcuts(keys), parentId(parent), position(where), search(std::make_unique<SearchComponent>()),
          closeButton(component::makeCloseButton()), list(std::make_unique<juce::ListBox>("matches", this)),
          nameFont(boldFont(1)), descriptionFont(regularFont(-1)),
          keyFont(boldFont(1).withHeight(0.75f * regularFont(-1).getHeight()).withHorizontalScale(0.95f))
    {
        search->setComponentID("search");
        search->addListener(this);
        addAndMakeVisible(*search);

        closeButton->setComponentID("close");
        closeButton->setWantsKeyboardFocus(false);
        closeButton->addListener(this);
        addAndMakeVisible(*closeButton);

        list->setComponentID("list");
        list->setColour(juce::ListBox::backgroundColourId, Theme::getInstance()->getColour(2));
        list->setRowHeight(rowHeight);
        list->setWantsKeyboardFocus(false);
        addAndMakeVisible(*list);

        setOpaque(true);
        setSize(320, searchRowHeight);
    }

    ~QuickDialogImpl() override
    {
        // An update still pending would run on a half-destroyed dialog, so it is dropped before
        // anything else.
        cancelPendingUpdate();
        closeButton->removeListener(this);
        search->removeListener(this);
        // The list holds this object as its model; it must let go before the overrides it calls
        // are gone.
        list->setModel(nullptr);
    }

    void addListener(QuickDialog::Listener* listener) override { listeners.add(listener); }
    void removeListener(QuickDialog::Listener* listener) override { listeners.remove(listener); }

    void setText(const juce::String& text) override
    {
        search->setText(text);
        // Asked for here as well, so the list is made even if the field doesn't report a text set
        // by code. Requests that come before the update runs merge into one.
        triggerAsyncUpdate();
    }

    void addFragment(const LibFragment* fragment) override { candidates.push_back(fragment); }

    void resized() override
    {
        search->setBounds(4, 4, getWidth() - 28, 24);
        closeButton->setBounds(getWidth() - 21, 6, 20, 20);
        // The 33 are the 32 pixels of the search row and one pixel of border below the list;
        // handleAsyncUpdate() adds the same 33, so the two must change together.
        list->setBounds(1, 32, getWidth() - 2, getHeight() - 33);
    }

    void paint(juce::Graphics& g) override { g.fillAll(Theme::getInstance()->getColour(2)); }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::returnKey)
            choose();
        // Each key counts as handled, so none travels on to the components around the dialog.
        return true;
    }

    // The list
    int getNumRows() override { return (int)matches.size(); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked(int, const juce::MouseEvent&) override { choose(); }

    // The search field
    void searchTextChanged(SearchComponent*, const juce::String&) override { triggerAsyncUpdate(); }
    void searchUpKeyPressed(SearchComponent*) override
    {
        const int row = list->getSelectedRow();
        if (row > 0)
            list->selectRow(row - 1);
    }
    void searchDownKeyPressed(SearchComponent*) override
    {
        // With nothing selected the row is -1, so the first press selects row 0; an empty list
        // stays without a selection.
        const int row = list->getSelectedRow();
        if (row + 1 < getNumRows())
            list->selectRow(row + 1);
    }
    void searchReturnKeyPressed(SearchComponent*) override { choose(); }
    void searchEscapeKeyPressed(SearchComponent*) override { close(); }

    void pushButtonClicked(mivo::PushButton*) override { close(); }

    void handleAsyncUpdate() override
    {
        matches = findQuickMatches(candidates, search->getText());
        list->updateContent();
        if (!matches.empty())
            list->selectRow(0);

        // Three matches give 3 × 58 + 33 = 207 pixels; nine would need 522 for the rows, so the
        // list is held at 500 and scrolls. The repaint matters when the size stays the same but
        // the highlighted letters differ.
        setSize(getWidth(), std::min((int)matches.size() * rowHeight, maximumListHeight) + 33);
        repaint();
    }

private:
    void choose()
    {
        // Return typed right after the last letters comes before the list of those letters is made.
        handleUpdateNowIfNeeded();
        // With no match there is no selection, and the dialog closes without fragmentChosen().
        if (list->getNumSelectedRows() == 1)
        {
            const int row = list->getSelectedRow();
            if (row >= 0 && row < getNumRows())
            {
                const auto* chosen = matches[(size_t)row];
                listeners.call([this, chosen](QuickDialog::Listener& l)
                               { l.fragmentChosen(*this, chosen, parentId, position); });
            }
        }
        close();
    }

    void close()
    {
        closeModalComponent(findParentComponentOfClass<HoverBox>());
        listeners.call([this](QuickDialog::Listener& l) { l.dialogClosed(*this); });
    }

    keyboard::Shortcuts& shortcuts;
    const int parentId;
    const juce::Point<int> position;
    std::unique_ptr<SearchComponent> search;
    std::unique_ptr<mivo::SvgPushButton> closeButton;
    std::unique_ptr<juce::ListBox> list;
    std::vector<const LibFragment*> candidates;
    std::vector<const LibFragment*> matches;
    const juce::Font nameFont;
    const juce::Font descriptionFont;
    const juce::Font keyFont;
    ListenerList<QuickDialog::Listener> listeners;
    // The search opens on a typed key, and the keys typed right after it must show as they come.
    QueuedEventsDrain drain;
};

void QuickDialogImpl::paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool selected)
{
    // A list box may ask for rows past the end to fill its empty space.
    if (row < 0 || row >= getNumRows())
        return;
    const auto& item = *matches[(size_t)row];

    juce::String keys;
    int keyWidth = 0;
    if (item.hasCommand())
    {
        keys = shortcuts.getKeyDescription(item.getCommandId());
        keyWidth = keyFont.getStringWidth(keys) + 2;
    }

    const auto menuBackground = getLookAndFeel().findColour(juce::PopupMenu::backgroundColourId);
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, w, h - 1).toFloat(), true);
    else
        g.fillAll(menuBackground);

    {
        juce::Graphics::ScopedSaveState state(g);
        // For w = 318 and keys 42 wide the name gets 318 - 42 - 28 = 248 pixels from x = 22, so it
        // ends at 270, six short of the keys at 276.
        const juce::Rectangle<int> nameArea(22, 2, std::max(0, w - keyWidth - 28), 16);
        g.reduceClipRegion(nameArea);
        juce::TextLayout layout;
        // The huge width keeps the name on one line; what is too long is cut by the clip region
        // instead of wrapped.
        layout.createLayout(highlighted(item.getName(), search->getText(), nameFont), 100000.0f);
        layout.draw(g, juce::Rectangle<float>(22.0f, 2.0f, layout.getWidth() + 1.0f, 16.0f));
    }

    if (keys.isNotEmpty())
    {
        g.setColour(juce::Colours::white);
        g.setFont(keyFont);
        g.drawText(keys, w - keyWidth, 2, keyWidth, 16, juce::Justification::centredLeft, false);
    }

    {
        juce::Graphics::ScopedSaveState state(g);
        // At a row height of 58 the clip runs from y = 18 to 50, so a long description is cut
        // there and stays clear of the dividing line.
        g.reduceClipRegion(4, 18, std::max(0, w - keyWidth - 6), std::max(0, h - 26));
        juce::AttributedString description;
        description.append(item.getDescription(), descriptionFont, juce::Colours::white);
        description.setJustification(juce::Justification::topLeft);
        juce::TextLayout layout;
        layout.createLayout(description, (float)std::max(1, w - 6));
        layout.draw(g, juce::Rectangle<float>(4.0f, 22.0f, (float)std::max(1, w - 6), layout.getHeight()));
    }

    if (auto* icon = item.getIcon())
        if (auto copy = icon->createCopy())
        {
            // The tint changes the drawable itself, so it goes into the copy and the item's own
            // icon keeps its colours.
            gfx::FillGroupAction fill(iconColour);
            gfx::applyToGroup(copy.get(), "icon", fill);
            copy->drawWithin(g, juce::Rectangle<float>(2.0f, 2.0f, 16.0f, 16.0f),
                             juce::RectanglePlacement::centred, 1.0f);
        }

    // The last row has no line below it. The line is the menu background with each colour channel
    // divided by 1.25, so 0.5 becomes 0.4; the alpha stays.
    if (row < getNumRows() - 1)
    {
        const auto line = juce::Colour::fromFloatRGBA(
            menuBackground.getFloatRed() / 1.25f, menuBackground.getFloatGreen() / 1.25f,
            menuBackground.getFloatBlue() / 1.25f, menuBackground.getFloatAlpha());
        g.setColour(line);
        g.fillRect(0, h - 1, w, 1);
    }
}

} // namespace

std::unique_ptr<QuickDialog> QuickDialog::create(keyboard::Shortcuts& shortcuts, int parentId,
                                                 juce::Point<int> position)
{
    return std::make_unique<QuickDialogImpl>(shortcuts, parentId, position);
}

} // namespace library
