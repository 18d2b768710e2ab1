/*
 * Shows the property sheet of an automation curve in a display and edits it through its rows.
 * Edits pass through the editor's history to the curve, and the tests then compare the curve, the
 * row and the number of undo steps. A rename is heard at once by the curve's listeners, whereas
 * the enabled box learns of outside changes only when the butler dispatches them. Groups and
 * scroll position are kept with the curve, so they survive the sheet being rebuilt.
 */
#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/settings/Shortcuts.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/curves/CurveProperties.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/TextProperty.h"

#include "CurveSheetRig.h"

#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"
#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using curvesheetrig::Editor;

/** Counts the curve's broadcasts, as the timeline's lane header hears them. */
struct Timeline : Broadcaster::Listener
{
    // Listens from construction to destruction, so it must go before the curve does. The shown
    // name stays empty until the first broadcast, which makes a missing one visible.
    explicit Timeline(arrange::Curve& c) : curve(c) { curve.addListener(this); }
    ~Timeline() override { curve.removeListener(this); }
    void broadcasterChanged(Broadcaster&) override { shownName = curve.getName(); }

    arrange::Curve& curve;
    juce::String shownName;
};

// Declaration order matters here: the curves need the butler, and the editor needs the curves. The
// sheet comes after the display it was made for and is therefore destroyed first.
class CurveSheetTest : public testsupport::GuiFixture
{
protected:
    CurveSheetTest() { curve = curves.createCurve(7, "automation curve"); }

    // The sheet is released before the display is emptied, and text still being typed is dropped
    // instead of being committed to the curve during teardown.
    ~CurveSheetTest() override
    {
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
    }

    // Replaces the current sheet with a new one, also when the same curve is shown again.
    // References to rows of the previous sheet must not be used after this call.
    void show(arrange::Curve& c)
    {
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
        sheet = makeCurveProperties(c, display, editor);
        sheet->showProperties();
        display.setBounds(0, 0, 300, 200);
        display.updateLayout();
    }

    // Returns a reference, so a missing group or row ends the test with an exception that names
    // the row. The typed helpers below likewise throw if the row is of another class.
    PropertyEditor& row(const juce::String& name)
    {
        auto* general = display.findGroup("General");
        for (int i = 0; general != nullptr && i < general->getNumProperties(); ++i)
            if (general->getProperty(i)->getName() == name)
                return *general->getProperty(i);
        throw std::runtime_error("no row " + name.toStdString());
    }

    TextProperty& name() { return dynamic_cast<TextProperty&>(row("Name")); }
    ColourSwatchProperty& colour() { return dynamic_cast<ColourSwatchProperty&>(row("Colour")); }
    BoolProperty& enabled() { return dynamic_cast<BoolProperty&>(row("Enabled")); }

    zu::AsyncButler butler{nullptr};
    arrange::AutomationCurves curves{butler};
    arrange::Curve* curve = nullptr;
    Editor editor{curves};
    PropertiesDisplay display;
    std::unique_ptr<Properties> sheet;
};

TEST_F(CurveSheetTest, GeneralHoldsNameColourWithoutAlphaAndAMappableEnabledBox)
{
    show(*curve);
    ASSERT_EQ(display.getNumGroups(), 1);
    auto* general = display.findGroup("General");
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->isOpen());
    ASSERT_EQ(general->getNumProperties(), 3);
    EXPECT_EQ(general->getProperty(0)->getName(), "Name");
    EXPECT_EQ(general->getProperty(1)->getName(), "Colour");
    EXPECT_EQ(general->getProperty(2)->getName(), "Enabled");

    EXPECT_EQ(name().getTextEditor().getText(), "automation curve");
    EXPECT_FALSE(colour().getController().hasAlpha());
    EXPECT_EQ(colour().getController().getColour(), curve->getColour());
    EXPECT_TRUE(enabled().getCheckbox().isChecked());

    auto* box = dynamic_cast<component::MappableCheckbox*>(&enabled().getCheckbox());
    ASSERT_NE(box, nullptr);
    // The box maps to the curve by its id, here 7, and to the attribute by name, so the target
    // does not depend on a pointer to the curve.
    controller::Tag expected;
    expected.setString("OwnerId", "curve-7");
    expected.setString("Attribute", "enabled");
    EXPECT_EQ(box->getMapping().getTarget(), expected);

    // Selecting the box while mapping mode is on must hand its own tag to the local mappings.
    editor.mappings.mapper->setMappingMode(true);
    box->getMapping().selectAsTarget();
    EXPECT_EQ(editor.mappings.local->getTarget(), expected);
    editor.mappings.mapper->setMappingMode(false);

    // Set TAV_CURVE_SHEET_PNG to a file name to look at the sheet.
    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_CURVE_SHEET_PNG", {}); file.isNotEmpty())
    {
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }
}

