/*
 * Places a pin's eye on a property row by finding the row's concrete type and handing it the eye
 * with a layout function, and builds the owner id of an operator's mapping targets.
 */
#include "ui/sheets/sequencers/SequencerRows.h"

#include "ui/sheets/modules/PinRows.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SpinnerProperty.h"

namespace sequencerrows
{
namespace
{
// The right edge is fixed at x = 130 and the left edge follows from the height: a label 20 high
// gives a 20 by 20 square from x = 110.
void placeAtLabelEnd(PropertyEditor& row, juce::Component& component)
{
    const auto label = row.getLabelBounds();
    const int h = label.getHeight();
    component.setBounds(130 - h, label.getY(), h, h);
}
} // namespace

void attachPinToggle(PropertyEditor& row, ActionHandler& handler, Patch& patch, int operatorId,
                     const juce::String& category)
{
    auto eye = makeShowPropertyPinComp(handler, patch, operatorId, category);
    // A row of any other type gets no eye and stops at the assertion in a debug build.
    if (auto* slider = dynamic_cast<HorizontalSliderProperty*>(&row))
        slider->addComponent(std::move(eye), placeAtLabelEnd);
    else if (auto* spinner = dynamic_cast<SpinnerProperty*>(&row))
        spinner->addComponent(std::move(eye), placeAtLabelEnd);
    else if (auto* box = dynamic_cast<BoolProperty*>(&row))
        box->addComponent(std::move(eye), placeAtLabelEnd);
    else if (auto* dropDown = dynamic_cast<DropDownProperty*>(&row))
        dropDown->addComponent(std::move(eye), placeAtLabelEnd);
    else
        jassertfalse;
}

juce::String ownerIdOf(int operatorId)
{
    return "module-" + juce::String(operatorId);
}
} // namespace sequencerrows
