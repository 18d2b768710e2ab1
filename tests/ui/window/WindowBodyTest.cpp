/*
 * Opens a real editor through the rig and checks how its window body is laid out and how a module
 * is located in it. One test resizes the editor at two scales and measures the status bar in the
 * main component's coordinates. The other calls the same locating function first without and then
 * with a graph locator registered, and reads from a recorder what reached it.
 */
#include "EditorRig.h"

#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "ui/window/StatusBar.h"
#include "ui/window/UIEditor.h"

#include <gtest/gtest.h>

using editorrig::EditorRig;

namespace
{
class RecordingLocator : public ui::GraphLocator
{
public:
    void scrollToModule(Operator& module) override { scrolledTo.push_back(&module); }

    std::vector<Operator*> scrolledTo;
};
} // namespace

TEST(WindowBody, TheStatusBarRunsAlongTheBottomOfTheMainComponentAtEveryScale)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    for (double scale : {1.0, 1.5})
    {
        editor.setUiScaleAndResize(scale);
        auto& main = editor.getMainComponent();
        auto& bar = editor.getStatusBar();
        EXPECT_TRUE(main.isParentOf(&bar));
        // Measured in the main component's own space, which the scale does not touch, so the
        // expected height is the same at 1.0 and 1.5.
        EXPECT_EQ(main.getLocalArea(&bar, bar.getLocalBounds()),
                  juce::Rectangle<int>(0, main.getHeight() - UIEditor::statusBarHeight, main.getWidth(),
                                       UIEditor::statusBarHeight))
            << scale;
        // The editor's width is in scaled pixels: 1200 at scale 1.5 would mean 800 here. The cast
        // drops a fraction.
        EXPECT_EQ(main.getWidth(), (int)(editor.getWidth() / scale));
    }
}

TEST(WindowBody, LocatingAModuleScrollsTheGraphPageOnlyWhenThereIsOne)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    constexpr int moduleId = 9002;
    auto& patch = rig.getCore().getDocumentParts().getPatch();
    auto* created = patch.createOperator(moduleId, moduleId, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr);
    ASSERT_NE(created, nullptr);
    auto& module = *created;

    // No locator is set yet, so this call has nowhere to scroll and just has to return.
    ui::locateInGraph(editor, module);

    RecordingLocator graph;
    editor.setGraphLocator(&graph);
    ui::locateInGraph(editor, module);
    // The editor holds a pointer to a local that is destroyed before the rig, so it is taken back
    // here.
    editor.setGraphLocator(nullptr);

    // A single entry shows that the earlier call was not kept and replayed once a locator arrived.
    EXPECT_EQ(graph.scrolledTo, std::vector<Operator*>{&module});
}
