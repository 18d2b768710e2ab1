/*
 * Checks text, template, rectangle, LED and macro controls, partly by painting them into
 * transparent off-screen images and reading pixels, partly by asking the widgets for their frames,
 * flags and repaint or layout counters. Operators are configured through their attributes, and the
 * control built on them has to follow. Edit mode comes from two shared sources, the dashboard for
 * panel controls and the rack for graph ones, so tests set it explicitly where it affects the
 * drawing. The LED is the exception in timing: it picks up its state when perFrame.callListeners()
 * runs.
 */
#include "PanelRig.h"

#include "operators/MacroOperator.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/TemplateOperator.h"
#include "ui/pages/panel/InlineTextController.h"
#include "ui/pages/panel/MacroController.h"
#include "ui/pages/panel/ShapeControllers.h"
#include "ui/pages/panel/TextControllers.h"
#include "values/attributes/ColourProperty.h"

using namespace panelrig;

namespace
{

class TextAndShapeControlsTest : public PanelFixture
{
protected:
    // The image starts out fully transparent, so a pixel with alpha above zero was painted by the
    // component or one of its children.
    static juce::Image render(juce::Component& c)
    {
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        return image;
    }

    static bool isEmpty(const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    // Alpha and red are enough here because the expected colours are greys. The tolerance is
    // needed since ARGB images store colours premultiplied: at alpha 0x40 a red value is kept in
    // about 64 steps and comes back slightly rounded.
    static void expectNear(juce::Colour actual, std::uint32_t expected)
    {
        const juce::Colour e(expected);
        EXPECT_NEAR(actual.getAlpha(), e.getAlpha(), 2) << actual.toDisplayString(true).toStdString();
        EXPECT_NEAR(actual.getRed(), e.getRed(), 3) << actual.toDisplayString(true).toStdString();
    }

    /** Opens the display's in-place editor, types the text and commits it with Return. */
    static void type(TextDisplay& display, const juce::String& text)
    {
        display.showEditor();
        ASSERT_NE(display.getEditor(), nullptr);
        display.getEditor()->setText(text);
        display.hideEditor(true);
    }
};

} // namespace

TEST_F(TextAndShapeControlsTest, AnEmptyTextInEditModeShowsOnlyTheCheckerboardAndItsOutline)
{
    auto& op = add<PanelMultiLineText>(PanelMultiLineText::typeId);
    auto control = make<panel::PanelTextController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(40, 30);
    dashboard.setEditMode(1);

    const auto image = render(widget);
    // The squares are 10 pixels wide and alternate by column plus row. (5, 5) is 0 + 0 and (25,
    // 25) is 2 + 2, both even and light; (15, 5) is 1 + 0 and (25, 15) is 2 + 1, both odd and
    // dark.
    expectNear(image.getPixelAt(5, 5), 0x40fefefe);
    expectNear(image.getPixelAt(15, 5), 0x40a0a0a0);
    expectNear(image.getPixelAt(25, 15), 0x40a0a0a0);
    expectNear(image.getPixelAt(25, 25), 0x40fefefe);
    // The checkerboard has an alpha of 0x40, so a clearly more opaque pixel on the left edge can
    // only come from the outline.
    EXPECT_GT(image.getPixelAt(0, 15).getAlpha(), 0x80);

    dashboard.setEditMode(0);
    EXPECT_TRUE(isEmpty(render(widget)));
}

TEST_F(TextAndShapeControlsTest, AGraphTextFollowsTheGraphsEditModeNotThePanels)
{
    auto& op = add<GraphSingleLineText>(GraphSingleLineText::typeId);
    auto control = make<panel::GraphLabelController>(op);

    // The two modes are set to opposite values, so a label that listened to the dashboard would
    // report the wrong one.
    rack.setEditMode(0);
    dashboard.setEditMode(1);
    EXPECT_FALSE(control->getLabel().getContent().editMode);
    rack.setEditMode(1);
    EXPECT_TRUE(control->getLabel().getContent().editMode);
}

TEST_F(TextAndShapeControlsTest, AMultiLineTextWrapsAtTheWidthLessEight)
{
    auto& op = add<PanelMultiLineText>(PanelMultiLineText::typeId);
    auto control = make<panel::PanelTextController>(op);
    // A width of 108 less 8 leaves 100 for the text, 4 pixels on either side, so glyphs belong
    // between x = 4 and x = 104.
    control->getComponent()->setSize(108, 200);
    op.getText().setValue("one two three four five six seven eight nine ten eleven twelve");

    auto glyphs = control->getText().getGlyphs();
    ASSERT_GT(glyphs.getNumGlyphs(), 0);
    std::set<float> baselines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph(i);
        EXPECT_GE(glyph.getLeft(), 4.0f);
        // The space at which a line breaks may hang over the right edge, so the limit is tested on
        // visible glyphs, with half a pixel of tolerance.
        if (!glyph.isWhitespace())
        {
            EXPECT_LE(glyph.getRight(), 104.5f);
        }
        // Glyphs of one line share a baseline, so the size of this set is the number of lines;
        // more than two proves that the text wrapped.
        baselines.insert(glyph.getBaselineY());
    }
    EXPECT_GT(baselines.size(), 2u);
}

