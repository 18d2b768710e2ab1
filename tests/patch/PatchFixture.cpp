/*
 * Gives the patch tests a real patch whose operators are small and have known pins. The fixture
 * opens the patch with a TestFactory, which turns a type number into an operator. A MacroOp starts
 * without pins and gains or loses them as pin modules are added to or removed from its inner
 * level.
 */
#include "PatchFixture.h"

#include "patch/dataflow/CallState.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/PodAttrBase.h"

#include "patch/descriptors/ModuleTypeInfo.h"

namespace patchtest
{

// Nothing here sets it back to zero, so only the order between two values counts, not a value
// itself.
int postCreateCounter = 0;
int liveTestOps = 0;

PlainOp::PlainOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : TestOp(id, serial, type, parent, common)
{
    // The third argument is the pin's kind: 0 for data, 1 for MIDI.
    getInlets()->addPin(0, "a", 0, false);
    getInlets()->addPin(1, "b", 0, true);
    getInlets()->addPin(5, "midi", 1, true);
    getOutlets()->addPin(0, "", 0, false);
    getOutlets()->addPin(5, "midi", 1, false);

    if (type == panelType)
    {
        addPersistable("ShowUiOnPanel", std::make_unique<AttrBool>(false));
        addPersistable("PanelBounds", std::make_unique<AreaAttribute>(juce::Rectangle<int>(0, 0, 70, 70)));
    }

    if (type == sequencerType)
        addPersistable("patternConduct", std::make_unique<AttrEnum>(3, 0));
}

bool PlainOp::isShownOnPanel()
{
    auto* shown = dynamic_cast<AttrBool*>(findPersistable("ShowUiOnPanel"));
    // Types without the attribute give null here and so read as hidden.
    return shown != nullptr && shown->getValue();
}

AreaAttribute* PlainOp::getPanelBounds()
{
    return dynamic_cast<AreaAttribute*>(findPersistable("PanelBounds"));
}

MacroOp::MacroOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : TestOp(id, serial, type, parent, common)
{
}

void MacroOp::operatorAdded(Operator* op)
{
    // An addition on another level must not give this macro a pin.
    if (op->getParent() != this)
        return;

    // A module with id 4 becomes the macro's pin 4; inner operators that are no pin modules add
    // nothing.
    if (operators::isMacroInlet(op->getType()))
        getInlets()->addPin(op->getId(), op->getName(), op->getType() == midiInletModule ? 1 : 0, true);
    else if (operators::isMacroOutlet(op->getType()))
        getOutlets()->addPin(op->getId(), op->getName(), op->getType() == midiOutletModule ? 1 : 0, false);
}

void MacroOp::operatorRemoved(Operator* op)
{
    if (op->getParent() != this)
        return;

    // Both sides are asked without a look at the type, since the id is a pin on one side at most.
    getInlets()->removePin(op->getId());
    getOutlets()->removePin(op->getId());
}

PinModule::PinModule(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : TestOp(id, serial, type, parent, common)
{
    const int pinType = (type == midiInletModule || type == midiOutletModule) ? 1 : 0;

    // The pin faces into the macro: an inlet module passes values on to the inner level, so its
    // own pin is an outlet.
    if (operators::isMacroInlet(type))
        getOutlets()->addPin(0, "", pinType, false);
    else
        getInlets()->addPin(0, "", pinType, true);
}

std::unique_ptr<Operator> TestFactory::createOperator(int id, int serial, operators::TypeId type,
                                                      Operator* parent)
{
    switch (type)
    {
    case macroType:
        return std::make_unique<MacroOp>(id, serial, type, parent, common);
    case dataInletModule:
    case dataOutletModule:
    case midiInletModule:
    case midiOutletModule:
        return std::make_unique<PinModule>(id, serial, type, parent, common);
    case plainType:
    case panelType:
    case sequencerType:
        return std::make_unique<PlainOp>(id, serial, type, parent, common);
    // A type such as 46 gives no operator, which the tests use to see a creation refused.
    default:
        return nullptr;
    }
}

std::string CollectionLog::text(const patch::CableId& c)
{
    // A cable of kind 0 from outlet 0 of operator 1 to inlet 0 of operator 2 reads 1:0>2:0/0.
    return std::to_string(c.getSourceId()) + ":" + std::to_string(c.getOutlet()) + ">" +
           std::to_string(c.getDestinationId()) + ":" + std::to_string(c.getInlet()) + "/" +
           std::to_string(c.getKind());
}

PatchFixture::PatchFixture() : TestPatch(4 * 1024 * 1024, 32768)
{
    console.setEnabled(true);
    openPatch(std::make_unique<TestFactory>(common));
}

std::vector<int> PatchFixture::idsIn(int parentId)
{
    std::vector<int> ids;

    for (auto* op : patch->getOperatorsIn(parentId))
        ids.push_back(op->getId());

    return ids;
}

std::vector<std::string> PatchFixture::consoleTexts()
{
    std::vector<std::string> texts;

    for (auto& message : console.readAll())
        texts.push_back(message.second);

    return texts;
}

} // namespace patchtest
