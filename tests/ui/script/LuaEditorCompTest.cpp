/*
 * Runs the script editor in a real window and checks its console, splitter and text handling. A
 * run asks the adaptor for an engine, passes the outcome back to it and reports to the console.
 * Printed text waits in a buffer until it is drained. The console's height lives in a layout
 * object, which the splitter changes and which console output can open again.
 */
#include "lua/LuaRig.h"

#include "foundation/settings/Shortcuts.h"
#include "support/WindowFixture.h"
#include "ui/script/LuaEditorComp.h"
#include "widgets/buttons/PushButton.h"

#include <gtest/gtest.h>

namespace
{

/** Builds script engines over a fake module; keeps the one a successful run installs. */
struct EditorAdaptor : LuaEditorComp::Adaptor
{
    explicit EditorAdaptor(luatest::FakeModule& moduleToUse) : module(moduleToUse) {}

    std::unique_ptr<lua::Engine> createEngine(const juce::String& script) override
    {
        auto engine = std::make_unique<lua::TavLuaEngine>(script, 1 << 20, 0, 0);
        // The engine gets only a pointer to the module, so the module has to outlive it; the
        // fixture owns both the module and the editor that holds the adaptor.
        engine->setEnvironment(&module);
        return engine;
    }

    void installEngine(std::unique_ptr<lua::Engine> engine) override
    {
        installed = std::move(engine);
        // Counts every call, also one that passes a null engine after a failed run.
        ++installs;
    }

    luatest::FakeModule& module;
    std::unique_ptr<lua::Engine> installed;
    int installs = 0;
};

/** A script editor in a window 600 × 400, with its own printer stack. */
class LuaEditorTest : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();

        // The base class may have skipped the test, and then no editor should be built.
        if (IsSkipped())
            return;

        auto adaptorHolder = std::make_unique<EditorAdaptor>(module);
        // Taken before ownership moves to the editor, so the pointer is valid only as long as the
        // editor exists.
        adaptor = adaptorHolder.get();
        editor = std::make_unique<LuaEditorComp>(shortcuts, std::make_unique<mivo::PushButton>(),
                                                 std::move(adaptorHolder), &printers);
        editor->setBounds(0, 0, 600, 400);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
    }

    // Destroys the editor while the shortcuts, module and printers it was given are still there.
    // After a skipped set-up the pointer is null and this does nothing.
    void TearDown() override { editor.reset(); }

    std::vector<juce::String> lines(int count, const juce::String& prefix)
    {
        std::vector<juce::String> result;
        for (int i = 0; i < count; ++i)
            result.push_back(prefix + juce::String(i));
        return result;
    }

    keyboard::Shortcuts shortcuts;
    luatest::FakeModule module;
    lua::PrinterStack printers;
    EditorAdaptor* adaptor = nullptr;
    std::unique_ptr<LuaEditorComp> editor;
};

} // namespace

TEST_F(LuaEditorTest, AFailedRunShowsTheErrorAndSelectsItsLine)
{
    editor->setText("x = 1\ny = 2\nz = = 3\n");
    EXPECT_FALSE(editor->run());
    // A failed run still calls the adaptor, but with no engine, so the previous one doesn't stay
    // installed.
    EXPECT_EQ(adaptor->installs, 1);
    EXPECT_EQ(adaptor->installed, nullptr);
    ASSERT_EQ(editor->getConsoleLines().size(), 1u);
    EXPECT_TRUE(editor->getConsoleLines()[0].text.startsWith("3:"));
    EXPECT_EQ(editor->getSelectionStart(), 12);
    EXPECT_EQ(editor->getSelectionEnd(), 20);
}

TEST_F(LuaEditorTest, ASuccessfulRunInstallsTheEngineAndSaysSo)
{
    editor->setText("print('loaded')");
    EXPECT_TRUE(editor->run());
    ASSERT_NE(adaptor->installed, nullptr);
    // Without this the console would hold only the success message, as printed text is still in
    // the buffer.
    editor->drainPrintBuffer();
    ASSERT_EQ(editor->getConsoleLines().size(), 2u);
    EXPECT_TRUE(editor->getConsoleLines()[0].text.startsWith("Run successful at "));
    EXPECT_EQ(editor->getConsoleLines()[1].text, "loaded");
}