TEST_F(TextAndShapeControlsTest, OnlyTextSizeAndStyleChangesLayTheTextOutAgain)
{
    auto& op = add<PanelMultiLineText>(PanelMultiLineText::typeId);
    op.getText().setValue("hello");
    auto control = make<panel::PanelTextController>(op);
    auto& text = control->getText();
    // Building the control lays the text out too, so the counter is compared with its value from
    // here and not with zero.
    const auto before = text.getLayoutCount();

    attr<ColourProperty>(op, "textColour").setColour(juce::Colours::red);
    // Flips whatever mode is set, so that a real change is sent and the unchanged counter means
    // something.
    dashboard.setEditMode(dashboard.getEditMode() == 1 ? 0 : 1);
    EXPECT_EQ(text.getLayoutCount(), before);
    // The new colour must still arrive, which rules out that the counter stood still because the
    // change was missed.
    EXPECT_EQ(text.getContent().textColour, juce::Colours::red);

    attr<CnAttrDouble>(op, "fontSize").setValue(30.0);
    EXPECT_EQ(text.getLayoutCount(), before + 1);
    op.getText().setValue("bye");
    EXPECT_EQ(text.getLayoutCount(), before + 2);
}

TEST_F(TextAndShapeControlsTest, JustificationZeroIsLeftOneCentredAndAnythingElseRight)
{
    struct Case
    {
        int justification;
        int flags;
    };
    // The flags are JUCE's: 32 centres vertically and is part of each result, to which 1 adds
    // left, 4 horizontally centred and 2 right. So 0 gives 1 + 32 = 33, while -1 and 7 show that
    // values on both sides of the known ones end up right-aligned.
    const Case cases[] = {{0, 33}, {1, 36}, {2, 34}, {-1, 34}, {7, 34}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.justification);
        EXPECT_EQ(panel::SLTextComponent::justificationFor(c.justification).getFlags(), c.flags);
    }
}

