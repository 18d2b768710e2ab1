/*
 * Draws a row of radio buttons from a fixed table and ties it to the utility item in the shared UI
 * state. A click writes the item and the mapping mode; a change message from the state leads back
 * to selectCurrent, so the selection also follows changes made elsewhere. The button array runs
 * parallel to the table, with a null slot where a button is left out, so loops over it check for
 * null.
 */
#include "ui/window/SidebarChoiceComp.h"

#include "core/document/UiState.h"
#include "foundation/settings/Shortcuts.h"
#include "mappings/ControllerMapper.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

namespace
{

constexpr int buttonSize = 22;
constexpr int buttonY = 3;
// The mappings button covers x 4 to 26 and y 3 to 25. This square covers 22 to 27 and 18 to 23, so
// it sits on the button's lower right corner.
const juce::Rectangle<int> indicatorBounds(22, 18, 5, 5);

} // namespace

const std::array<SidebarChoiceComp::Item, 5> SidebarChoiceComp::items{{
    {4, "plugin/remote.svg", ui::mappingsUtility,
     "Show the mappings. The indicator (on the bottom right) will flash when any event from a mapped "
     "controller "
     "source is received.",
     "windows--toggle-mappings"},
    {29, "plugin/midi.svg", ui::midiPoolUtility, "Show the MIDI pool", "windows--toggle-midi-pool"},
    {54, "plugin/waveform.svg", ui::audioPoolUtility, "Show the audio pool", "windows--toggle-audio-pool"},
    {79, "plugin/scales.svg", ui::scalesUtility, "Show the scales", "windows--toggle-scales"},
    {104, "plugin/close.svg", ui::noUtility, "Hide the utility window", "windows--hide-utility-window"},
}};

SidebarChoiceComp::SidebarChoiceComp(ui::UiState& state, ControllerMapper& controllerMapper,
                                     keyboard::Shortcuts& keys, bool withAudioPool)
    : uiState(state), mapper(controllerMapper), shortcuts(keys)
{
    setSize(withAudioPool ? width : widthWithoutAudio, height);

    int shift = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!withAudioPool && items[i].utilityItem == ui::audioPoolUtility)
        {
            // Closes the gap of the skipped button: 79 - 54 = 25, so the scales move to 54 and the
            // close button to 79, matching the 25 between the two widths. Reading items[i + 1]
            // relies on the audio pool not being the last entry.
            shift = items[i + 1].x - items[i].x;
            continue;
        }
        buttons[i] = component::makeSvgRadioButton(items[i].icon, radioGroup, items[i].utilityItem);
        buttons[i]->setBounds(items[i].x - shift, buttonY, buttonSize, buttonSize);
        addAndMakeVisible(*buttons[i]);
    }

    // Selected before this object listens to the buttons, so showing the initial item does not
    // pass for a click and change the mapping mode.
    selectCurrent();
    updateTooltips();

    for (auto& button : buttons)
        if (button != nullptr)
            button->addListener(this);

    uiState.addListener(this);
    shortcuts.addListener(this);
}

SidebarChoiceComp::~SidebarChoiceComp()
{
    shortcuts.removeListener(this);
    uiState.removeListener(this);

    for (auto& button : buttons)
        if (button != nullptr)
            button->removeListener(this);
}

mivo::SvgRadioButton* SidebarChoiceComp::getButton(int utilityItem) const noexcept
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].utilityItem == utilityItem)
            return buttons[i].get();

    return nullptr;
}

void SidebarChoiceComp::setIndicator(juce::Component* newIndicator)
{
    if (indicator != nullptr)
        removeChildComponent(indicator);

    indicator = newIndicator;

    if (indicator == nullptr)
        return;

    indicator->setBounds(indicatorBounds);
    addAndMakeVisible(indicator);
    // The indicator lies over the button, so clicks on it must fall through to the button below.
    indicator->setInterceptsMouseClicks(false, false);
}

void SidebarChoiceComp::paint(juce::Graphics& g)
{
    g.setColour(Theme::getInstance()->getColour(3));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void SidebarChoiceComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &shortcuts)
        updateTooltips();
    else
        selectCurrent();
}

// The button id can be stored directly because each button was made with its utility item as id.
// Mapping mode is set only here: a utility item changed elsewhere moves the selection but leaves
// the mode alone.
void SidebarChoiceComp::radioButtonSelected(mivo::RadioButton*, int, int buttonId)
{
    uiState.setUtilityItem(buttonId);
    mapper.setMappingMode(buttonId == ui::mappingsUtility);
}

void SidebarChoiceComp::selectCurrent()
{
    if (auto* button = getButton(uiState.getUtilityItem()))
    {
        button->selectInGroup(false);
        return;
    }

    // An item without a button (the audio pool without audio, or a stored number out of range) selects none.
    for (auto& other : buttons)
        if (other != nullptr)
            other->deselect();
}

void SidebarChoiceComp::updateTooltips()
{
    // Starts from the table's text each time, so a changed key replaces the old description
    // instead of being added after it.
    for (size_t i = 0; i < items.size(); ++i)
        if (buttons[i] != nullptr)
            buttons[i]->setTooltip(
                keyboard::appendKeyDescription(items[i].tooltip, shortcuts, items[i].command));
}
