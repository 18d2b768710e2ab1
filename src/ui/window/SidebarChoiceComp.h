#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/RadioButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ControllerMapper;

namespace keyboard
{
class Shortcuts;
}
namespace mivo
{
class SvgRadioButton;
}
namespace ui
{
class UiState;
}

/**
    The framed group of buttons in the editor's top bar that chooses the
    sidebar's utility window: mappings, MIDI pool, audio pool, scales, and
    none. A click sets the UI state's utility item and turns mapping mode on
    for the mappings button and off for every other; the selected button
    follows the utility item whatever changed it. Over the mappings button
    sits a slot for the mapping activity indicator.

    The UI state, mapper and shortcuts must outlive it. Message thread.
*/
class SidebarChoiceComp : public juce::Component,
                          private Broadcaster::Listener,
                          private mivo::RadioButton::Listener
{
public:
    static constexpr int width = 131;
    /** Without the audio pool button the scales and close buttons move left by one button. */
    static constexpr int widthWithoutAudio = 106;
    static constexpr int height = 28;
    static constexpr int radioGroup = 1;

    struct Item
    {
        int x;
        const char* icon;
        /** The button id is the utility item it chooses. */
        int utilityItem;
        const char* tooltip;
        const char* command;
    };

    /** Left to right. */
    static const std::array<Item, 5> items;

    /** Without audio (withAudioPool false) there is no audio pool button. */
    SidebarChoiceComp(ui::UiState& uiState, ControllerMapper& mapper, keyboard::Shortcuts& shortcuts,
                      bool withAudioPool = true);
    ~SidebarChoiceComp() override;

    /** The button of that utility item, or null (the audio pool's without audio). */
    mivo::SvgRadioButton* getButton(int utilityItem) const noexcept;

    /** Places the indicator (not owned; null removes it) at the mappings button's lower right. */
    void setIndicator(juce::Component* indicator);

    void paint(juce::Graphics&) override;

private:
    void broadcasterChanged(Broadcaster& source) override;
    void radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId) override;
    void selectCurrent();
    void updateTooltips();

    ui::UiState& uiState;
    ControllerMapper& mapper;
    keyboard::Shortcuts& shortcuts;
    std::array<std::unique_ptr<mivo::SvgRadioButton>, 5> buttons;
    juce::Component* indicator = nullptr;

    JUCE_DECLARE_NON_COPYABLE(SidebarChoiceComp)
};
