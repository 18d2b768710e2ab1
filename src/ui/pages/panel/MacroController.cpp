/*
 * Paints a macro's rectangle from five attributes of its operator and follows the panel's edit
 * mode. The attributes are looked up once by name and then kept as references, so the operator
 * must outlive the component. Attribute changes arrive through the relay, edit-mode changes
 * through the settings' broadcasts.
 */
#include "ui/pages/panel/MacroController.h"

#include "operators/MacroOperator.h"
#include "patch/settings/DashboardSettings.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/gfx/ScaledDrawing.h"

#include <stdexcept>

namespace panel
{
namespace
{
template <typename T>
T& attributeOf(Operator& op, const char* name)
{
    // A missing name and an attribute of another type both give null here, and so both end in the
    // exception.
    auto* found = dynamic_cast<T*>(op.findPersistable(name));
    if (found == nullptr)
        throw std::logic_error(std::string("macro control: no attribute ") + name);
    return *found;
}
} // namespace

MacroUi::MacroUi(Operator& op, DashboardSettings& settings)
    : isFilled(attributeOf<AttrBool>(op, "isFilled")),
      fillColour(attributeOf<ColourProperty>(op, "fillColour")),
      isStroked(attributeOf<AttrBool>(op, "isStroked")),
      strokeColour(attributeOf<ColourProperty>(op, "strokeColour")),
      strokeThickness(attributeOf<CnAttrInt>(op, "strokeThickness")), settings(settings),
      editFlag(settings.getEditMode() == 1)
{
    // Listening starts after all lookups have succeeded; a lookup that throws leaves no
    // registration behind.
    relay.add(isFilled);
    relay.add(fillColour);
    relay.add(isStroked);
    relay.add(strokeColour);
    relay.add(strokeThickness);
    settings.addListener(this);
}

MacroUi::~MacroUi()
{
    settings.removeListener(this);
}

void MacroUi::broadcasterChanged(Broadcaster&)
{
    const bool now = settings.getEditMode() == 1;
    // The broadcast does not say what changed, so the flag is compared to skip repaints for other
    // settings.
    if (now == editFlag)
        return;
    editFlag = now;
    ++editRepaints;
    repaint();
}

void MacroUi::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    if (isFilled.getValue())
    {
        g.setColour(fillColour.getColour());
        g.fillRect(b);
    }
    // A thickness of 0 draws no outline even when isStroked is set.
    if (isStroked.getValue() && strokeThickness.getValue() > 0)
    {
        g.setColour(strokeColour.getColour());
        g.drawRect(b, (float)strokeThickness.getValue());
    }
}

void MacroUi::paintOverChildren(juce::Graphics& g)
{
    if (editFlag)
        drawDashedFrame(g, getLocalBounds());
}

MacroController::MacroController(const PanelServices& s, MacroOperator& op, DashboardSettings& settings)
    : ControllerBase(s, op), macro(own(std::make_unique<MacroUi>(op, settings)))
{
}

} // namespace panel