TEST_F(CurveSheetTest, ARenameAndItsUndoReachTheRowAndTheTimeline)
{
    show(*curve);
    Timeline timeline(*curve);

    // The edit is expected to reach the curve, the listener and the history within this call,
    // without a dispatch.
    name().setText("Filter sweep");
    EXPECT_EQ(curve->getName(), "Filter sweep");
    EXPECT_EQ(timeline.shownName, "Filter sweep");
    EXPECT_EQ(editor.steps(), 1);

    ASSERT_TRUE(editor.history.undo());
    EXPECT_EQ(curve->getName(), "automation curve");
    EXPECT_EQ(timeline.shownName, "automation curve");
    EXPECT_EQ(name().getTextEditor().getText(), "automation curve");

    name().setText("automation curve");
    // The undo before took the count from 1 back to 0, and entering the current name must leave it
    // there.
    EXPECT_EQ(editor.steps(), 0) << "the same name commits nothing";
}

// A drag is bracketed by a begin and an end call. Colours set in between show on the curve at
// once, but only the whole drag becomes an undo step.
TEST_F(CurveSheetTest, AColourDragRecoloursLiveAndRecordsOneStepWhenItEnds)
{
    const auto start = curve->getColour();
    struct Case
    {
        const char* what;
        std::vector<juce::Colour> drag;
        juce::Colour end;
    };
    // The second drag ends on the colour it began with and is still expected to record its step.
    const Case cases[] = {
        {"to a new colour", {juce::Colour(0xff102030), juce::Colour(0xff405060)}, juce::Colour(0xff405060)},
        {"back where it started", {juce::Colour(0xff102030), start}, start},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        show(*curve);
        // Each case counts from an empty history. The undo at the end of a case puts the start
        // colour back, so the next one begins from the same state.
        editor.history.clear();
        auto& controller = colour().getController();
        controller.beginColourChange();
        for (auto step : c.drag)
        {
            controller.setColour(step);
            EXPECT_EQ(curve->getColour(), step);
        }
        controller.endColourChange();
        EXPECT_EQ(curve->getColour(), c.end);
        EXPECT_EQ(editor.steps(), 1);

        ASSERT_TRUE(editor.history.undo());
        EXPECT_EQ(curve->getColour(), start);
    }
}

TEST_F(CurveSheetTest, EnabledIsOneStepAndTheBoxFollowsItsUndoAfterTheAsynchronousNotice)
{
    show(*curve);
    enabled().getCheckbox().setChecked(false, true);
    EXPECT_FALSE(curve->isEnabled());
    EXPECT_EQ(editor.steps(), 1);

    ASSERT_TRUE(editor.history.undo());
    EXPECT_TRUE(curve->isEnabled());
    // The curve is enabled again, but the box still shows the old state until the butler passes
    // the change on.
    EXPECT_FALSE(enabled().getCheckbox().isChecked());
    butler.dispatchChanges();
    EXPECT_TRUE(enabled().getCheckbox().isChecked());

    curve->setEnabled(false); // a mapping on the audio thread
    butler.dispatchChanges();
    EXPECT_FALSE(enabled().getCheckbox().isChecked());
}

TEST_F(CurveSheetTest, EachCurveRemembersItsOwnOpenGroupsAndScrollPosition)
{
    auto* other = curves.createCurve(8, "automation curve (2)");
    show(*curve);
    // Both settings are changed away from their defaults, an open group and position 0, so the
    // other curve's sheet would show it if they were shared.
    display.findGroup("General")->setOpen(false, true);
    curve->getPropertiesSettings().setScrollPosition(40);

    show(*other);
    EXPECT_TRUE(display.findGroup("General")->isOpen());
    EXPECT_EQ(sheet->getSavedScrollPosition(), 0);

    // This is a newly built sheet, so the closed group and position 40 can only come from what was
    // kept with the curve.
    show(*curve);
    EXPECT_FALSE(display.findGroup("General")->isOpen());
    EXPECT_EQ(sheet->getSavedScrollPosition(), 40);
}

TEST_F(CurveSheetTest, EditsOfACurveThatWasRemovedAndRestoredReachTheNewOne)
{
    show(*curve);
    name().setText("Lead");
    // The sheet was made for this curve, so it is taken down before the curve is removed.
    sheet.reset();
    display.clear(PropertiesDisplay::PendingInput::drop);
    curves.removeCurve(7);

    // The undo looks for curve 7 by its id and fails while there is none. The step is not lost:
    // the same undo succeeds once a curve with that id exists again, and it renames the new
    // object.
    EXPECT_FALSE(editor.history.undo()) << "no curve has the id";
    auto* restored = curves.createCurve(7, "Lead");
    ASSERT_TRUE(editor.history.undo());
    EXPECT_EQ(restored->getName(), "automation curve");
}
} // namespace
