#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/graph/RoutingFrame.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/layout/RowLayout.h"

#include <memory>

class Breadcrumbs;
class FlatSlider;
class RackSettings;
class RowLayoutComp;
class SeperatorComp;
namespace keyboard
{
class Shortcuts;
}
namespace mivo
{
class SvgComp;
class SvgPushButton;
class SvgRadioButton;
class SvgToggleButton;
} // namespace mivo
namespace patch
{
class Debugger;
}

/** Told which level's crumb the user chose: 0 the patch root, else a macro's id. */
class BreadcrumbListener
{
public:
    virtual ~BreadcrumbListener() = default;
    virtual void crumbChosen(int levelId) = 0;
};

/**
    The 30 px strip across the graph page: palette, transaction and debug
    toggles and the add button on the left, then the breadcrumbs of the macro
    levels; on the right the graph options, lock and snap, the two cable
    editing modes and the zoom slider. It mirrors the graph's view settings,
    the palette, the transaction and the debugger, and every tooltip names the
    key bound to the same command. Message thread.
*/
class RoutingFrame::Toolbar : public juce::Component,
                              public mivo::PushButton::Listener,
                              public mivo::ToggleButton::Listener,
                              public AbstractRotary::Listener,
                              public Broadcaster::Listener,
                              public mivo::RadioButton::Listener,
                              public BreadcrumbListener
{
public:
    class BreadcrumbsController;

    static constexpr int cableModeGroup = 23;

    Toolbar(RoutingFrame& page, library::BuildingBlocksPanelPrefs& prefs);
    ~Toolbar() override;

    mivo::SvgToggleButton& getPaletteToggle() noexcept { return *palette; }
    mivo::SvgToggleButton& getTransactionToggle() noexcept { return *transaction; }
    mivo::SvgToggleButton& getDebugToggle() noexcept { return *debug; }
    mivo::SvgPushButton& getAddButton() noexcept { return *add; }
    Breadcrumbs& getBreadcrumbs() noexcept { return *crumbs; }
    BreadcrumbsController& getBreadcrumbsController() noexcept { return *crumbsController; }
    FlatSlider& getZoomSlider() noexcept { return *zoom; }
    mivo::SvgPushButton& getOptionsButton() noexcept { return *options; }
    mivo::SvgToggleButton& getLockToggle() noexcept { return *lock; }
    mivo::SvgToggleButton& getGridToggle() noexcept { return *grid; }
    mivo::SvgRadioButton& getCableEditRadio() noexcept { return *cableEdit; }
    mivo::SvgRadioButton& getNodeEditRadio() noexcept { return *nodeEdit; }

    /** Every tooltip again, with the keys bound now. */
    void setTooltips();
    /** What choosing a crumb does: shows that level as one undo step, nothing when it is shown already. */
    void crumbChosen(int levelId) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void pushButtonClicked(mivo::PushButton* button) override;
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void rotaryValueChanged(AbstractRotary* slider, double value) override;
    void broadcasterChanged(Broadcaster& source) override;
    void radioButtonSelected(mivo::RadioButton* button, int groupId, int buttonId) override;

private:
    void followSettings();

    RoutingFrame& page;
    library::BuildingBlocksPanelPrefs& prefs;
    RackSettings& settings;
    types::BroadcastFlag& transactionFlag;
    patch::Debugger& debugger;
    keyboard::Shortcuts& shortcuts;
    RowLayout row;
    std::unique_ptr<mivo::SvgToggleButton> palette, transaction, debug;
    std::unique_ptr<SeperatorComp> addSeparator;
    std::unique_ptr<mivo::SvgPushButton> add;
    std::unique_ptr<Breadcrumbs> crumbs;
    std::unique_ptr<BreadcrumbsController> crumbsController;
    std::unique_ptr<RowLayoutComp> zoomGroup;
    std::unique_ptr<SeperatorComp> zoomLeft;
    std::unique_ptr<mivo::SvgComp> searchIcon;
    std::unique_ptr<FlatSlider> zoom;
    std::unique_ptr<SeperatorComp> zoomRight;
    std::unique_ptr<mivo::SvgPushButton> options;
    std::unique_ptr<mivo::SvgToggleButton> lock, grid;
    std::unique_ptr<SeperatorComp> modeSeparator;
    std::unique_ptr<mivo::SvgRadioButton> cableEdit, nodeEdit;
};
