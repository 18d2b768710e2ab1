#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/layout/RowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace keyboard
{
class Shortcuts;
}
namespace mivo
{
class SvgPushButton;
}

namespace scale
{
class ScalesUi;

/**
    The foot of the scales window: add, delete, edit, export and duplicate.
    The tooltips show the commands' current keys and follow their changes.
    Message thread.
*/
class ToolBar : public juce::Component, private mivo::PushButton::Listener, private Broadcaster::Listener
{
public:
    enum Button
    {
        addButton,
        deleteButton,
        editButton,
        exportButton,
        duplicateButton,
        numButtons
    };

    ToolBar(ScalesUi& window, keyboard::Shortcuts& shortcuts);
    ~ToolBar() override;

    mivo::SvgPushButton& getButton(Button which) noexcept { return *buttons[static_cast<size_t>(which)]; }
    void updateTooltips();

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void pushButtonClicked(mivo::PushButton* button) override;
    void broadcasterChanged(Broadcaster&) override { updateTooltips(); }

    ScalesUi& window;
    keyboard::Shortcuts& shortcuts;
    std::array<std::unique_ptr<mivo::SvgPushButton>, numButtons> buttons;
    RowLayout row;

    JUCE_DECLARE_NON_COPYABLE(ToolBar)
};
} // namespace scale
