#pragma once

#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "widgets/properties/EditorBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testsupport
{

/** The editor window as sheets and dialogs see it: every edit is performed (or, at the end of a live
    gesture, only recorded) and kept as one undo step;
    views for the whole window are ignored unless a test overrides it. */
class RecordingEditor : public EditorBase, public ActionHandler
{
public:
    ActionHandler& getActionHandler() override { return *this; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    void cancelAllModalComponents() override { ++modalCancels; }
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}

    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        if (!action->perform())
            return false;

        steps.push_back(std::move(action));
        return true;
    }

    void addToHistory(std::shared_ptr<AbstractAction> action, bool) override { steps.push_back(std::move(action)); }

    void undoLast()
    {
        ASSERT_FALSE(steps.empty());
        ASSERT_TRUE(steps.back()->undo());
        steps.pop_back();
    }

    keyboard::Shortcuts shortcuts;
    juce::Component main;
    std::vector<std::shared_ptr<AbstractAction>> steps;
    int modalCancels = 0;
};

} // namespace testsupport
