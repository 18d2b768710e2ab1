/*
 * Checks how the editor's scale, window size and rendering engine act on the window and pass
 * through the settings. The content is laid out at the window size divided by the scale, then
 * drawn through a scaling transform. Tests of stored values close the editor, change the settings
 * and open it again, because the values are taken up when an editor is made. Sharing one TempHome
 * between rigs shows what survives from one core to the next.
 */
#include "EditorRig.h"

#include "core/WrapperType.h"
#include "widgets/lookandfeel/HeaderComponent.h"

#include <gtest/gtest.h>

using editorrig::EditorRig;
using editorrig::TempHome;

TEST(EditorUiScale, TheContentIsTheWindowDividedByTheScaleAndTheSizeIsWrittenAfterEachResize)
{
    EditorRig rig;
    auto& editor = rig.editor();

    struct Case
    {
        int width, height;
        double scale;
        int contentWidth, contentHeight;
    };
    // The content size is cut to whole pixels, not rounded: 1000 / 1.5 = 666.67 gives 666, and 333
    // / 0.7 = 475.7 gives 475.
    for (auto c :
         {Case{1085, 675, 1.0, 1085, 675}, Case{1000, 700, 1.5, 666, 466}, Case{999, 333, 0.7, 1427, 475},
          Case{1600, 1000, 4.0, 400, 250}, Case{301, 201, 3.0, 100, 67}, Case{800, 600, 0.5, 1600, 1200}})
    {
        const auto what =
            juce::String(c.width) + " x " + juce::String(c.height) + " at " + juce::String(c.scale);
        editor.setUiScale(c.scale);
        editor.setSize(c.width, c.height);

        const auto& content = editor.getContent();
        EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, c.contentWidth, c.contentHeight)) << what;
        // Exact comparison works because both sides come from the same double narrowed to float.
        EXPECT_EQ(content.getTransform(), juce::AffineTransform::scale(static_cast<float>(c.scale))) << what;
        EXPECT_EQ(editor.getMainComponent().getBounds(), content.getLocalBounds()) << what;
        if (auto* header = editor.getHeader())
        {
            // The height of 48 is in content units and so stays the same at each scale; the
            // transform enlarges it on screen.
            EXPECT_EQ(header->getBounds(), juce::Rectangle<int>(0, 0, c.contentWidth, 48)) << what;
        }

        EXPECT_EQ(rig.settings().getIntValue("UiWidth"), c.width) << what;
        EXPECT_EQ(rig.settings().getIntValue("UiHeight"), c.height) << what;
        EXPECT_EQ(rig.settings().getDoubleValue("UiScale"), c.scale) << what;
    }
}

TEST(EditorUiScale, ChangingTheScaleAloneKeepsTheWindowSizeAndRelaysTheContent)
{
    EditorRig rig;
    auto& editor = rig.editor();
    editor.setSize(1200, 800);
    editor.setUiScale(2.0);

    EXPECT_EQ(editor.getWidth(), 1200);
    EXPECT_EQ(editor.getHeight(), 800);
    // 1200 / 2 = 600 and 800 / 2 = 400, laid out again without a resize of the window.
    EXPECT_EQ(editor.getContent().getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
}

TEST(EditorUiScale, ResizingByScaleSizesTheWindowFromTheClampedScale)
{
    EditorRig rig;
    auto& editor = rig.editor();

    struct Case
    {
        double asked, scale;
        int width, height, contentWidth, contentHeight;
    };
    // Two cuts to whole pixels follow each other. At 1.5 the window is 1085 x 1.5 = 1627.5, cut to
    // 1627, and the content is 1627 / 1.5 = 1084.67, cut to 1084, one less than the default.
    // Requests of 0.3 and 5.0 are first clamped to 0.5 and 4.0.
    for (auto c : {Case{1.5, 1.5, 1627, 1012, 1084, 674}, Case{0.3, 0.5, 542, 337, 1084, 674},
                   Case{5.0, 4.0, 4340, 2700, 1085, 675}, Case{2.0, 2.0, 2170, 1350, 1085, 675}})
    {
        editor.setUiScaleAndResize(c.asked);
        EXPECT_EQ(editor.getUiScale(), c.scale) << c.asked;
        EXPECT_EQ(editor.getWidth(), c.width) << c.asked;
        EXPECT_EQ(editor.getHeight(), c.height) << c.asked;
        EXPECT_EQ(editor.getContent().getBounds(),
                  juce::Rectangle<int>(0, 0, c.contentWidth, c.contentHeight))
            << c.asked;
    }

    editor.resetUiSize();
    EXPECT_EQ(editor.getUiScale(), 1.0);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1085, 675));
}

