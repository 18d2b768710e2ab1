/*
 * Checks which controller and widget the panel factory hands out for each kind of operator, and
 * that building them leaves the patch alone. Operators are asked for their controller through
 * controllerFor(), which passes the factory to the operator itself. Kinds that have a type number
 * come out of the patch's own factory, while VisitingOperator stands in for the sequencer and
 * arpeggiator kinds by calling the matching visit. The last test covers the choice of the panel
 * font.
 */
#include "PanelRig.h"

#include "foundation/resources/FontHolder.h"
#include "patch/operators/OperatorVisitor.h"
#include "ui/pages/panel/CheckboxController.h"
#include "ui/pages/panel/ComboController.h"
#include "ui/pages/panel/InlineTextController.h"
#include "ui/pages/panel/MacroController.h"
#include "ui/pages/panel/MultiValueControllers.h"
#include "ui/pages/panel/NumericValueController.h"
#include "ui/pages/panel/PanelFont.h"
#include "ui/pages/panel/RotaryController.h"
#include "ui/pages/panel/SequencerControllers.h"
#include "ui/pages/panel/ShapeControllers.h"
#include "ui/pages/panel/SliderController.h"
#include "ui/pages/panel/TableController.h"
#include "ui/pages/panel/TextControllers.h"
#include "ui/pages/panel/ToggleButtonController.h"
#include "ui/pages/panel/TriggerButtonController.h"
#include "ui/pages/sequencer/SequencerUi.h"

#include <functional>

using namespace panelrig;

namespace
{

/** An operator of a kind the factory knows only through its visit: a step sequencer, the arpeggiator, or
    (visiting nothing) a kind without a control such as the note and pitch sequencers. */
class VisitingOperator : public Operator
{
public:
    enum Kind
    {
        sequencer,
        arpeggiator,
        none
    };

    // The base class is initialised before the member, so the kind in the base's arguments has to
    // be the parameter; the member is not set yet at that point.
    VisitingOperator(testsupport::OperatorEngine& engine, int id, Kind kind)
        : Operator(id, id, kind == arpeggiator ? 5 : 1, nullptr, engine.common), kind(kind)
    {
    }

    int accept(OperatorVisitor& visitor) override
    {
        if (kind == sequencer)
            return visitor.visitSequencer(*this);
        if (kind == arpeggiator)
            return visitor.visitArpeggiator(*this);
        // Without a visit the factory never hears of the operator, and no controller comes out.
        return 0;
    }

    const Kind kind;
};

using FactoryTest = PanelFixture;

// Builds a check that the controller is a C and its component a W. Classes derived from them pass
// too, and a controller without a component fails the second cast instead of crashing.
template <typename C, typename W>
std::function<bool(SubComponentController&)> is()
{
    return [](SubComponentController& c)
    { return dynamic_cast<C*>(&c) != nullptr && dynamic_cast<W*>(c.getComponent()) != nullptr; };
}

} // namespace

