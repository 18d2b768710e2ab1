#include "ui/window/SidebarContainer.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "mappings/ControllerMapper.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/properties/PropertiesSource.h"
#include "widgets/properties/PropertiesSourceList.h"

namespace
{

const char* const propertiesGroup = "properties";
const char* const widthKey = "width";
// A stored width beyond any screen is a damaged layout, not a wish.
constexpr int largestStoredWidth = 16384;

} // namespace

SidebarContainer::SidebarContainer(EditorBase& editor, Dictionary& layoutDictionary, ui::UiState& state,
                                   PropertiesSourceList& sourceList, ControllerMapper& controllerMapper,
                                   std::unique_ptr<PropertiesSource> module,
                                   const Sidebar::UtilityMakers& makers)
    : uiState(state), group(layoutDictionary.getGroup(propertiesGroup)), sources(sourceList),
      mapper(controllerMapper),
      wantedWidth(juce::jlimit(minimumWidth, largestStoredWidth, group.getInt(widthKey, minimumWidth))),
      layout(1, 1, wantedWidth, 1, minimumWidth), bar(std::make_unique<SplitterBar>(layout)),
      sidebar(std::make_unique<Sidebar>(editor, layoutDictionary, uiState, makers)),
      moduleSource(std::move(module))
{
    if (moduleSource != nullptr)
        sources.add(moduleSource.get());

    uiState.addListener(this);
    addAndMakeVisible(*bar);
    bar->addListener(this);
    getController().setLocked(uiState.isPropertiesPinned());
    showSidebar();
    restorePropertiesSource();
}

SidebarContainer::~SidebarContainer()
{
    group.setInt(widthKey, wantedWidth);

    if (moduleSource != nullptr)
        sources.remove(moduleSource.get());

    uiState.setPropertiesSourceName(getController().getSourceName());
    // The pages go with the details container, and with them their sources: the sidebar lets go first.
    getController().setSource(nullptr);
    uiState.removeListener(this);
    bar->removeListener(this);

    // The details container and the sidebar's controller watch the module source: they go before it.
    content.reset();
    sidebar.reset();
    bar.reset();
}

void SidebarContainer::setContent(std::unique_ptr<juce::Component> newContent)
{
    if (content != nullptr)
        removeChildComponent(content.get());

    content = std::move(newContent);

    if (content != nullptr)
        addAndMakeVisible(*content, 0);

    resized();
}

void SidebarContainer::restorePropertiesSource()
{
    if (auto* source = sources.findByName(uiState.getPropertiesSourceName()))
        getController().setSource(source);
}

void SidebarContainer::broadcasterChanged(Broadcaster&)
{
    getController().setLocked(uiState.isPropertiesPinned());
    showSidebar();
    resized();
}

void SidebarContainer::showSidebar()
{
    const bool wanted = uiState.isPropertiesVisible() || uiState.getUtilityItem() != ui::noUtility;

    bar->setVisible(wanted);

    if (wanted == isSidebarShown())
        return;

    if (wanted)
        addAndMakeVisible(*sidebar);
    else
        removeChildComponent(sidebar.get());
}

void SidebarContainer::splitterDragStarted(SplitterBar*)
{
    atDragStart = {uiState.getUtilityItem(), mapper.isMappingMode(), uiState.isPropertiesVisible()};
}

void SidebarContainer::splitterDragged(SplitterBar*, int requestedWidth)
{
    // Taken before the state changes below lay the body out again.
    wantedWidth = layout.getPosition();

    if (requestedWidth < collapseWidth)
    {
        uiState.setPropertiesVisible(false);
        uiState.setUtilityItem(ui::noUtility);
        mapper.setMappingMode(false);
    }
    else
    {
        uiState.setPropertiesVisible(atDragStart.propertiesVisible);
        uiState.setUtilityItem(atDragStart.utilityItem);
        mapper.setMappingMode(atDragStart.mappingMode);
    }

    resized();
}

void SidebarContainer::resized()
{
    // The layout lowers its position to a smaller maximum; a body laid out narrow for a moment (or
    // still empty while the window is built) must not cost the width the user chose.
    layout.setBounds(getLocalBounds());
    layout.setMaximum(SplitterLayout::noMaximum);
    layout.setPosition(wantedWidth);
    layout.setMaximum(getWidth() - contentMargin);

    if (!isSidebarShown())
    {
        if (content != nullptr)
            content->setBounds(getLocalBounds());

        return;
    }

    layout.layOut(sidebar.get(), bar.get(), content.get());
}