TEST(EditorUiScale, AStoredScaleIsClampedAndAnythingButANumberCountsAsNone)
{
    EditorRig rig;

    struct Case
    {
        const char* stored;
        double scale;
    };
    // Finite numbers out of range go to the nearest limit, but values that are not finite fall
    // back to 1.0. "1e999" is too large for a double and counts as infinite, so it gives 1.0 and
    // not the upper limit of 4.0.
    for (auto c : {Case{"1.25", 1.25}, Case{"0.3", 0.5}, Case{"5.0", 4.0}, Case{"nan", 1.0},
                   Case{"-inf", 1.0}, Case{"1e999", 1.0}, Case{"", 1.0}})
    {
        // openEditor() returns the existing editor while one is open, so without this the stored
        // value would not be read.
        rig.closeEditor();
        rig.settings().setValue("UiScale", c.stored);
        auto& editor = rig.openEditor();
        EXPECT_EQ(editor.getUiScale(), c.scale) << c.stored;
        EXPECT_EQ(editor.getContent().getTransform(),
                  juce::AffineTransform::scale(static_cast<float>(c.scale)))
            << c.stored;
    }
}

TEST(EditorUiScale, AStoredSizeIsRestoredAndADamagedOneGivesTheDefault)
{
    EditorRig rig;

    struct Case
    {
        juce::String width, height;
        int restoredWidth, restoredHeight;
    };
    // The sizes are strings so that text such as "abc" can be stored. Zero, negative and far too
    // large numbers are turned down like text, and the default size is used.
    for (const auto& c :
         {Case{"1200", "900", 1200, 900}, Case{"0", "-5", 1085, 675}, Case{"99999999", "abc", 1085, 675}})
    {
        rig.closeEditor();
        rig.settings().setValue("UiScale", 1.0);
        rig.settings().setValue("UiWidth", c.width);
        rig.settings().setValue("UiHeight", c.height);
        auto& editor = rig.openEditor();
        EXPECT_EQ(editor.getWidth(), c.restoredWidth) << c.width;
        EXPECT_EQ(editor.getHeight(), c.restoredHeight) << c.height;
    }
}

TEST(EditorUiScale, TheStandaloneProgramAndThePlugInKeepTheirScaleAndSizeApart)
{
    // Declared before the rigs so that it outlives them. Each rig has its own scope, so its editor
    // and core are gone before the next one starts on the same home.
    TempHome home;
    {
        EditorRig plugIn(juce::AudioProcessor::wrapperType_VST, &home);
        plugIn.editor().setUiScaleAndResize(1.5);
    }
    {
        EditorRig standalone(juce::AudioProcessor::wrapperType_Standalone, &home);
        ASSERT_TRUE(isStandaloneWrapper());
        // The plug-in's entries are not the standalone program's: it opens at the defaults.
        EXPECT_EQ(standalone.editor().getUiScale(), 1.0);
        EXPECT_EQ(standalone.editor().getBounds(), juce::Rectangle<int>(0, 0, 1085, 675));
        standalone.editor().setUiScaleAndResize(2.0);

        auto& settings = standalone.settings();
        EXPECT_EQ(settings.getDoubleValue("AppUiScale"), 2.0);
        EXPECT_EQ(settings.getIntValue("AppUiWidth"), 2170);
        EXPECT_EQ(settings.getIntValue("AppUiHeight"), 1350);
        // The plug-in's entries must still hold what the first rig left: 1085 x 1.5 cut to 1627
        // and 675 x 1.5 cut to 1012.
        EXPECT_EQ(settings.getDoubleValue("UiScale"), 1.5);
        EXPECT_EQ(settings.getIntValue("UiWidth"), 1627);
        EXPECT_EQ(settings.getIntValue("UiHeight"), 1012);
    }
    {
        EditorRig plugIn(juce::AudioProcessor::wrapperType_VST, &home);
        EXPECT_EQ(plugIn.editor().getUiScale(), 1.5);
        EXPECT_EQ(plugIn.editor().getBounds(), juce::Rectangle<int>(0, 0, 1627, 1012));
    }
}

