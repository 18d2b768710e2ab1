/*
 * Builds a fixed-size panel whose two controls mirror the graph settings. Data runs in a loop: a
 * control's callback hands the new value to changeSetting, the settings broadcast, and
 * followSettings writes the stored values back into both controls. The panel keeps no copy of
 * either value, so the settings stay the one source of what is shown.
 */
#include "ui/pages/graph/OptionsDialog.h"

#include "foundation/notification/Broadcaster.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/RackSettings.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

namespace rack
{
namespace
{

using ShowOrderMode = RackSettings::ShowOrderMode;

class OptionsDialog : public juce::Component,
                      private Checkbox::Listener,
                      private DropDown::Listener,
                      private Broadcaster::Listener
{
public:
    OptionsDialog(RackSettings& rackSettings, ActionHandler& actionHandler)
        : settings(rackSettings), actions(actionHandler), title(makeLabel("Visual  Options", 1)),
          caption(makeLabel("Show Order:")), order(component::makeRoundedDropDown()),
          fade(makeCheckbox("Transparent Connections"))
    {
        setOpaque(true);
        order->setItems({DropDown::Item::item(0, "None"), DropDown::Item::item(1, "Setup Events"),
                         DropDown::Item::item(2, "Event Source"),
                         DropDown::Item::item(3, "Event Destination")});
        // The controls are filled before any listener is attached, so this first fill cannot come
        // back as a user's change.
        followSettings();
        order->addListener(this);
        fade->addListener(this);
        settings.addListener(this);
        for (auto* c :
             std::initializer_list<juce::Component*>{title.get(), caption.get(), order.get(), fade.get()})
            addAndMakeVisible(c);
        setSize(200, 122);
    }

    ~OptionsDialog() override
    {
        // The settings outlive the panel and would otherwise go on calling a destroyed listener.
        settings.removeListener(this);
        fade->removeListener(this);
        order->removeListener(this);
    }

    void paint(juce::Graphics& g) override { g.fillAll(Theme::getInstance()->getColour(2)); }

    void resized() override
    {
        // Leaves 8 pixels on each side, so 184 of the 200. The last row ends at 90 + 22 = 112, 10
        // above the bottom edge.
        const int w = getWidth() - 16;
        title->setBounds(8, 8, w, 20);
        caption->setBounds(8, 36, w, 20);
        order->setBounds(8, 56, w, 22);
        fade->setBounds(8, 90, w, 22);
    }

private:
    void followSettings()
    {
        fade->setChecked(settings.isFade(), false);
        order->setSelectedId((int)settings.getShowOrderMode(), false);
    }

    void dropDownChanged(DropDown* dropDown, int selectedId) override
    {
        // Item ids double as ShowOrderMode values: "Event Source" arrives as 2 and is cast
        // directly. An id outside 0 to 3 must not reach that cast.
        if (dropDown != order.get() || selectedId < 0 || selectedId > 3)
            return;
        // The lambdas capture the settings through this reference rather than the panel, so they
        // do not depend on the panel still being open.
        auto& s = settings;
        changeSetting<ShowOrderMode>((ShowOrderMode)selectedId, [&s] { return s.getShowOrderMode(); },
                                     [&s](ShowOrderMode mode) { s.setShowOrderMode(mode); }, actions);
    }

    void checkboxChanged(Checkbox& box, bool ticked) override
    {
        if (&box != fade.get())
            return;
        auto& s = settings;
        changeSetting<bool>(
            ticked, [&s] { return s.isFade(); }, [&s](bool on) { s.setFade(on); }, actions);
    }

    void broadcasterChanged(Broadcaster& source) override
    {
        if (&source == &settings)
            followSettings();
    }

    RackSettings& settings;
    ActionHandler& actions;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<RoundedDropDown> order;
    std::unique_ptr<Checkbox> fade;
};

} // namespace

std::unique_ptr<juce::Component> makeOptionsDialog(RackSettings& settings, ActionHandler& actions)
{
    return std::make_unique<OptionsDialog>(settings, actions);
}

} // namespace rack