TEST_F(LuaEditorTest, RepeatedLinesShowOneRowWithACount)
{
    editor->appendLines(std::vector<juce::String>(1000, "same"));
    ASSERT_EQ(editor->getConsoleLines().size(), 1u);
    EXPECT_EQ(editor->getConsoleLines()[0].count, 1000);

    editor->setText("-- a comment\nfunction tav.module.tick()\n  print('same')\nend\n");
    editor->splitterDragged(220);
    editor->appendLines({"a", "b", "b"});
    for (int i = 0; i < 3; ++i)
        editor->appendLines({juce::String("row ") + juce::String(i) + ": text printed by the script"});
    // The condition never holds, so the message loop runs for its full time and the window can
    // settle before the snapshot.
    loop.runUntil([] { return false; }, 200);

    auto shot = editor->createComponentSnapshot(editor->getLocalBounds());
    juce::PNGImageFormat png;
    juce::FileOutputStream out(
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("lua-editor-console.png"));
    // A JUCE file stream opens an existing file at its end, so an older picture has to be
    // overwritten from the start and cut off.
    out.setPosition(0);
    out.truncate();
    png.writeImageToStream(shot, out);
}

TEST_F(LuaEditorTest, TheConsoleKeepsABatchThenTrimsTo512BeforeTheNext)
{
    editor->appendLines(lines(600, "line "));
    EXPECT_EQ(editor->getConsoleLines().size(), 600u);
    editor->appendLines({"next"});
    // Trimming comes before appending: 600 lines are cut to the newest 512, then one is added. The
    // 88 oldest, 0 to 87, are gone.
    EXPECT_EQ(editor->getConsoleLines().size(), 513u);
    EXPECT_EQ(editor->getConsoleLines().front().text, "line 88");
}

TEST_F(LuaEditorTest, DraggingTheConsoleBelowItsMinimumHidesIt)
{
    editor->splitterDragged(150);
    EXPECT_TRUE(editor->getUiLayout().isConsoleVisible());
    EXPECT_EQ(editor->getConsoleHeight(), 150);

    editor->splitterDragged(59);
    EXPECT_FALSE(editor->getUiLayout().isConsoleVisible());
    // A drag below 60 hides the console but stores 60, so that output which opens it again finds a
    // usable height.
    EXPECT_EQ(editor->getUiLayout().getConsoleSize(), 60);
    EXPECT_EQ(editor->getConsoleHeight(), 0);

    editor->appendLines({"output opens it"});
    EXPECT_TRUE(editor->getUiLayout().isConsoleVisible());

    editor->getUiLayout().setConsoleSize(30);
    editor->getUiLayout().commit();
    // A size set directly is stored as it is, and only the height on screen is raised to the
    // minimum.
    EXPECT_EQ(editor->getConsoleHeight(), 60);
    EXPECT_EQ(editor->getUiLayout().getConsoleSize(), 30);
}

TEST_F(LuaEditorTest, TheSplitterBarBetweenCodeAndConsoleSetsTheConsoleHeight)
{
    auto& bar = editor->getSplitterBar();
    ASSERT_EQ(bar.getParentComponent(), editor.get());
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 400 - 80 - 1 - 4, 600, 9));
    EXPECT_EQ(editor->getCodeEditor().getHeight(), 400 - 80 - 1);

    auto event = [&bar](int dy)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down{100.0f, 4.0f};
        // The press position stays the same for every event, so dy is the whole distance from the
        // press and not the step since the last drag.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), down.translated(0.0f, (float)dy),
                                juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &bar,
                                &bar, now, down, now, 1, dy != 0);
    };

    bar.mouseDown(event(0));
    bar.mouseDrag(event(-50));
    EXPECT_EQ(editor->getConsoleHeight(), 130) << "dragging up makes the console taller";
    // Counted from the height at the press: 80 - 30 = 50, not 130 - 30 = 100.
    bar.mouseDrag(event(30));
    bar.mouseUp(event(30));
    EXPECT_FALSE(editor->getUiLayout().isConsoleVisible()) << "a requested 50 is below the minimum";
    // With the console hidden the bar is taken out of the editor, and the code area gets the full
    // height.
    EXPECT_EQ(bar.getParentComponent(), nullptr);
    EXPECT_EQ(editor->getCodeEditor().getHeight(), 400);
}

TEST_F(LuaEditorTest, SettingTheSameTextKeepsTheUndoHistory)
{
    editor->setText("a = 1");
    editor->getCodeEditor().insertTextAtCaret("-- edit\n");
    const auto edited = editor->getText();
    // Handing back the text the editor already holds must not replace the document, or the
    // inserted line could no longer be undone.
    editor->setText(edited);
    EXPECT_TRUE(editor->getCodeEditor().getDocument().getUndoManager().canUndo());
}