namespace
{
// Takes on the display handling of WindowTest because its test puts the editor on the desktop. The
// settings test below needs no display and has a suite name of its own, as GoogleTest does not
// allow TEST and TEST_F in one suite.
class EditorRenderer : public editorrig::WindowTest
{
};
} // namespace

TEST_F(EditorRenderer, AnIndexThatIsNegativePastTheEndOrActiveChangesNothing)
{
    EditorRig rig;
    auto& editor = rig.editor();

    // Without a window there is only OpenGL to offer, and no engine is active.
    EXPECT_EQ(editor.getRenderingEngines(), juce::StringArray("OpenGL Renderer"));
    EXPECT_EQ(editor.getActiveRenderingEngine(), -1);

    // Gives the editor a native window, whose own engines are then listed before OpenGL.
    editor.addToDesktop(0);
    const auto engines = editor.getRenderingEngines();
    ASSERT_GE(engines.size(), 2);
    EXPECT_EQ(engines[engines.size() - 1], "OpenGL Renderer");
    const int active = editor.getActiveRenderingEngine();
    ASSERT_GE(active, 0);
    ASSERT_LT(active, engines.size() - 1);

    // The engine count is the first index past the end. The last valid index is left out, since
    // that is OpenGL and would switch.
    for (int index : {-1, active, static_cast<int>(engines.size()), 1000})
    {
        editor.setRenderingEngine(index);
        EXPECT_EQ(editor.getActiveRenderingEngine(), active) << index;
    }

    // OpenGL and back to the window system's engine.
    const int openGL = engines.size() - 1;
    editor.setRenderingEngine(openGL);
    EXPECT_EQ(editor.getActiveRenderingEngine(), openGL);
    rig.pump(100);
    editor.setRenderingEngine(active);
    EXPECT_EQ(editor.getActiveRenderingEngine(), active);

    // Closing writes the engine in use.
    rig.closeEditor();
    // The setting holds the engine's name, not its index, which would change with the list: OpenGL
    // is 0 without a window and last with one.
    EXPECT_EQ(rig.settings().getValue("GfxEngine"), engines[active]);
}

TEST(EditorRendererSetting, AStoredOpenGLChoiceIsRestoredAndWrittenBackAndAnUnknownNameIsIgnored)
{
    EditorRig rig;

    struct Case
    {
        const char* stored;
        int active;
        const char* written;
    };
    // Without a window OpenGL is the only engine (index 0), and nothing else is active to write back.
    for (auto c :
         {Case{"OpenGL Renderer", 0, "OpenGL Renderer"}, Case{"Paper Renderer", -1, "Paper Renderer"}})
    {
        // Closing writes the active engine, so it has to come before the new value is stored or it
        // could overwrite it.
        rig.closeEditor();
        rig.settings().setValue("GfxEngine", c.stored);
        auto& editor = rig.openEditor();
        EXPECT_EQ(editor.getActiveRenderingEngine(), c.active) << c.stored;
        rig.closeEditor();
        // With no active engine, closing leaves the stored text alone, so the unknown name is
        // still there afterwards.
        EXPECT_EQ(rig.settings().getValue("GfxEngine"), c.written) << c.stored;
    }
}
