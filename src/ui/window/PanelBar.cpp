/*
 * Keeps a row of page, split and close buttons in step with three broadcasting sources. A click
 * writes to the UiState, and syncToState reads the selection and the close button's visibility
 * back from it. A change of the open module or of its watched attributes leads to
 * updateContextButton, which refills that button and its row spec. These updates alter only the
 * RowLayout's specs, so layOut has to follow before the buttons move.
 */
#include "ui/window/PanelBar.h"

#include "core/document/UiState.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/Operator.h"
#include "sequencers/StepSequencerOperator.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/ColourProperty.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

namespace ui
{
namespace
{
struct PageButtonInfo
{
    const char* label;
    const char* tooltip;
    const char* command;
};

// Entry i belongs to page id i + 1, so the order has to match the ids UiState uses. The last
// tooltip is null because updateContextButton builds it from the module's name.
const PageButtonInfo pageInfo[6] = {
    {"Graph", "Show the graph window", "windows--show-graph"},
    {"Panel", "Show the panel window", "windows--show-panel"},
    {"Play", "Show the play window", "windows--show-play"},
    {"Timeline", "Show the timeline window", "windows--show-timeline"},
    {"Mixer", "Show the mixer window", "windows--show-mixer"},
    {"Context", nullptr, "windows--show-context"},
};

} // namespace

void PanelBar::AttrListener::attributeChanged(PersistableAttribute&)
{
    // updateContextButton destroys this listener, so calling it here would delete the object while
    // its own callback runs. JUCE drops the posted message if the bar is deleted before delivery.
    bar.postCommandMessage(contextChangedMessage);
}

PanelBar::PanelBar(int paneSlot, UiState& uiState, OpenModule& open, keyboard::Shortcuts& keys)
    : slot(paneSlot), state(uiState), openModule(open), shortcuts(keys)
{
    rowLayout.setStartMargin(8);
    rowLayout.setEndMargin(4);

    // Each split button's id is the split mode it selects.
    noSplitButton = component::makeSvgRadioButton("plugin/no_split.svg", 2, oneWindow);
    horizontalButton = component::makeSvgRadioButton("plugin/horizontal_split.svg", 2, splitHorizontally);
    verticalButton = component::makeSvgRadioButton("plugin/vertical_split.svg", 2, splitVertically);

    // The second argument is the page id that radioButtonSelected passes to setPage, so ids run
    // from 1 to 6 while the array starts at 0.
    for (int i = 0; i < 6; ++i)
        pageButtons[i] = std::make_unique<MainPageButton>(pageInfo[i].label, i + 1);

    closeButton = component::makePlainCloseButton();

    for (auto* b : {noSplitButton.get(), horizontalButton.get(), verticalButton.get()})
        b->addListener(this);
    for (auto& b : pageButtons)
        b->addListener(this);
    closeButton->addListener(this);
    state.addListener(this);
    openModule.addListener(this);

    for (auto& b : pageButtons)
        addAndMakeVisible(*b);
    addAndMakeVisible(*noSplitButton);
    addAndMakeVisible(*horizontalButton);
    addAndMakeVisible(*verticalButton);
    addAndMakeVisible(*closeButton);

    for (juce::Component* b :
         {(juce::Component*)closeButton.get(), (juce::Component*)verticalButton.get(),
          (juce::Component*)horizontalButton.get(), (juce::Component*)noSplitButton.get()})
        rowLayout.add(b, RowLayout::ItemSpec(22, 22).setFromEnd(true));
    for (auto& b : pageButtons)
        rowLayout.add(b.get(), RowLayout::ItemSpec(b->getWantedWidth(), 24).setGaps(15));

    // The first fill, as no broadcast reports what is already true. It comes after the add calls
    // because a spec that findSpec cannot find is skipped, which would leave the context button
    // unhidden.
    updateContextButton();
    syncToState();
    updateTooltips();
    shortcuts.addListener(this);
}

// The borrowed shortcuts, open module and state are used here, so they must still exist when the
// bar is destroyed.
PanelBar::~PanelBar()
{
    shortcuts.removeListener(this);
    openModule.removeListener(this);
    state.removeListener(this);
    for (auto* b : {noSplitButton.get(), horizontalButton.get(), verticalButton.get()})
        b->removeListener(this);
    for (auto& b : pageButtons)
        b->removeListener(this);
    closeButton->removeListener(this);
    attrListener.reset();
}

MainPageButton& PanelBar::getPageButton(int pageId) const
{
    // A wrong id stops a debug build; otherwise it is clamped, so 0 gives the first button and 9
    // the sixth.
    jassert(pageId >= 1 && pageId <= 6);
    return *pageButtons[juce::jlimit(1, 6, pageId) - 1];
}

mivo::SvgRadioButton& PanelBar::getSplitButton(int mode) const
{
    return mode == splitVertically     ? *verticalButton
           : mode == splitHorizontally ? *horizontalButton
                                       : *noSplitButton;
}

void PanelBar::syncToState()
{
    const int page = state.getPage(slot);

    if (page >= 1 && page <= 6)
        pageButtons[page - 1]->selectInGroup(false);

    getSplitButton(state.getSplitMode()).selectInGroup(false);

    // Slot 1 has its close button in each mode; the other pane loses it in oneWindow mode, when no
    // second pane could stay open.
    if (auto* spec = rowLayout.findSpec(closeButton.get()))
        spec->setShown(slot == 1 || state.getSplitMode() != oneWindow);
}

void PanelBar::updateContextButton()
{
    auto& button = *pageButtons[contextPage - 1];
    auto* spec = rowLayout.findSpec(&button);
    // Dropped before the branch, so the previous module's attributes are no longer watched even
    // when no module is open now.
    attrListener.reset();

    if (auto* module = openModule.getModule())
    {
        const juce::String name =
            module->getNameAttribute() != nullptr ? module->getNameAttribute()->getValue() : juce::String();
        button.setLabel(name);
        // A module named "Bass" gives "Show the Bass window" plus the key description.
        button.setTooltip(keyboard::appendKeyDescription("Show the " + name + " window", shortcuts,
                                                         pageInfo[contextPage - 1].command));

        attrListener = std::make_unique<AttrListener>(*this);

        if (auto* nameAttribute = module->getNameAttribute())
            attrListener->watch(*nameAttribute);

        if (auto* sequencer = dynamic_cast<StepSequencerOperator*>(module))
        {
            attrListener->watch(sequencer->colour());
            button.setSwatch(sequencer->colour().getColour());
        }
        else
        {
            // Removes the colour a sequencer opened earlier may have left.
            button.clearSwatch();
        }

        if (spec != nullptr)
            spec->setWidth(button.getWantedWidth()).setShown(true);
    }
    else if (spec != nullptr)
    {
        spec->setShown(false);
    }

    button.repaint();
}

void PanelBar::updateTooltips()
{
    // Stops before the sixth entry, whose tooltip is null; the updateContextButton call at the end
    // sets that one.
    for (int i = 0; i < 5; ++i)
        pageButtons[i]->setTooltip(
            keyboard::appendKeyDescription(pageInfo[i].tooltip, shortcuts, pageInfo[i].command));

    noSplitButton->setTooltip(
        keyboard::appendKeyDescription("Show only one window", shortcuts, "windows--show-one-window"));
    horizontalButton->setTooltip(keyboard::appendKeyDescription("Show two windows, split horizontally",
                                                                shortcuts, "windows--split-horizontally"));
    verticalButton->setTooltip(keyboard::appendKeyDescription("Show two windows, split vertically", shortcuts,
                                                              "windows--split-vertically"));
    closeButton->setTooltip(keyboard::appendKeyDescription("Close this window", shortcuts, "edit--cancel"));
    updateContextButton();
}

void PanelBar::radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId)
{
    if (groupId == 1)
    {
        state.setPage(slot, buttonId);
        listeners.call([buttonId](Listener& l) { l.pageChosen(buttonId); });
    }
    else if (groupId == 2)
    {
        // The split pane's "no split" keeps its own page alone rather than the main one.
        if (slot == 1 && buttonId == oneWindow)
            state.showOtherWindow();
        else
            state.setSplitMode(buttonId);
    }
}

void PanelBar::pushButtonClicked(mivo::PushButton*)
{
    // Closing keeps the other pane: from slot 1 the first pane's page stays alone, from the first
    // pane slot 1's page does.
    if (slot == 1)
        state.setSplitMode(oneWindow);
    else
        state.showOtherWindow();
}

void PanelBar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &state)
    {
        syncToState();
        layOut();
    }
    else if (&source == &openModule)
    {
        updateContextButton();
        layOut();
    }
    else if (&source == &shortcuts)
    {
        updateTooltips();
    }
}

// Second half of attributeChanged, run after that callback has returned, so attrListener can be
// replaced. Two quick changes post two messages, and the second only repeats the work.
void PanelBar::handleCommandMessage(int commandId)
{
    if (commandId != contextChangedMessage)
        return;

    updateContextButton();
    layOut();
}

void PanelBar::layOut()
{
    rowLayout.layOut(getLocalBounds());
}

void PanelBar::resized()
{
    layOut();
}

void PanelBar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(15));
}

} // namespace ui