TEST_F(TextAndShapeControlsTest, ASingleLineTextTooWideForItsBoundsEndsInAnEllipsis)
{
    // Capitals reach the cap height; the dots of an ellipsis sit on the baseline only.
    struct Case
    {
        const char* text;
        bool ellipsis;
    };
    const Case cases[] = {{"HH", false}, {"HHHHHHHHHHHHHHHHHHHHHHHH", true}};
    // Outside edit mode nothing but the text is painted, so each opaque pixel below can be counted
    // as ink.
    dashboard.setEditMode(0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto& op = add<PanelSingleLineText>(PanelSingleLineText::typeId);
        attr<ColourProperty>(op, "textColour").setColour(juce::Colours::black);
        op.getText().setValue(c.text);
        auto control = make<panel::PanelLabelController>(op);
        auto& widget = *control->getComponent();
        widget.setSize(80, 30);

        const auto image = render(widget);
        int firstInk = -1, lastInk = -1;
        // Gives the topmost row with solid ink in a column. The image height, one past the last
        // row, stands for a column without ink, which also makes it a neutral start for the
        // minimum below.
        auto topOfInk = [&image](int x)
        {
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getAlpha() > 0x80)
                    return y;
            return image.getHeight();
        };
        for (int x = 0; x < image.getWidth(); ++x)
            if (topOfInk(x) < image.getHeight())
            {
                if (firstInk < 0)
                    firstInk = x;
                lastInk = x;
            }
        ASSERT_GE(firstInk, 0);
        EXPECT_LT(lastInk, 80);

        const int capTop = topOfInk(firstInk);
        int highestAtTheEnd = image.getHeight();
        // Takes the higher of the last two columns, because the outermost one may hold just the
        // soft edge of a glyph.
        for (int x = lastInk - 1; x <= lastInk; ++x)
            highestAtTheEnd = std::min(highestAtTheEnd, topOfInk(x));
        // Rows count downwards, so dots on the baseline start well below the top of the capitals,
        // while a final H reaches the same height as the first one, give or take a row.
        if (c.ellipsis)
            EXPECT_GT(highestAtTheEnd, capTop + 4);
        else
            EXPECT_LE(highestAtTheEnd, capTop + 1);
    }
}

TEST_F(TextAndShapeControlsTest, ADataEditSignalsATemplateEditDoesNotAndAnUnchangedTextRecordsNothing)
{
    auto& data = add<ConstantTypeOperator>(ConstantTypeOperator::typeId);
    data.getValueText().setValue("1");
    // Listens on the data operator alone; the template's edits are judged by its text and by the
    // history.
    listen(data);
    auto dataControl = make<panel::InlineTextController>(data);
    auto& template_ = add<TemplateOperator>(TemplateOperator::typeId);
    auto templateControl = make<panel::InlineTextController>(template_);
    for (auto* c : {dataControl.get(), templateControl.get()})
        c->getComponent()->setSize(120, 40);

    type(dataControl->getContainer().getDisplay(), "42");
    EXPECT_EQ(data.getValueText().getValue(), "42");
    EXPECT_EQ(sends(data), 1);
    EXPECT_EQ(history.steps(), 1);

    later();
    type(templateControl->getContainer().getDisplay(), "[$0, 1]");
    EXPECT_EQ(template_.getValueText().getValue(), "[$0, 1]");
    EXPECT_EQ(history.steps(), 2);

    later();
    // Committing the text that is already there must not add a step, or the first undo below would
    // appear to do nothing.
    type(templateControl->getContainer().getDisplay(), "[$0, 1]");
    EXPECT_EQ(history.steps(), 2);

    // Undo runs backwards through the edits: the template's text goes first and its display
    // follows at once, then the data operator returns to "1".
    ASSERT_TRUE(undo());
    EXPECT_EQ(template_.getValueText().getValue(), "");
    EXPECT_EQ(templateControl->getContainer().getDisplay().getText(), "");
    ASSERT_TRUE(undo());
    EXPECT_EQ(data.getValueText().getValue(), "1");
    // sends() counts from its previous call, so this is the signal of the undo itself, not the one
    // of the edit seen earlier.
    EXPECT_EQ(sends(data), 1);
}

