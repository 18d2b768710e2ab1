/*
 * Turns numbers arriving at one inlet into levels on a CV output channel and holds a use of that
 * channel meanwhile. The cached output and the claimed channel are atomics shared by the threads:
 * the constructor and attributeChanged() set them through claim(), doReceive() just loads them,
 * and release() gives the channel back.
 */
#include "operators/io/CvOutOperator.h"

#include "core/runtime/CvOutput.h"
#include "patch/pins/Pins.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace operators
{

CvOutOperator::CvOutOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             CvOutputSource* outputsToUse)
    : Operator(id, serial, type, parent, common), outputs(outputsToUse)
{
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    getInlets()->addPin(0, "value", Pins::data, true);
    addInletMatcher(0, "value", vm::makeFloatMatcher());

    channel = addPersistable("channel", std::make_unique<CnAttrInt>(1, 1, CvOutput::numChannels));
    channel->addNotifier(std::make_unique<SyncNotifier>());
    channel->addNotifier(std::make_unique<CallbackNotifier>(this));

    claim(channel->getValue());
}

CvOutput* CvOutOperator::findOutput() noexcept
{
    auto* found = output.load(std::memory_order_acquire);
    // A null answer is not remembered, so the source is asked again on the next call.
    if (found == nullptr && outputs != nullptr)
    {
        found = outputs->getCvOutput();
        output.store(found, std::memory_order_release);
    }
    return found;
}

void CvOutOperator::claim(int newChannel)
{
    auto* target = findOutput();
    if (target == nullptr)
        return;

    // The new channel gains its user before the old one loses its own, so claiming the same
    // channel again never leaves it without this user. Channel 5 is index 4 in the output.
    const int previous = claimedChannel.load(std::memory_order_acquire);
    if (newChannel > 0)
        target->addUser(newChannel - 1);
    claimedChannel.store(newChannel, std::memory_order_release);
    if (previous > 0)
        target->removeUser(previous - 1);
    outputs->cvChannelsChanged();
}

bool CvOutOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const int claimed = claimedChannel.load(std::memory_order_acquire);
    auto* target = output.load(std::memory_order_acquire);
    if (target != nullptr && claimed > 0)
        target->setLevel(claimed - 1, static_cast<float>(vm::toDouble(value)), state.sampleOffset);
    return true;
}

void CvOutOperator::attributeChanged(Attribute& changed)
{
    if (&changed == channel)
        claim(channel->getValue());
}

void CvOutOperator::release()
{
    auto* target = findOutput();
    if (target == nullptr)
        return;

    // Swapping in -1 first makes later doReceive() calls write nothing and leaves a second
    // release() no user to remove.
    const int previous = claimedChannel.exchange(-1, std::memory_order_acq_rel);
    if (previous > 0)
        target->removeUser(previous - 1);
    outputs->cvChannelsChanged();
}

} // namespace operators
