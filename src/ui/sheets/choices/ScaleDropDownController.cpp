/*
 * Lets the user pick a scale by name from the library's user and built-in scales. Only the name is
 * stored in the attribute, so the selection is found by comparing names, while item ids are worked
 * out from the library's current counts each time and are not kept. fitted() cuts library names in
 * the same way wherever they are compared with the attribute. Changes of the attribute or of the
 * library do nothing but broadcast, after which the row reads items and selection afresh.
 */
#include "ui/sheets/choices/ScaleDropDownController.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/Patch.h"
#include "timing/scales/Scales.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetRtStringAction.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/RtStringAttr.h"
#include "widgets/factories/ComponentFactories.h"

#include <typeinfo>
#include <vector>

namespace
{
// Turns a failed lookup into an exception, so the controller's attribute reference is never bound
// to null.
RtStringAttr& resolve(const Accessor<RtStringAttr>& accessor)
{
    auto* attribute = accessor.get();
    if (attribute == nullptr)
        throw std::bad_cast();
    return *attribute;
}
} // namespace

// The attribute is resolved through the accessor member, not the moved-from parameter, so accessor
// must stay declared before attribute in the class. If resolve() throws, the body is not reached
// and no listener is registered.
ScaleDropDownController::ScaleDropDownController(scale::Scales& library,
                                                 std::shared_ptr<Accessor<RtStringAttr>> access,
                                                 ActionHandler& actions,
                                                 AttributeSubscriptions& subscriptions)
    : scales(library), accessor(std::move(access)), attribute(resolve(*accessor)), handler(actions)
{
    relay.addAsync(attribute, subscriptions);
    scales.addListener(this);
}

ScaleDropDownController::~ScaleDropDownController()
{
    scales.removeListener(this);
}

std::vector<DropDown::Item> ScaleDropDownController::getItems()
{
    // User ids start after the built-in ones: with 10 built-in scales, the user scale at index 2
    // gets id 12. getSelectedItem() and setSelectedItem() rely on the same numbering.
    const int builtIns = scales.getNumBuiltInScales();

    auto custom = DropDown::Item::subMenu("Custom");
    for (int j = 0; j < scales.getNumUserScales(); ++j)
        custom.subItems.push_back(DropDown::Item::item(builtIns + j, scales.getUserScale(j)->getName()));

    auto builtIn = DropDown::Item::subMenu("Built-In");
    for (int i = 0; i < builtIns; ++i)
        builtIn.subItems.push_back(DropDown::Item::item(i, scales.getBuiltInScale(i)->getName()));

    std::vector<DropDown::Item> items{std::move(custom), std::move(builtIn)};
    if (getSelectedItem() == nonexistent)
    {
        items.push_back(DropDown::Item::separator());
        items.push_back(DropDown::Item::item(nonexistent, "(nonexistent)"));
    }
    return items;
}

int ScaleDropDownController::getSelectedItem() const
{
    std::vector<char> text(static_cast<size_t>(attribute.getCapacity()));
    attribute.copyText(text.data(), attribute.getCapacity());
    const auto stored = juce::String::fromUTF8(text.data());

    const int builtIns = scales.getNumBuiltInScales();
    for (int j = 0; j < scales.getNumUserScales(); ++j)
        if (fitted(scales.getUserScale(j)->getName()) == stored)
            return builtIns + j;

    for (int i = 0; i < builtIns; ++i)
        if (fitted(scales.getBuiltInScale(i)->getName()) == stored)
            return i;

    return nonexistent;
}

void ScaleDropDownController::setSelectedItem(int itemId)
{
    const int builtIns = scales.getNumBuiltInScales();
    juce::String name;
    // With 10 built-in and 3 user scales, 0 to 9 and 10 to 12 are accepted; 13 or nonexistent
    // (-100) leaves the attribute alone.
    if (itemId >= 0 && itemId < builtIns)
        name = scales.getBuiltInScale(itemId)->getName();
    else if (itemId >= builtIns && itemId < builtIns + scales.getNumUserScales())
        name = scales.getUserScale(itemId - builtIns)->getName();
    else
        return;

    // The module may have left the patch while its sheet is still up.
    if (name.isEmpty() || !sheetrows::isReachable(*accessor) || fitted(name) == attribute.getText())
        return;

    // The action gets the full name, but the check above compared the fitted one, so choosing
    // again a scale whose name was cut records no further step.
    handler.performAction(makeSetRtStringAction(accessor, name.toRawUTF8()), false);
}

void ScaleDropDownController::attributeChanged(PersistableAttribute&)
{
    broadcast();
}

void ScaleDropDownController::broadcasterChanged(Broadcaster&)
{
    broadcast();
}

juce::String ScaleDropDownController::fitted(const juce::String& name) const
{
    const char* utf8 = name.toRawUTF8();
    // One byte of the capacity is kept back for the terminator: a capacity of 8 leaves 7 bytes, so
    // a name of four two-byte characters is cut to three, 6 bytes.
    return juce::String::fromUTF8(utf8, RtStringAttr::fittingLength(utf8, attribute.getCapacity() - 1));
}

namespace enumrows
{
std::unique_ptr<DropDownProperty> makeScaleProperty(const EnumRowContext& context, scale::Scales& scales)
{
    const OperatorAttributeAccessorFactory accessors(context.patch, context.operatorId);
    std::shared_ptr<Accessor<RtStringAttr>> accessor = accessors.create<RtStringAttr>("scale");
    auto row = std::make_unique<DropDownProperty>(
        "Scale", 1,
        std::make_unique<ScaleDropDownController>(scales, std::move(accessor), context.handler,
                                                  context.subscriptions),
        component::makeRoundedDropDown());
    addPinToggle(context, *row, "Scale");
    return row;
}
} // namespace enumrows
