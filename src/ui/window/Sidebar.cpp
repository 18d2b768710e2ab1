/*
 * Builds a column that stacks up to two components, a utility window over a titled property sheet,
 * and keeps it in step with the shared UI state. Clicks on the title bar's toggles are written to
 * that state; its change message comes back through broadcasterChanged, which refreshes the
 * buttons and rebuilds the list of shown components, and resized then lays out just that list.
 * Teardown runs in the reverse order of construction, because later objects are made over earlier
 * ones.
 */
#include "ui/window/Sidebar.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/PaneLayout.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/ShadowBar.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/PropertiesDisplayStyle.h"

namespace
{

const char* const sidebarGroup = "sidebar";
const char* const heightKey = "height";
const char* const pinCommand = "properties--toggle-pin";

const juce::Colour iconOffColour(0xff808880);
constexpr float iconInset = 4.0f;
constexpr int titleButtonSize = 22;
constexpr int titleButtonGap = 4;
constexpr int sheetLabelWidth = 130;
constexpr int sheetRowHeight = 23;
// A stored size beyond any screen is a damaged layout, not a wish.
constexpr int largestStoredSize = 16384;

std::unique_ptr<mivo::SvgToggleButton> makeTitleToggle(const juce::String& icon)
{
    auto button = component::makeSvgToggleButton(icon, juce::Colours::white, iconOffColour);
    button->setInset(iconInset);
    return button;
}

juce::Colour panelColour()
{
    return Theme::getInstance()->getColour(3);
}

} // namespace

//==============================================================================
Sidebar::FilterPanel::FilterPanel(PropertiesDisplay& shownIn) : display(shownIn)
{
    addAndMakeVisible(search);
    search.addListener(this);
}

Sidebar::FilterPanel::~FilterPanel()
{
    // With the listener gone, typing can trigger no further update, so the cancel that follows
    // catches the last one before the panel is destroyed.
    search.removeListener(this);
    cancelPendingUpdate();
}

// Reads the field when the update runs, not when a key is pressed: three letters typed before the
// message loop gets here cost one filter pass over the final text.
void Sidebar::FilterPanel::handleAsyncUpdate()
{
    display.setFilterText(search.getText().trim());
}

void Sidebar::FilterPanel::paint(juce::Graphics& g)
{
    g.fillAll(panelColour());
}

void Sidebar::FilterPanel::resized()
{
    search.setBounds(8, 4, getWidth() - 16, 24);
}

//==============================================================================
Sidebar::FilterContainer::FilterContainer(ui::UiState& state,
                                          std::unique_ptr<PropertiesDisplay::Style> displayStyle)
    : uiState(state), style(std::move(displayStyle)),
      display(std::make_unique<PropertiesDisplay>(style.get())),
      filterPanel(std::make_unique<FilterPanel>(*display)), shadow(std::make_unique<ShadowBar>())
{
    addAndMakeVisible(*display);
    showFilter();
    uiState.addListener(this);
}

Sidebar::FilterContainer::~FilterContainer()
{
    uiState.removeListener(this);
    // The panel and the shadow point into the display: they go first.
    filterPanel.reset();
    shadow.reset();
    // The display was built over a raw pointer to style, a member declared earlier and therefore
    // destroyed after this body has run.
    display.reset();
}

void Sidebar::FilterContainer::broadcasterChanged(Broadcaster&)
{
    showFilter();
    // Adding or removing children leaves this component's own size unchanged, so JUCE would not
    // call resized by itself.
    resized();
}

// Detaches the strip and its shadow instead of destroying them, so the search text is still there
// when the strip returns.
void Sidebar::FilterContainer::showFilter()
{
    if (uiState.isShowSearch())
    {
        addAndMakeVisible(*filterPanel);
        addAndMakeVisible(*shadow);
    }
    else
    {
        removeChildComponent(filterPanel.get());
        removeChildComponent(shadow.get());
    }
}

void Sidebar::FilterContainer::resized()
{
    if (!uiState.isShowSearch())
    {
        display->setBounds(getLocalBounds());
        return;
    }

    // At a height of 500 the strip takes 32 and the display 468; at 20 the strip is cut to 20 and
    // the display gets 0 instead of a negative height.
    filterPanel->setBounds(0, 0, getWidth(), juce::jmin(getHeight(), filterHeight));
    display->setBounds(0, filterHeight, getWidth(), juce::jmax(0, getHeight() - filterHeight));
    // The shadow overlies the display's top six pixels, so it has to be in front; false keeps it
    // from taking the keyboard focus.
    shadow->setBounds(0, filterHeight, getWidth(), 6);
    shadow->toFront(false);
}

