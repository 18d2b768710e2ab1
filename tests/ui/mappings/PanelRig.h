/*
 * Puts a real sidebar and the four manual mappers on top of a GuiWorld, so tests can drive mapping
 * code without an editor window. The rig implements both host interfaces itself: mappings, actions
 * and shortcuts come from the world, UI state and mappers from its own members. Requests to open
 * views do nothing, except that showing the mappings properties is counted for a test to check.
 */
#pragma once

#include "GuiWorld.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "support/PatchRig.h"
#include "ui/mappings/ManualMapper.h"
#include "ui/mappings/MappingsEditor.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesSourceList.h"

namespace guiworld
{

/** The editor window as the mappings panel and the dialog see it, over a GuiWorld. */
class PanelRig : public MappingsEditor, public EditorBase, public testsupport::PatchRig
{
public:
    PanelRig()
    {
        main.setBounds(0, 0, 800, 600);
        mappers.add(std::make_unique<controller::MidiCcManualMapper>());
        mappers.add(std::make_unique<controller::MidiNoteManualMapper>());
        mappers.add(std::make_unique<controller::KeyManualMapper>());
        mappers.add(std::make_unique<controller::PluginParameterManualMapper>());
        display.setSize(260, 400);
    }

    EditorBase& getEditorBase() override { return *this; }
    ControllerMappings& getControllerMappings() override { return *world.mappings; }
    ControllerMapper& getControllerMapper() override { return *world.mapper; }
    controller::ManualMappers& getManualMappers() override { return mappers; }
    ui::UiState& getUiState() override { return uiState; }
    void showMappingsProperties() override { ++mappingsPropertiesShown; }

    ActionHandler& getActionHandler() override { return world.actions; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return world.shortcuts; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}

    // The order of these members matters, as each is built from earlier ones: uiState takes layout
    // and open, and sidebar takes display, titleBar and uiState. The sidebar also receives the rig
    // itself while it is still being constructed, before the constructor body has added the
    // mappers.
    GuiWorld world;
    juce::Component main;
    controller::ManualMappers mappers;
    Dictionary layout;
    ui::OpenModule open{*patch, *inspected};
    ui::UiState uiState{layout, open};
    PropertiesDisplay display;
    TitleComp titleBar;
    PropertiesSourceList sources;
    PropertiesDisplayController sidebar{display, titleBar, *this, uiState};
    int mappingsPropertiesShown = 0;
};

} // namespace guiworld
