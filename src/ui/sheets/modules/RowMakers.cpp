/*
 * Builds the rows of module sheets from an operator's attribute names. The row makers share one
 * path: an accessor is created for the name, a controller is made around it, and the property row
 * takes over the controller together with its widget. PropertyFactory methods hand the finished
 * row back to the caller, whereas addDefaultArgProps() and addRangeGroup() create a group in the
 * sheet and fill it themselves. The remaining helpers supply drop-down texts and place components
 * in rows and headers.
 */
#include "ui/sheets/modules/RowMakers.h"

#include "foundation/notification/SignalReceiver.h"
#include "foundation/text/TextHelpers.h"
#include "patch/Patch.h"
#include "patch/operators/AccessOpAsType.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Arguments.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/RangeSpinnerControllers.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{
// T stands only in the return type and cannot be deduced, so each call names the attribute kind it
// expects.
template <typename T>
std::shared_ptr<Accessor<T>> access(const OperatorAttributeAccessorFactory& accessors,
                                    const juce::String& name)
{
    return accessors.create<T>(name);
}

std::unique_ptr<TextProperty> makeTextRow(const juce::String& label, int flags, ActionHandler& handler,
                                          std::shared_ptr<Accessor<AttrString>> accessor)
{
    return std::make_unique<TextProperty>(
        label, flags, std::make_unique<TextAttributeController>(std::move(accessor), handler),
        std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable);
}
} // namespace

std::unique_ptr<SpinnerProperty> PropertyFactory::makeDoubleSpinner(const juce::String& label, int flags,
                                                                    const juce::String& name, double interval,
                                                                    const juce::String& suffix) const
{
    // The controller takes the suffix before the interval, the reverse of this method's own
    // parameter order.
    auto controller = std::make_unique<SpinnerController<CnAttrDouble>>(
        access<CnAttrDouble>(accessors, name), SyncNotification(), handler, suffix, interval);
    return std::make_unique<SpinnerProperty>(label, flags, std::move(controller),
                                             component::makeStandardSpinner());
}

std::unique_ptr<SpinnerProperty> PropertyFactory::makeDoubleSpinner(const juce::String& label, int flags,
                                                                    const juce::String& name,
                                                                    const juce::String& suffix) const
{
    // Five arguments select the overload above, so this call does not come back to itself.
    return makeDoubleSpinner(label, flags, name, 0.0, suffix);
}

std::unique_ptr<SpinnerProperty> PropertyFactory::makeIntSpinner(const juce::String& label, int flags,
                                                                 const juce::String& name,
                                                                 const juce::String& suffix) const
{
    // Same path as for doubles, but the interval is fixed at 1.0 instead of being chosen by the
    // caller.
    auto controller = std::make_unique<SpinnerController<CnAttrInt>>(
        access<CnAttrInt>(accessors, name), SyncNotification(), handler, suffix, 1.0);
    return std::make_unique<SpinnerProperty>(label, flags, std::move(controller),
                                             component::makeStandardSpinner());
}

std::unique_ptr<ColourSwatchProperty> PropertyFactory::makeColourSwatch(const juce::String& label, int flags,
                                                                        const juce::String& name,
                                                                        bool hasAlpha) const
{
    auto controller = std::make_unique<ColourAttributeController>(
        handler, access<ColourProperty>(accessors, name), hasAlpha);
    return std::make_unique<ColourSwatchProperty>(label, flags, std::move(controller), pickerParent);
}

std::unique_ptr<TextProperty> PropertyFactory::makeText(const juce::String& label,
                                                        const juce::String& name) const
{
    return makeTextRow(label, 3, handler, access<AttrString>(accessors, name));
}

PropertyFactory makePropertyFactory(ModuleSheetEditor& editor, Operator& op)
{
    // The braces fill the struct by position, so their order must follow its declaration: patch,
    // op, accessors, handler, pickerParent. All but accessors are references, so the factory must
    // not outlive the editor or the operator.
    return PropertyFactory{editor.getPatch(), op,
                           OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()),
                           editor.getActionHandler(), editor.getMainComponent()};
}