//==============================================================================
Sidebar::Sidebar(EditorBase& editorWindow, Dictionary& layoutDictionary, ui::UiState& state,
                 const UtilityMakers& makers)
    : editor(editorWindow), uiState(state), group(layoutDictionary.getGroup(sidebarGroup)),
      layout(0, 1,
             juce::jmin(largestStoredSize,
                        ui::readPaneSize(group, heightKey, defaultUtilityHeight, minimumUtilityHeight)),
             0, minimumUtilityHeight)
{
    filterButton = makeTitleToggle("plugin/filter.svg");
    pinButton = makeTitleToggle("plugin/pin.svg");

    auto container = std::make_unique<FilterContainer>(uiState, makePropertiesDisplayStyle());
    // Kept because release() hands the container on below. getDisplay() and getFilterPanel() go
    // through this pointer, so they work only while titleContainer lives.
    filterContainer = container.get();
    titleContainer = std::make_unique<TitleContainerComp>(container.release());
    titleContainer->setTitleHeight(titleHeight);

    controller = std::make_unique<PropertiesDisplayController>(getDisplay(), *titleContainer->getTitle(),
                                                               editor, uiState);

    // The makers receive the finished controller, so this cannot move above its creation. Slot i
    // belongs to utility item i + 1.
    for (size_t i = 0; i < utilities.size(); ++i)
        if (makers[i])
            utilities[i] = makers[i](*controller);

    bar = std::make_unique<SplitterBar>(layout);
    getDisplay().setLabelWidth(sheetLabelWidth);
    getDisplay().setRowHeight(sheetRowHeight);

    auto& title = *titleContainer->getTitle();
    title.setSubtitle("Properties");
    const auto buttonSpec =
        RowLayout::ItemSpec(titleButtonSize, titleButtonSize).setFromEnd(true).setGaps(titleButtonGap);
    title.addComponent(filterButton.get(), buttonSpec, 1);
    title.addComponent(pinButton.get(), buttonSpec, 2);

    updateButtons();
    updateTooltips();
    updateShown();

    // Listening starts once the members exist, since the callbacks use the buttons, the display
    // and the bar without null checks.
    uiState.addListener(this);
    editor.getShortcuts().addListener(this);
    filterButton->addListener(this);
    pinButton->addListener(this);
    bar->addListener(this);
}

Sidebar::~Sidebar()
{
    bar->removeListener(this);
    pinButton->removeListener(this);
    filterButton->removeListener(this);
    editor.getShortcuts().removeListener(this);
    uiState.removeListener(this);

    group.setInt(heightKey, layout.getPosition());

    // The utility windows were made over the controller, and the controller over the display and
    // title inside titleContainer, so each goes before what it uses.
    bar.reset();
    for (auto& utility : utilities)
        utility.reset();
    controller.reset();
    titleContainer.reset();
    pinButton.reset();
    filterButton.reset();
}

juce::Component* Sidebar::getUtilityWindow(int item) const noexcept
{
    // The range check also guards the array index: item 1 reads slot 0 and item 4 reads slot 3.
    if (item < ui::midiPoolUtility || item > ui::mappingsUtility)
        return nullptr;

    return utilities[static_cast<size_t>(item - 1)].get();
}

void Sidebar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &editor.getShortcuts())
    {
        updateTooltips();
        return;
    }

    updateButtons();
    updateShown();
}

void Sidebar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == pinButton.get())
    {
        uiState.setPropertiesPinned(on);
        return;
    }

    if (button != filterButton.get())
        return;

    uiState.setShowSearch(on);
    getDisplay().setFilterEnabled(on);

    if (on)
    {
        // The text typed before the filter was closed counts again.
        getFilterPanel().flush();
        getFilterPanel().getSearch().getEditor().grabKeyboardFocus();
    }
}

void Sidebar::splitterDragged(SplitterBar*, int)
{
    // Leaves the lower panel at least minimumUtilityHeight: in a column 600 high the divider stops
    // at 520. The requested position is not needed here, as resized works from the one held in the
    // layout.
    layout.setMaximum(getHeight() - minimumUtilityHeight);
    resized();
}

void Sidebar::updateButtons()
{
    pinButton->setToggleState(uiState.isPropertiesPinned(), false);
    filterButton->setToggleState(uiState.isShowSearch(), false);
    getDisplay().setFilterEnabled(uiState.isShowSearch());
}

void Sidebar::updateTooltips()
{
    pinButton->setTooltip(keyboard::appendKeyDescription("Pin or unpin the currently selected properties",
                                                         editor.getShortcuts(), pinCommand));
    filterButton->setTooltip("Show or hide the property filter");
}

// Order in the list is order on screen, utility window first. With item 2 chosen, its window made
// and the properties visible, the list holds two and the divider joins them; without that window
// the sheet alone fills the column. The old list is detached before it is cleared, or a window no
// longer chosen would stay on show.
void Sidebar::updateShown()
{
    for (auto* component : shown)
        removeChildComponent(component);

    shown.clear();

    if (auto* utility = getUtilityWindow(uiState.getUtilityItem()))
        shown.push_back(utility);

    if (uiState.isPropertiesVisible())
        shown.push_back(titleContainer.get());

    for (auto* component : shown)
        addAndMakeVisible(component);

    if (shown.size() == 2)
        addAndMakeVisible(*bar);
    else
        removeChildComponent(bar.get());

    resized();
}

void Sidebar::resized()
{
    if (shown.size() == 1)
    {
        shown.front()->setBounds(getLocalBounds());
    }
    else if (shown.size() == 2)
    {
        layout.setBounds(getLocalBounds());
        layout.layOut(shown[0], bar.get(), shown[1]);
    }
}