TEST_F(TextAndShapeControlsTest, TheRectangleFillsInsideHalfTheStrokeAndOutlinesOnlyWithAWidth)
{
    struct Case
    {
        bool fill;
        bool stroke;
        double width;
        bool fills;
        bool outlines;
        float inset;
    };
    // The frame is inset by half the stroke width even if no stroke is drawn: a width of 6 moves
    // it in by 3 and leaves 94 by 44 of 100 by 50. In the first case the stroke is on but has no
    // width, so no outline is drawn.
    const Case cases[] = {{true, true, 0.0, true, false, 0.0f},
                          {false, true, 2.0, false, true, 1.0f},
                          {true, false, 6.0, true, false, 3.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        auto& op = add<UiRect>(UiRect::panelTypeId);
        attr<AttrBool>(op, "fill").setValue(c.fill);
        attr<AttrBool>(op, "stroke").setValue(c.stroke);
        attr<CnAttrDouble>(op, "strokeWidth").setValue(c.width);
        auto control = make<panel::UiRectController>(op);
        control->getComponent()->setSize(100, 50);
        auto& rect = control->getRect();

        EXPECT_EQ(rect.drawsFill(), c.fills);
        EXPECT_EQ(rect.drawsOutline(), c.outlines);
        EXPECT_EQ(rect.getFrame(),
                  juce::Rectangle<float>(c.inset, c.inset, 100 - 2 * c.inset, 50 - 2 * c.inset));
    }
}

TEST_F(TextAndShapeControlsTest, ARadiusBeyondHalfTheSmallerSideDrawsAPill)
{
    auto& op = add<UiRect>(UiRect::graphTypeId);
    attr<CnAttrDouble>(op, "radius").setValue(400.0);
    auto control = make<panel::UiRectController>(op);
    control->getComponent()->setSize(100, 50);

    // The radius of 400 is cut to half the smaller side, min(100, 50) / 2 = 25, which rounds the
    // short ends completely.
    EXPECT_FLOAT_EQ(control->getRect().getCornerRadius(), 25.0f);
}

TEST_F(TextAndShapeControlsTest, TheLedShowsItsStateOncePerFrameAndRepaintsOnlyOnAChange)
{
    auto& op = add<LedModule>(LedModule::typeId);
    auto control = make<panel::LedModuleController>(op);
    auto& led = control->getLed();
    auto state = dataflow::CallState{dataflow::CallState::defaultDepthLimit,
                                     dataflow::CallState::defaultCallLimit, false, 0, 0};

    // The state goes on, off and on again within one frame. The LED must ignore all of it until
    // the tick and then repaint once for the final state, not once per message.
    for (bool v : {true, false, true})
        op.receive(0, engine.factory.makeBool(v), state);
    EXPECT_FALSE(led.isOn());
    perFrame.callListeners();
    EXPECT_TRUE(led.isOn());
    EXPECT_EQ(led.getStateRepaints(), 1);

    // A second tick with an unchanged state must cost no repaint.
    perFrame.callListeners();
    EXPECT_EQ(led.getStateRepaints(), 1);

    // Clearing the operator's state is not shown by itself either; the LED goes dark on the tick
    // that follows.
    op.resetRunState();
    perFrame.callListeners();
    EXPECT_FALSE(led.isOn());
}

TEST_F(TextAndShapeControlsTest, AMacroRepaintsOnlyWhenThePanelsEditModeChanges)
{
    auto& op = add<MacroOperator>(14);
    // Set before the control exists, so the control starts out in edit mode and this change is not
    // among the counted repaints.
    dashboard.setEditMode(1);
    auto control = make<panel::MacroController>(op);
    auto& macro = control->getMacro();
    EXPECT_TRUE(macro.isInEditMode());

    // Both calls notify the dashboard's listeners while the edit mode stays the same, so the macro
    // has to compare the mode with its own before it repaints.
    dashboard.broadcast();
    dashboard.setZoom(2.0);
    EXPECT_EQ(macro.getEditRepaints(), 0);
    dashboard.setEditMode(0);
    EXPECT_FALSE(macro.isInEditMode());
    EXPECT_EQ(macro.getEditRepaints(), 1);
}