void addDefaultArgProps(Operator& op, ModuleProperties& sheet, ModuleSheetEditor& editor)
{
    auto& arguments = op.getArguments();
    // Leaving before addGroup() keeps an empty "Argument Defaults" group out of the sheet.
    if (arguments.getNumArguments() == 0)
        return;

    OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());
    auto* group = sheet.addGroup("Argument Defaults");
    for (int n = 0; n < arguments.getNumArguments(); ++n)
    {
        // Position n gives an argument's inlet and that inlet gives its name, which is why the
        // rows follow inlet order. The raw name is the key for the attribute; the title-cased copy
        // serves only as the label and must not be used for the lookup.
        const auto name = arguments.getArgumentName(arguments.getInletAt(n));
        group->addProperty(makeTextRow(text::toTitleCase(name), 1, editor.getActionHandler(),
                                       access<AttrString>(accessors, name)));
    }
}

PropertiesDisplay::Group* addRangeGroup(const juce::String& groupName, ModuleProperties& sheet,
                                        const juce::String& rangeName, bool withDefault)
{
    auto& editor = sheet.getModuleEditor();
    auto& op = sheet.getOperator();
    OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());

    auto* group = sheet.addGroup(groupName);
    // One accessor to the operator as a signal receiver serves all three range rows. Each
    // controller holds a share of it, so it stays alive after this function returns.
    auto receiver =
        std::make_shared<patch::AccessOpAsType<signals::SignalReceiver>>(editor.getPatch(), op.getId());

    static const char* const labels[] = {"Minimum", "Maximum", "Interval"};
    // The index picks both the label and the range member, so the labels must keep the order of
    // the members. With member = 2 the row is called "Interval" and its controller reads and sets
    // values.interval.
    for (int member = 0; member < 3; ++member)
    {
        auto controller = std::make_unique<SignallingRangeSpinnerController>(
            access<controller::Range>(accessors, rangeName), receiver, member,
            AsyncNotification(editor.getAttributeSubscriptions()), editor.getActionHandler());
        group->addProperty(std::make_unique<SpinnerProperty>(labels[member], 1, std::move(controller),
                                                             component::makeStandardSpinner()));
    }

    if (withDefault)
    {
        // This row looks up "default" whatever rangeName is, and its controller is given no
        // receiver, unlike those of the three range rows.
        auto controller = std::make_unique<UnboundedSpinnerController<AttrDouble>>(
            access<AttrDouble>(accessors, "default"), SyncNotification(), editor.getActionHandler(),
            juce::String(), 0.0);
        group->addProperty(std::make_unique<SpinnerProperty>("Default", 1, std::move(controller),
                                                             component::makeStandardSpinner()));
    }
    return group;
}

juce::StringArray makeConverterChoices(const LexicalConverter<double>& converter)
{
    juce::StringArray choices;
    // Steps run from 0 to getNumSteps() - 1: three steps give the texts of 0, 1 and 2, and no
    // steps give an empty list.
    for (int i = 0; i < converter.getNumSteps(); ++i)
        choices.add(converter.toText(i));
    return choices;
}

juce::StringArray makeFontWeightChoices()
{
    return {"Light", "Regular", "Semibold", "Bold"};
}

void placeSideSquare(PropertyEditor* row, juce::Component* component)
{
    const auto editor = row->getEditorBounds();
    const int h = editor.getHeight();
    // The right edge is fixed and the square grows to the left. With an editor area 24 high, x is
    // 130 - 24 = 106 and the square spans 106 to 130.
    component->setBounds(130 - h, editor.getY(), h, h);
}

void placeSmallHeaderButton(juce::Component* component, juce::Rectangle<int> header)
{
    // For a header ending at x 300, the button spans 279 to 297, leaving 3 pixels on the right.
    // With 3 pixels above it, it is centred vertically in a header 24 high.
    component->setBounds(header.getRight() - 21, header.getY() + 3, 18, 18);
}

void placeHeaderButton(juce::Component* component, juce::Rectangle<int> header)
{
    // For a header ending at x 300, the button spans 278 to 298, leaving 2 pixels. It too is
    // centred in a header 24 high, as 2 + 20 + 2 = 24.
    component->setBounds(header.getRight() - 22, header.getY() + 2, 20, 20);
}
