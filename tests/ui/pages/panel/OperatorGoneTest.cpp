/*
 * Checks that a control stays harmless when its operator is deleted while the control is still
 * alive. For each type a controller is built, the operator is removed from the patch, and a
 * typical gesture and a frame tick follow. Neither may throw, and the history must stay empty over
 * all the types.
 */
#include "PanelRig.h"

#include "operators/panel/ButtonOperators.h"
#include "operators/panel/ComboOperator.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/TableOperator.h"
#include "operators/panel/XyPad1Operator.h"
#include "ui/pages/panel/ComboController.h"
#include "ui/pages/panel/MultiValueControllers.h"
#include "ui/pages/panel/NumericValueController.h"

#include <functional>

using namespace panelrig;

namespace
{
using OperatorGoneTest = PanelFixture;
} // namespace

TEST_F(OperatorGoneTest, AControlWhoseOperatorLeftThePatchDoesNothingAndNeverThrows)
{
    struct Case
    {
        int type;
        std::function<void(SubComponentController&)> gesture;
    };
    // The points are local to the widget and lie within the 60 x 60 it is given below. The combo
    // box and the number display are driven through their own setters instead of the mouse.
    const Case cases[] = {
        {53,
         [](SubComponentController& c) {
             click(*c.getComponent(), {30, 15});
         }},
        {19,
         [](SubComponentController& c) {
             click(*c.getComponent(), {30, 15});
         }},
        {147,
         [](SubComponentController& c) {
             click(*c.getComponent(), {30, 15});
         }},
        {52,
         [](SubComponentController& c) {
             drag(*c.getComponent(), {30, 30}, {{30, 10}});
         }},
        {158,
         [](SubComponentController& c) {
             drag(*c.getComponent(), {30, 30}, {{50, 10}});
         }},
        {161,
         [](SubComponentController& c) {
             drag(*c.getComponent(), {5, 5}, {{25, 5}});
         }},
        {90,
         [](SubComponentController& c) {
             drag(*c.getComponent(), {5, 5}, {{25, 5}});
         }},
        {103,
         [](SubComponentController& c) {
             drag(*c.getComponent(), {5, 50}, {{25, 50}});
         }},
        {198, [](SubComponentController& c)
         { dynamic_cast<panel::ComboController&>(c).getDropDown().setSelectedId(1, true); }},
        {203, [](SubComponentController& c)
         { dynamic_cast<panel::NumericValueController&>(c).getDisplay().setValueFromText("12"); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto& op = add(c.type);
        auto controller = controllerFor(op);
        ASSERT_NE(controller, nullptr);
        // Sized while the operator still exists, so that the layout is done and only the gesture
        // meets the missing operator.
        controller->getComponent()->setSize(60, 60);
        // From here on the operator reference must not be used; only the controller lives on.
        patch->deleteOperator(op.getId());

        EXPECT_NO_THROW(c.gesture(*controller));
        // A control may put off work to the next frame, so the tick has to cope with the missing
        // operator too.
        EXPECT_NO_THROW(perFrame.callListeners());
    }

    // A gesture that reached the history would leave a step for an operator that undo could no
    // longer find.
    EXPECT_EQ(history.steps(), 0);
    EXPECT_EQ(history.performed + history.recorded, 0);
}
