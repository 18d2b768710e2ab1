/*
 * Tests the parameter panel's knobs against a real core, from the mouse or keys down to the undo
 * history. A changer that records gestures and sets sits between panel and core, so a test can
 * check their order while the values still arrive. Values travel back to the knobs through poll().
 * Tests of a change set a start value, poll, clear the history and the record, act, then compare;
 * clearing last keeps the set-up out of the counts.
 */
#include "EditorRig.h"

#include "foundation/parameters/ParameterChanger.h"
#include "foundation/undo/UndoHistory.h"
#include "mappings/sinks/ExternalParameterSinkProvider.h"
#include "support/LocalMappingsRig.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/window/ParametersUi.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/layout/TitleContainerComp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorrig::EditorRig;

namespace paramstest
{

/** The core's changer with a record of what the panel asked of it, in order: "begin 3", "set 3 0.5", "end 3".
 */
class RecordingChanger : public ParameterChanger
{
public:
    explicit RecordingChanger(ParameterChanger& realChanger) : real(realChanger) {}

    void setParameterNotifyingHost(int index, float value) override
    {
        calls.push_back("set " + std::to_string(index) + " " + juce::String(value, 2).toStdString());
        real.setParameterNotifyingHost(index, value);
    }
    void beginParameterChangeGesture(int index) override
    {
        calls.push_back("begin " + std::to_string(index));
        real.beginParameterChangeGesture(index);
    }
    void endParameterChangeGesture(int index) override
    {
        calls.push_back("end " + std::to_string(index));
        real.endParameterChangeGesture(index);
    }
    // Passed on without a record, so the list holds nothing but begin, set and end.
    void changeParameter(int index, int samplePosition, float value) override
    {
        real.changeParameter(index, samplePosition, value);
    }

    // Searching backwards from position 0 can match only at the start of an entry. "begin" thus
    // counts the gestures of all parameters together.
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    ParameterChanger& real;
    std::vector<std::string> calls;
};

/** The panel over a real core, with 13 columns of 80-pixel tiles so that tiles 0 ... 25 exist. */
class PanelRig
{
public:
    // Each column is 80 pixels and a gap of one, with one more at the edge: 13 * 81 + 1 = 1054,
    // and the scroll bar comes on top. With less, a column would be lost.
    PanelRig()
        : changer(rig.getCore()), mappings(rig.editor().getActionHandler(), rig.editor().getShortcuts()),
          panel(makeParametersUi(rig.editor().getParameterMonitor(), changer,
                                 rig.editor().getParameterReader(), rig.editor(), *mappings.local))
    {
        panel->setBounds(0, 0, 13 * 81 + 1 + panel->getTiles().getViewport().getScrollBarThickness(), 240);
        panel->getTiles().update();
    }

    // Finds the first rotary among the tile's children. The index must belong to a tile that
    // exists at the moment; 255, for one, has to be scrolled to first.
    AbstractRotary& knob(int index)
    {
        auto* tile = panel->getTiles().getTile(index);
        EXPECT_NE(tile, nullptr);
        for (auto* child : tile->getChildren())
            if (auto* rotary = dynamic_cast<AbstractRotary*>(child))
                return *rotary;
        throw std::runtime_error("no knob");
    }

    juce::Label& label(int index)
    {
        for (auto* child : panel->getTiles().getTile(index)->getChildren())
            if (auto* l = dynamic_cast<juce::Label*>(child))
                return *l;
        throw std::runtime_error("no label");
    }

    UndoHistory& history() { return rig.getCore().getUndoHistory(); }
    float value(int index) { return rig.getCore().getParameterValue(index); }
    // Runs the monitor's pass by hand, so a value set in the core shows in its knob by the next
    // line.
    void poll() { rig.editor().getParameterMonitor().poll(); }

    // Later members refer to earlier ones. The panel, declared last, is destroyed first, while the
    // core and the changer it uses still exist.
    EditorRig rig;
    RecordingChanger changer;
    testsupport::LocalMappingsRig mappings;
    std::unique_ptr<ParametersUi> panel;
};

// Makes a left-button event to hand straight to a knob's handlers. The press point equals the
// current point, so the event's own drag distance is zero and the knob must remember where
// mouseDown came.
juce::MouseEvent knobMouse(juce::Component& c, juce::Point<float> at, int clicks = 1)
{
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, left, 1.0f, 0, 0, 0, 0, &c,
                            &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), clicks,
                            false);
}

} // namespace paramstest

using namespace paramstest;

TEST(ParametersUi, ShowsAllTwoHundredFiftySixParametersAsEightyPixelTiles)
{
    PanelRig p;
    EXPECT_EQ(p.panel->getNumTiles(), 256);
    EXPECT_EQ(p.panel->getTiles().getNumColumns(), 13);
    EXPECT_EQ(p.panel->getTiles().getTileWidth(), 80);
    EXPECT_EQ(p.panel->getTiles().getTile(0)->getBounds(), juce::Rectangle<int>(1, 1, 80, 80));
    EXPECT_EQ(p.label(0).getText(), "PARAM 000");
    EXPECT_EQ(p.label(7).getText(), "PARAM 007");
    EXPECT_EQ(ParametersUi::labelFor(255), "PARAM 255");
    EXPECT_EQ(p.panel->createTile(256), nullptr);

    // Each knob is the mapping target of its own parameter.
    auto* mappable = dynamic_cast<component::MappableFlatRotary*>(&p.knob(7));
    ASSERT_NE(mappable, nullptr);
    EXPECT_TRUE(mappable->getMapping().getTarget() == controller::makeExternalParameterSinkTag(7));

    // The last tile, once scrolled to.
    auto& viewport = p.panel->getTiles().getViewport();
    // The content height lies past the last scroll position, and the viewport clamps it to the
    // bottom.
    viewport.setViewPosition(0, viewport.getViewedComponent()->getHeight());
    p.panel->getTiles().update();
    EXPECT_EQ(p.label(255).getText(), "PARAM 255");
}

