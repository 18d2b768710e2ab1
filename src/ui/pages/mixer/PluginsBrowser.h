#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/buttons/PushButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class BrowserNode;
class FilterGraph;
class FolderNode;
class MixerTreeView;
class PluginFilters;
class TitleContainerComp;
namespace mivo
{
class SvgPushButton;
}

/**
    The plug-in pane at the left of the mixer page: under a title bar the
    filter panel and a tree of the known plug-ins, grouped into folders by
    the filters' grouping and filtered by them. A plug-in is added by
    dragging it onto a plug-in lane (the drag description is its identifier
    string), by a double click or by Return; its star makes it a favourite.

    The tree follows the known-plug-ins list and the filters at once, keeping
    the items that stay with their openness and selection. The tree's
    openness is read from the settings item "treeState" at construction,
    when it is small and shallow enough to be one this pane wrote, and
    written back at destruction. Message thread.
*/
class PluginsBrowser : public juce::Component,
                       public juce::DragAndDropContainer,
                       private juce::ChangeListener,
                       private Broadcaster::Listener,
                       private mivo::PushButton::Listener
{
public:
    class FilterPanel;
    class Contents;

    enum class Icon
    {
        folder,
        plugin,
        star,
        favouriteStar
    };

    // A stored tree state beyond these is none this pane wrote: it is ignored.
    static constexpr int maxTreeStateDepth = 8;
    static constexpr int maxTreeStateElements = 4096;
    /** The tree selects one row at a time; each stored selection costs a search of the whole tree. */
    static constexpr int maxTreeStateSelections = 64;
    static constexpr int maxTreeStateIdLength = 4096;

    /** The settings group is the "browser" group of the mixer page; everything outlives the pane.
        openSettings opens the plug-in options (may be empty). */
    PluginsBrowser(Dictionary& settingsGroup, MixerFrame::Controller& controller, FilterGraph& graph,
                   std::function<void()> openSettings);
    ~PluginsBrowser() override;

    static juce::String favouriteKey(const juce::PluginDescription& description);
    /** Whether a stored openness state is within the bounds above; walks it without recursion. */
    static bool isUsableTreeState(const juce::XmlElement& state);

    /** Makes the tree match the known plug-ins and the filters. */
    void rebuild();

    void resized() override;
    /** A change of the known plug-ins: takes their list anew and rebuilds. */
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    /** A change of the filters: rebuilds. */
    void broadcasterChanged(Broadcaster&) override { rebuild(); }
    /** The settings button opens the plug-in options. */
    void pushButtonClicked(mivo::PushButton*) override;

    PluginFilters& getFilters() noexcept { return *filters; }
    MixerTreeView& getTree() noexcept { return *tree; }
    FilterPanel& getFilterPanel() noexcept { return *filterPanel; }
    FolderNode& getRoot() noexcept { return *root; }
    MixerFrame::Controller& getController() noexcept { return controller; }
    juce::KnownPluginList& getKnownPlugins() noexcept { return knownPlugins; }
    TitleContainerComp& getTitleContainer() noexcept { return *titleContainer; }
    mivo::SvgPushButton& getSettingsButton() noexcept { return *settingsButton; }
    /** Null when the icon's file is missing. */
    juce::Drawable* getIcon(Icon icon) const noexcept;
    const juce::Font& getItemFont() const noexcept { return font; }

private:
    struct Model;
    Model buildModel() const;
    /** The root's folders, then each folder's plug-ins. */
    void syncTree(const Model& model);
    void syncPlugins(FolderNode& folder, const std::vector<int>& typeIndexes);
    /** Takes the known list's types and their identifier strings anew. */
    void refreshTypes();

    Dictionary& settings;
    MixerFrame::Controller& controller;
    juce::AudioPluginFormatManager& formatManager;
    juce::KnownPluginList& knownPlugins;
    std::function<void()> openSettings;
    std::unique_ptr<juce::Drawable> folderIcon, pluginIcon, starIcon, favouriteStarIcon;
    juce::Font font;
    std::unique_ptr<PluginFilters> filters;
    std::unique_ptr<FolderNode> root;
    std::unique_ptr<MixerTreeView> tree;
    std::unique_ptr<FilterPanel> filterPanel;
    std::unique_ptr<TitleContainerComp> titleContainer;
    std::unique_ptr<mivo::SvgPushButton> settingsButton;

    // The known types as last taken from the list, with their identifier strings; a rebuild for a
    // change of the filters reuses them. Items remember their type's index for the generation of
    // these lists they were matched in.
    juce::Array<juce::PluginDescription> types;
    std::vector<juce::String> identifiers;
    std::unordered_map<juce::String, int> indexOfIdentifier;
    int typesGeneration = 0;
    std::vector<BrowserNode*> itemOfType;

    JUCE_DECLARE_NON_COPYABLE(PluginsBrowser)
};
