/*
 * Builds the toolbar's controls and keeps them in step with the arranger settings. A user's change
 * goes from a control callback to a settings action or to the page operations, and showSettings
 * then copies the stored state back into the controls, also whenever the settings broadcast.
 * Broadcasts from the shortcuts refresh the tooltips instead. The loop button may be null, so code
 * that touches it checks first.
 */
#include "ui/pages/timeline/ArrToolbar.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "ui/pages/timeline/ArrangeFrameOperations.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/layout/RowLayoutComp.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

namespace
{
// The index is the id that the drop-down reports and the settings store, so the order carries
// meaning: id 3 is "1/4" and id 14 is "off". The number of entries must match numQuantizeItems,
// which bounds the loops and checks over this array.
const char* const quantizeTexts[] = {"Bar",   "1/2",  "1/2T",  "1/4",  "1/4t",  "1/8",   "1/8T", "1/16",
                                     "1/16T", "1/32", "1/32T", "1/64", "1/64T", "1/128", "off"};

const char* const loopTip = "Enable or disable the loop";
const char* const followTip =
    "%BOLD%Enable or disable auto-scroll\n\n%NORMAL%If enabled, the view will automatically "
    "scroll to keep currently playing regions on screen.";
const char* const quantizeTip = "Quantizes the cursor to the selected division of beats";
} // namespace

// Ids outside 0 to 14 give an empty text instead of reading past the array.
juce::String ArrToolbar::quantizeText(int id)
{
    return (id >= 0 && id < numQuantizeItems) ? quantizeTexts[id] : "";
}

ArrToolbar::ArrToolbar(ArrangerSettings& s, ActionHandler& a, ArrangeFrame::Operations& o,
                       keyboard::Shortcuts& k, bool standalone)
    : settings(s), actions(a), operations(o), shortcuts(k), group(std::make_unique<RowLayoutComp>())
{
    layout.setMargins(4);

    separator = makeSeparator();
    snapIcon = std::make_unique<mivo::SvgComp>(loadIcon("plugin/snap.svg", getStyleColour(9)));
    quantize = component::makeRoundedDropDown();
    auto& groupLayout = group->getLayout();
    // The separator, icon and drop-down form a row of their own inside group, which the toolbar's
    // layout then places as one item.
    groupLayout.add(separator.get(), RowLayout::ItemSpec(1, 20));
    groupLayout.add(snapIcon.get(), RowLayout::ItemSpec(14, 14).setGapAfter(4));
    groupLayout.add(quantize.get(), RowLayout::ItemSpec(0, 22).setGapBefore(4).setStretch(true));
    group->addAndMakeVisible(*separator);
    group->addAndMakeVisible(*snapIcon);
    group->addAndMakeVisible(*quantize);

    quantize->setLeftMargin(4);
    std::vector<DropDown::Item> items;
    for (int id = 0; id < numQuantizeItems; ++id)
        items.push_back(DropDown::Item::item(id, quantizeTexts[id]));
    quantize->setItems(std::move(items));

    // Without the standalone flag loop stays null, and the toolbar has no loop switch.
    if (standalone)
        loop = component::makeSvgToggleButton("plugin/loop.svg", getStyleColour(9), getStyleColour(11));
    follow = component::makeSvgToggleButton("plugin/follow.svg", getStyleColour(9), getStyleColour(11));

    quantize->addListener(this);
    if (loop != nullptr)
        loop->addListener(this);
    follow->addListener(this);
    settings.addListener(this);
    shortcuts.addListener(this);
    // Loads the present state once, since broadcasts only tell of later changes.
    showSettings();

    addAndMakeVisible(*group);
    layout.add(group.get(), RowLayout::ItemSpec(100, 22).setFromEnd(true));
    if (loop != nullptr)
    {
        addAndMakeVisible(*loop);
        layout.add(loop.get(), RowLayout::ItemSpec(22, 22).setFromEnd(true));
    }
    addAndMakeVisible(*follow);
    layout.add(follow.get(), RowLayout::ItemSpec(22, 22).setFromEnd(true));
    updateTooltips();
}

// The settings and shortcuts outlive the toolbar and would otherwise keep a pointer to a destroyed
// listener.
ArrToolbar::~ArrToolbar()
{
    shortcuts.removeListener(this);
    settings.removeListener(this);
    follow->removeListener(this);
    if (loop != nullptr)
        loop->removeListener(this);
    quantize->removeListener(this);
}

juce::Component& ArrToolbar::getQuantizeGroup() noexcept
{
    return *group;
}

// Reads all the control states afresh, so it can be called after any change without knowing which
// setting it was.
void ArrToolbar::showSettings()
{
    quantize->setSelectedId(settings.getQuantize(), false);
    if (loop != nullptr)
        loop->setToggleState(settings.isLoopEnabled(), false);
    follow->setToggleState(settings.isFollow(), false);
}

// The loop and follow tips include their current keys, which is why a shortcuts broadcast has to
// rebuild them.
void ArrToolbar::updateTooltips()
{
    if (loop != nullptr)
        loop->setTooltip(keyboard::appendKeyDescription(loopTip, shortcuts, "transport--toggle-loop"));
    follow->setTooltip(
        keyboard::appendKeyDescription(followTip, shortcuts, "arrangement--toggle-auto-scroll"));
    quantize->setTooltip(quantizeTip);
}

// The id goes to the settings through changeSetting and the action handler, not by a direct call
// to setQuantize.
void ArrToolbar::dropDownChanged(DropDown*, int selectedId)
{
    changeSetting<int>(
        selectedId, [this] { return settings.getQuantize(); },
        [this](int value) { settings.setQuantize(value); }, actions);
}

// Comparing with a null loop is harmless, as the button that reports a change is never null.
// Follow is switched through the page operations, the loop through a settings action made here.
void ArrToolbar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == loop.get())
        changeSetting<bool>(
            on, [this] { return settings.isLoopEnabled(); },
            [this](bool value) { settings.setLoopEnabled(value); }, actions);
    else if (button == follow.get())
        operations.setFollow(on);

    // The switch shows what the section holds, also when nothing changed.
    showSettings();
}

// The toolbar listens to two broadcasters, so a source other than the settings is the shortcuts.
void ArrToolbar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &settings)
        showSettings();
    else
        updateTooltips();
}

void ArrToolbar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

void ArrToolbar::resized()
{
    layout.layOut(getLocalBounds());
}
