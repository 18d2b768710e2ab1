#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "ui/window/MainPageButton.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/layout/RowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace keyboard
{
class Shortcuts;
}

namespace mivo
{
class SvgPushButton;
class SvgRadioButton;
} // namespace mivo

namespace ui
{
class OpenModule;
class UiState;

/**
    The bar over one pane: a button per page, the three split buttons and a
    close button. Its buttons only call the UiState's setters; the bar follows
    the state's broadcasts, the open module (the context button takes the
    module's name, and a step sequencer's colour as its swatch) and the key
    bindings (tooltips). Message thread.
*/
class PanelBar : public juce::Component,
                 public mivo::RadioButton::Listener,
                 public mivo::PushButton::Listener,
                 public Broadcaster::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** After a page button was clicked, also when its page was shown already. */
        virtual void pageChosen(int pageId) = 0;
    };

    /** The command message the context button's attribute watch posts to the bar. */
    static constexpr int contextChangedMessage = 5634;
    static constexpr int height = 28;

    PanelBar(int slot, UiState& state, OpenModule& openModule, keyboard::Shortcuts& shortcuts);
    ~PanelBar() override;

    /** Appends, safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry, safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    int getSlot() const noexcept { return slot; }
    MainPageButton& getPageButton(int pageId) const;
    /** The split buttons by the mode each selects: 0 none, 1 vertical, 2 horizontal. */
    mivo::SvgRadioButton& getSplitButton(int mode) const;
    mivo::SvgPushButton& getCloseButton() const { return *closeButton; }

    void updateContextButton();
    void updateTooltips();

    void radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId) override;
    void pushButtonClicked(mivo::PushButton*) override;
    void broadcasterChanged(Broadcaster& source) override;
    void handleCommandMessage(int commandId) override;
    void resized() override;
    void paint(juce::Graphics&) override;

private:
    /** Watches the open module's name (and a sequencer's colour) synchronously and posts to the bar, so
        that the bar updates outside the attribute's notification. */
    class AttrListener : public AttributeRelay::Listener
    {
    public:
        explicit AttrListener(PanelBar& bar) : bar(bar), relay(*this) {}
        void watch(PersistableAttribute& attribute) { relay.add(attribute); }
        void attributeChanged(PersistableAttribute&) override;

    private:
        PanelBar& bar;
        AttributeRelay relay;
    };

    void syncToState();
    void layOut();

    ListenerList<Listener> listeners;
    const int slot;
    UiState& state;
    OpenModule& openModule;
    keyboard::Shortcuts& shortcuts;
    RowLayout rowLayout;
    std::unique_ptr<mivo::SvgRadioButton> noSplitButton, horizontalButton, verticalButton;
    std::unique_ptr<MainPageButton> pageButtons[6];
    std::unique_ptr<mivo::SvgPushButton> closeButton;
    std::unique_ptr<AttrListener> attrListener;

    JUCE_DECLARE_NON_COPYABLE(PanelBar)
};

} // namespace ui
