#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/SearchComponent.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"
#include "widgets/properties/PropertiesDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Dictionary;
class EditorBase;
class PropertiesDisplayController;
class ShadowBar;
class TitleContainerComp;

namespace mivo
{
class SvgToggleButton;
}

namespace ui
{
class UiState;
}

/**
    The right-hand column of the editor window: the utility window chosen in
    the top bar (MIDI pool, audio pool, scales or mappings) above the
    properties panel, which shows the sheet of whatever the user inspects
    under a title bar with a filter and a pin button. With both shown a
    divider between them sets the utility window's height.

    What is shown follows the ui::UiState alone (utility item, properties
    visible, show search, pinned): the sidebar's own buttons only call its
    setters. The utility windows belong to other parts of the editor and come
    from makers, each called once at construction; a maker that is empty or
    returns null leaves its item empty.

    The editor, layout and UI state must outlive the sidebar. Message thread.
*/
class Sidebar : public juce::Component,
                private Broadcaster::Listener,
                private mivo::ToggleButton::Listener,
                private SplitterBar::Listener
{
public:
    static constexpr int minimumUtilityHeight = 80;
    static constexpr int defaultUtilityHeight = 300;
    static constexpr int titleHeight = 30;

    /** Makes the window of one utility item over the sidebar's display controller. */
    using UtilityMaker = std::function<std::unique_ptr<juce::Component>(PropertiesDisplayController&)>;

    /** Indexed by utility item less one: MIDI pool, audio pool, scales, mappings. */
    using UtilityMakers = std::array<UtilityMaker, 4>;

    /** The strip above the display that holds the search field. */
    class FilterPanel : public juce::Component, private juce::AsyncUpdater, private SearchComponent::Listener
    {
    public:
        explicit FilterPanel(PropertiesDisplay& display);
        ~FilterPanel() override;

        SearchComponent& getSearch() noexcept { return search; }
        /** Hands the pending text to the display now instead of on the message loop. */
        void flush() { handleUpdateNowIfNeeded(); }

        void paint(juce::Graphics&) override;
        void resized() override;

    private:
        void searchTextChanged(SearchComponent*, const juce::String&) override { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override;

        PropertiesDisplay& display;
        SearchComponent search;
    };

    /** The body of the properties panel: the filter strip (while searching), its shadow and the display. */
    class FilterContainer : public juce::Component, private Broadcaster::Listener
    {
    public:
        static constexpr int filterHeight = 32;

        FilterContainer(ui::UiState& uiState, std::unique_ptr<PropertiesDisplay::Style> style);
        ~FilterContainer() override;

        PropertiesDisplay& getDisplay() noexcept { return *display; }
        FilterPanel& getFilterPanel() noexcept { return *filterPanel; }
        ShadowBar& getShadow() noexcept { return *shadow; }

        void resized() override;

    private:
        void broadcasterChanged(Broadcaster&) override;
        void showFilter();

        ui::UiState& uiState;
        std::unique_ptr<PropertiesDisplay::Style> style;
        std::unique_ptr<PropertiesDisplay> display;
        std::unique_ptr<FilterPanel> filterPanel;
        std::unique_ptr<ShadowBar> shadow;
    };

    Sidebar(EditorBase& editor, Dictionary& layout, ui::UiState& uiState, const UtilityMakers& makers = {});
    /** Stores the utility window's wanted height in "sidebar" / "height". */
    ~Sidebar() override;

    PropertiesDisplayController& getController() noexcept { return *controller; }
    PropertiesDisplay& getDisplay() noexcept { return filterContainer->getDisplay(); }
    FilterPanel& getFilterPanel() noexcept { return filterContainer->getFilterPanel(); }
    FilterContainer& getFilterContainer() noexcept { return *filterContainer; }
    TitleContainerComp& getPropertiesPanel() noexcept { return *titleContainer; }
    mivo::SvgToggleButton& getFilterButton() noexcept { return *filterButton; }
    mivo::SvgToggleButton& getPinButton() noexcept { return *pinButton; }
    SplitterBar& getSplitterBar() noexcept { return *bar; }
    SplitterLayout& getSplitterLayout() noexcept { return layout; }
    /** The window of a utility item 1 to 4; null for another item or when its maker made none. */
    juce::Component* getUtilityWindow(int item) const noexcept;
    /** Top to bottom: zero, one or two components. */
    const std::vector<juce::Component*>& getShownComponents() const noexcept { return shown; }

    void resized() override;

private:
    void broadcasterChanged(Broadcaster& source) override;
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedPosition) override;
    void splitterDragEnded(SplitterBar*) override {}

    void updateShown();
    void updateButtons();
    void updateTooltips();

    EditorBase& editor;
    ui::UiState& uiState;
    Dictionary& group;
    SplitterLayout layout;
    std::unique_ptr<mivo::SvgToggleButton> filterButton, pinButton;
    FilterContainer* filterContainer = nullptr;
    std::unique_ptr<TitleContainerComp> titleContainer;
    std::unique_ptr<PropertiesDisplayController> controller;
    std::array<std::unique_ptr<juce::Component>, 4> utilities;
    std::unique_ptr<SplitterBar> bar;
    std::vector<juce::Component*> shown;

    JUCE_DECLARE_NON_COPYABLE(Sidebar)
};
