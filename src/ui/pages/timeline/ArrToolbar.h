#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/timeline/ArrangeFrame.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/DropDown.h"
#include "widgets/layout/RowLayout.h"

#include <memory>

class ActionHandler;
class ArrangerSettings;
class RoundedDropDown;
class RowLayoutComp;

namespace keyboard
{
class Shortcuts;
}

namespace mivo
{
class SvgToggleButton;
}

/**
    The strip across the top of the timeline page: the quantize division of
    the caret, the loop switch (standalone program only) and the follow
    switch, packed at the right end. All three live in the arranger settings
    and change only through undoable settings actions; the controls show what
    the section says after every broadcast (undo, redo, loading, keys).
    The settings, the handler, the operations and the key table outlive it.
    Message thread.
*/
class ArrToolbar : public juce::Component,
                   public DropDown::Listener,
                   public mivo::ToggleButton::Listener,
                   public Broadcaster::Listener
{
public:
    static constexpr int numQuantizeItems = 15;

    ArrToolbar(ArrangerSettings& settings, ActionHandler& actions, ArrangeFrame::Operations& operations,
               keyboard::Shortcuts& shortcuts, bool standalone);
    ~ArrToolbar() override;

    /** The text of a quantize id 0..14 ("Bar", "1/2" ... "1/4t" ... "off"). */
    static juce::String quantizeText(int id);

    RoundedDropDown& getQuantize() noexcept { return *quantize; }
    /** Null in the plug-in. */
    mivo::SvgToggleButton* getLoopButton() noexcept { return loop.get(); }
    mivo::SvgToggleButton& getFollowButton() noexcept { return *follow; }
    juce::Component& getQuantizeGroup() noexcept;

    void dropDownChanged(DropDown* dropDown, int selectedId) override;
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void broadcasterChanged(Broadcaster& source) override;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void showSettings();
    void updateTooltips();

    ArrangerSettings& settings;
    ActionHandler& actions;
    ArrangeFrame::Operations& operations;
    keyboard::Shortcuts& shortcuts;
    RowLayout layout;
    std::unique_ptr<RowLayoutComp> group;
    std::unique_ptr<juce::Component> separator, snapIcon;
    std::unique_ptr<RoundedDropDown> quantize;
    std::unique_ptr<mivo::SvgToggleButton> loop, follow;

    JUCE_DECLARE_NON_COPYABLE(ArrToolbar)
};
