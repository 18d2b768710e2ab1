#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/window/Sidebar.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ControllerMapper;
class Dictionary;
class EditorBase;
class PropertiesSource;
class PropertiesSourceList;

namespace ui
{
class UiState;
}

/**
    The editor window's body below the top bar: the properties Sidebar at the
    right edge and the content (the details container with the pages) to its
    left, with a divider between them. The sidebar is taken away whenever it
    has nothing to show, and the content then fills the body.

    Dragging the divider far to the right (the sidebar wanted narrower than
    collapseWidth) closes the sidebar and leaves mapping mode; dragging back
    within the same drag restores what was shown and the mapping mode as they
    were when the drag began. The sidebar is never laid out narrower than
    minimumWidth.

    The container registers the module source (the patch's inspected module)
    in the editor's list of properties sources for its life, and brings back
    the source whose name the UI state remembers. When it goes it stores the
    sidebar's wanted width in "properties" / "width" and the name of the
    shown source in the UI state.

    The editor, layout, UI state, source list and mapper must outlive the
    container. Message thread.
*/
class SidebarContainer : public juce::Component, private Broadcaster::Listener, private SplitterBar::Listener
{
public:
    static constexpr int minimumWidth = 354;
    static constexpr int collapseWidth = 80;
    /** The content keeps at least this much of the body's width. */
    static constexpr int contentMargin = 40;

    /** moduleSource (may be null) is registered in sources until the container goes. */
    SidebarContainer(EditorBase& editor, Dictionary& layout, ui::UiState& uiState,
                     PropertiesSourceList& sources, ControllerMapper& mapper,
                     std::unique_ptr<PropertiesSource> moduleSource,
                     const Sidebar::UtilityMakers& makers = {});
    ~SidebarContainer() override;

    /** The details container, which is made over getController(); takes its place left of the sidebar. */
    void setContent(std::unique_ptr<juce::Component> content);
    juce::Component* getContent() const noexcept { return content.get(); }

    /** Points the sidebar at the source the UI state names, when the list holds one of that name. */
    void restorePropertiesSource();

    Sidebar& getSidebar() noexcept { return *sidebar; }
    PropertiesDisplayController& getController() noexcept { return sidebar->getController(); }
    PropertiesSource* getModuleSource() const noexcept { return moduleSource.get(); }
    SplitterBar& getSplitterBar() noexcept { return *bar; }
    SplitterLayout& getSplitterLayout() noexcept { return layout; }
    /** The width the user chose, kept while the body is too narrow to show it. */
    int getWantedWidth() const noexcept { return wantedWidth; }
    bool isSidebarShown() const noexcept { return sidebar->getParentComponent() == this; }

    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override;
    void splitterDragStarted(SplitterBar*) override;
    void splitterDragged(SplitterBar*, int requestedWidth) override;
    void splitterDragEnded(SplitterBar*) override {}

    void showSidebar();

    ui::UiState& uiState;
    Dictionary& group;
    PropertiesSourceList& sources;
    ControllerMapper& mapper;
    int wantedWidth;
    SplitterLayout layout;
    std::unique_ptr<SplitterBar> bar;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<PropertiesSource> moduleSource;

    struct Shown
    {
        int utilityItem = 0;
        bool mappingMode = false;
        bool propertiesVisible = true;
    };
    Shown atDragStart;

    JUCE_DECLARE_NON_COPYABLE(SidebarContainer)
};
