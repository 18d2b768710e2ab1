/*
 * Gives curve sheet tests an editor that is its own action handler, so edits made in a sheet land
 * in the history the test can count and undo. Calls that would open or close other views do
 * nothing.
 */
#pragma once

#include "foundation/settings/Shortcuts.h"
#include "ui/sheets/curves/CurveProperties.h"

#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace curvesheetrig
{
/** The editor as a curve's sheet sees it, over a real undo history and real local mappings. */
class Editor : public CurveSheetEditor, public testsupport::HistoryHandler
{
public:
    // The curves are only referenced, so they must outlive the editor.
    explicit Editor(arrange::AutomationCurves& curves) : curves(curves) {}

    ActionHandler& getActionHandler() override { return *this; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}
    arrange::AutomationCurves& getAutomationCurves() override { return curves; }
    controller::LocalMappings& getLocalMappings() override { return *mappings.local; }

    arrange::AutomationCurves& curves;
    juce::Component main;
    keyboard::Shortcuts shortcuts;
    // Built from the history handler and the shortcuts, so it has to stay declared after the
    // shortcuts.
    testsupport::LocalMappingsRig mappings{*this, shortcuts};
};
} // namespace curvesheetrig