TEST(ParametersUi, AKnobDragIsOneHostGestureAndOneUndoStep)
{
    PanelRig p;
    auto& knob = p.knob(3);
    // Set through the core, not the recorder; poll() brings it to the knob before the drag starts
    // from it.
    p.rig.getCore().setParameterNotifyingHost(3, 0.25f);
    p.poll();
    ASSERT_DOUBLE_EQ(knob.getValue(), 0.25);
    p.history().clear();
    p.changer.calls.clear();

    knob.setDragMode(0);
    knob.setOrientation(0);
    // 100 pixels cover the full range, so 50 pixels up add 0.5 to the 0.25.
    knob.setDragPixels(100.0);
    const juce::Point<float> centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown(knobMouse(knob, centre));
    // Five moves, negative because y grows downwards, and so five sets within the one gesture.
    for (int dy = 10; dy <= 50; dy += 10)
        knob.mouseDrag(knobMouse(knob, centre.translated(0.0f, (float)-dy)));
    knob.mouseUp(knobMouse(knob, centre.translated(0.0f, -50.0f)));

    EXPECT_NEAR(p.value(3), 0.75f, 1e-4);
    EXPECT_EQ(p.changer.count("begin"), 1);
    EXPECT_EQ(p.changer.count("end"), 1);
    EXPECT_EQ(p.changer.count("set 3"), 5);
    EXPECT_EQ(p.changer.calls.front(), "begin 3");
    EXPECT_EQ(p.changer.calls.back(), "end 3");

    ASSERT_TRUE(p.history().undo());
    EXPECT_NEAR(p.value(3), 0.25f, 1e-4);
    EXPECT_FALSE(p.history().canUndo());
}

TEST(ParametersUi, AChangeWithoutADragIsAClosedGestureAndAStepFromTheValueBeforeIt)
{
    struct Case
    {
        const char* what;
        std::function<void(AbstractRotary&)> change;
        double expected;
    };
    // An expected value of -1 lies outside 0 ... 1 and means that the result is not fixed: it then
    // has to differ from 0.3 and match the knob.
    const std::vector<Case> cases{
        {"arrow key", [](AbstractRotary& k) { k.keyPressed(juce::KeyPress(juce::KeyPress::upKey)); }, -1.0},
        {"typed value", [](AbstractRotary& k) { k.setValueFromText("60"); }, 0.6},
        {"double-click reset",
         [](AbstractRotary& k)
         { k.mouseDoubleClick(knobMouse(k, k.getLocalBounds().getCentre().toFloat(), 2)); },
         -1.0},
        {"mapping", [](AbstractRotary& k) { k.setValue(0.9, true); }, 0.9},
    };

    for (const auto& c : cases)
    {
        // A new rig per case, so no history or knob state carries over.
        PanelRig p;
        auto& knob = p.knob(5);
        p.rig.getCore().setParameterNotifyingHost(5, 0.3f);
        p.poll();
        p.history().clear();
        p.changer.calls.clear();

        c.change(knob);

        EXPECT_EQ(p.changer.count("begin"), 1) << c.what;
        EXPECT_EQ(p.changer.count("end"), 1) << c.what;
        ASSERT_FALSE(p.changer.calls.empty()) << c.what;
        EXPECT_EQ(p.changer.calls.back(), "end 5") << c.what;
        EXPECT_NEAR(p.value(5), knob.getValue(), 1e-6) << c.what;
        EXPECT_NE(p.value(5), 0.3f) << c.what;
        if (c.expected >= 0.0)
        {
            EXPECT_NEAR(p.value(5), c.expected, 1e-4) << c.what;
        }

        ASSERT_TRUE(p.history().undo()) << c.what;
        EXPECT_NEAR(p.value(5), 0.3f, 1e-6) << c.what;
        EXPECT_FALSE(p.history().canUndo()) << c.what;
    }
}

TEST(ParametersUi, HostAutomationMovesTheKnobWithoutAGestureOrAStep)
{
    PanelRig p;
    p.history().clear();
    p.changer.calls.clear();

    // Sets the parameter as a host does, past the changer. Had the knob answered with a gesture of
    // its own, the host would get its automation back as a user's change.
    p.rig.getCore().getParameters()[12]->setValue(0.6f);
    p.poll();

    EXPECT_NEAR(p.knob(12).getValue(), 0.6, 1e-6);
    EXPECT_TRUE(p.changer.calls.empty());
    EXPECT_FALSE(p.history().canUndo());
}

// The label takes the top 20 pixels and the knob the rest, 80 - 20 = 60. At 15 nothing is left, so
// the knob is hidden and the label cut to 15.
TEST(ParametersUi, ATileLowerThanItsLabelShowsOnlyTheLabel)
{
    PanelRig p;
    auto* tile = p.panel->getTiles().getTile(0);
    tile->setSize(80, 15);
    EXPECT_EQ(p.label(0).getBounds(), juce::Rectangle<int>(0, 0, 80, 15));
    EXPECT_FALSE(p.knob(0).isVisible());
    tile->setSize(80, 80);
    EXPECT_EQ(p.knob(0).getBounds(), juce::Rectangle<int>(0, 20, 80, 60));
    EXPECT_TRUE(p.knob(0).isVisible());
}
