#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/mappings/GroupedContents.h"
#include "widgets/lookandfeel/ListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MappingsEditor;
class MappingsPropertiesSource;
class MappingToolbar;

/**
    The mappings panel's list and tool bar. The list shows each group's header
    (provider name, disclosure triangle) and, when expanded, its mappings (check
    box, source » sink); rows are 23 px. Clicking the check box, Return, the
    context menu and the tool bar enable, disable and delete the selected
    mappings, each as one undoable step. Selecting one mapping makes its sink
    the mapper's current target and its filter the sidebar's sheet; the mapper's
    target, when picked elsewhere, selects that target's mappings. The selected
    rows are kept in the layout state. Message thread.
*/
class MappingsContent : public juce::Component,
                        public juce::ListBoxModel,
                        private Broadcaster::Listener,
                        private GroupedContents::Listener
{
public:
    static constexpr int rowHeight = 23;
    static constexpr int toolbarHeight = 28;

    enum Enablement
    {
        enable = 0,
        disable = 1,
        toggle = 2
    };

    /** The editor and the source must outlive the content. */
    MappingsContent(MappingsEditor& editor, MappingsPropertiesSource& source);
    ~MappingsContent() override;

    GroupedContents& getModel() noexcept { return model; }
    ryn::ListBox& getList() noexcept { return *list; }
    MappingToolbar& getToolbar() noexcept { return *toolbar; }
    MappingsEditor& getEditor() noexcept { return editor; }

    /** Enables, disables or toggles the selected mappings as one step; headers are skipped. */
    void setSelectedEnablement(Enablement mode);
    /** Removes the selected mappings, and every mapping of a selected header's group, as one step. */
    void deleteSelected();
    /** Acts on a context-menu choice: 1 enable, 2 disable, 3 delete; anything else does nothing. */
    void menuChoice(int itemId);
    /** The context menu of a mapping row or of a header row. */
    juce::PopupMenu makeMenu(bool forHeader) const;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override;
    void contentsChanged() override;
    void mappingEnablementChanged(controller::Mapping* mapping) override;

    void setEnablement(const std::vector<controller::Mapping*>& chosen, Enablement mode);
    std::vector<controller::Mapping*> selectedMappings() const;
    void flipGroup(GroupedContents::Group& group);

    GroupedContents model;
    MappingsEditor& editor;
    std::unique_ptr<ryn::ListBox> list;
    std::unique_ptr<MappingToolbar> toolbar;
    juce::Font regularFont;
    juce::Font headerFont;
    MappingsPropertiesSource& source;
    std::unique_ptr<juce::Drawable> enabledImage, disabledImage, showImage, hideImage;
    bool followTarget = true;

    JUCE_DECLARE_NON_COPYABLE(MappingsContent)
};