TEST_F(FactoryTest, EveryPanelKindGetsItsControllerAndWidgetAndBuildingCommitsNothing)
{
    using namespace panel;
    struct Case
    {
        int type;
        std::function<bool(SubComponentController&)> matches;
    };
    // Some types share a pair on purpose: 207 and 50 the inline text, 90 and 99 the table, 58 and
    // 182 the rectangle.
    const Case cases[] = {
        {158, is<XyPadController, XyPadComponent>()},
        {160, is<SliderController, MappableComponent<TavSlider>>()},
        {198, is<ComboController, MappableComponent<ComboController::SubCompDropDown>>()},
        {161, is<GridController, GridComponent>()},
        {14, is<MacroController, MacroUi>()},
        {103, is<KeyboardController, MidiKeyboard>()},
        {207, is<InlineTextController, InlineTextController::CompContainer>()},
        {50, is<InlineTextController, InlineTextController::CompContainer>()},
        {38, is<GraphTextController, MLTextComponent>()},
        {133, is<GraphLabelController, SLTextComponent>()},
        {186, is<PanelTextController, MLTextComponent>()},
        {185, is<PanelLabelController, SLTextComponent>()},
        {53, is<ToggleButtonController, MappableComponent<TavToggleButton>>()},
        {147, is<TriggerButtonController, MappableComponent<TavPushButton>>()},
        {52, is<RotaryController, MappableComponent<TavRotary>>()},
        {203, is<NumericValueController, MappableComponent<NumericValueDisplay>>()},
        {90, is<TableController, TableComponent>()},
        {99, is<TableController, TableComponent>()},
        {58, is<UiRectController, RectComp>()},
        {182, is<UiRectController, RectComp>()},
        {105, is<LedModuleController, LedModuleController::Comp>()},
        {19, is<CheckboxController, MappableComponent<CheckboxComp>>()},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto& op = add(c.type);
        // Picks the operators whose outlet can be watched for unwanted values: those that receive
        // signals, apart from the four types left out by number.
        const bool valueKind = dynamic_cast<signals::SignalReceiver*>(&op) != nullptr && c.type != 161 &&
                               c.type != 90 && c.type != 99 && c.type != 207;
        // Wired before the controller exists, because listen() uses up the first tick. What
        // sends() counts later can then only come from building the control or from the updates
        // after it.
        if (valueKind)
            listen(op);

        auto controller = controllerFor(op);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(c.matches(*controller));
        // Delivers the pending value updates and one frame, since a control might write its first
        // value back only then and not while it is built.
        subscriptions.dispatch();
        perFrame.callListeners();

        if (valueKind)
        {
            EXPECT_EQ(sends(op), 0);
        }
    }

    // Checked once after the loop, so a single kind that commits something while being built is
    // enough to fail.
    EXPECT_EQ(history.steps(), 0);
    EXPECT_EQ(history.performed + history.recorded, 0);
}

TEST_F(FactoryTest, TheSequencersAndTheArpeggiatorShowTheirEditorsAndOtherKindsNothing)
{
    // These live on the stack and not in the patch. They are declared before their controllers, so
    // the controllers are destroyed first.
    VisitingOperator mono(engine, 500, VisitingOperator::sequencer);
    VisitingOperator arp(engine, 501, VisitingOperator::arpeggiator);
    VisitingOperator noteSequencer(engine, 502, VisitingOperator::none);

    auto a = controllerFor(mono);
    auto b = controllerFor(arp);
    EXPECT_NE(dynamic_cast<SequencerUi*>(a->getComponent()), nullptr);
    EXPECT_NE(dynamic_cast<ArpeggiatorUi*>(b->getComponent()), nullptr);
    // A null controller is the regular answer for a kind without a control, not an error.
    EXPECT_EQ(controllerFor(noteSequencer), nullptr);
    // The recorder does not override accept() at all, which has to lead to the same result as a
    // visit to nothing.
    EXPECT_EQ(controllerFor(recorder), nullptr);
}

TEST_F(FactoryTest, ThePanelFontOfAnUnknownStyleIsTheRegularOne)
{
    struct Case
    {
        int style;
        juce::Font expected;
    };
    auto& fonts = *FontHolder::getInstance();
    // Styles 0 to 3 run from light to bold. A number outside that range, above or below, gives the
    // same font as 1.
    const Case cases[] = {{0, fonts.getLightFont()},    {1, fonts.getRegularFont()},
                          {2, fonts.getSemiboldFont()}, {3, fonts.getBoldFont()},
                          {7, fonts.getRegularFont()},  {-1, fonts.getRegularFont()}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        const auto font = panel::makePanelFont(c.style, 21.5f);
        // Only the typefaces are compared, because the expected fonts do not carry the requested
        // height; that is checked separately.
        EXPECT_EQ(font.getTypefacePtr(), c.expected.getTypefacePtr());
        EXPECT_FLOAT_EQ(font.getHeight(), 21.5f);
    }
}
