/*
 * Turns each value received at the inlet into an event for the mappings that listen to this
 * module. The constructor sets up the inlet, builds the provider and lists it with the internal
 * mapping sources; release() takes it off again. doReceive() posts the event under the module's
 * id, the id that sources made by the provider compare against, then dispatches the event queue
 * before returning. The provider and its sources share one name string, so a rename also reaches
 * sources already made.
 */
#include "operators/mapping/InternalMapperOperator.h"

#include "foundation/queues/InnerEventQueue.h"
#include "mappings/base/InternalMappingSources.h"
#include "mappings/modules/InternalSourceEvents.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttrString.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>

namespace operators
{

class InternalMapperOperator::SourceProviderImpl::InternalSource final : public controller::Source
{
public:
    InternalSource(const controller::Tag& tag, int operatorId, Kind kind, std::shared_ptr<juce::String> name)
        : Source(tag), operatorId(operatorId), kind(kind), name(std::move(name))
    {
    }

    juce::String getDescription(bool) const override { return *name; }
    // The cast goes by number, so the values of the operator's Kind must stay in step with those
    // of controller::SourceKind.
    controller::SourceKind getKind() const override { return static_cast<controller::SourceKind>(kind); }
    bool matchesInternal(int sourceId) const override { return sourceId == operatorId; }
    controller::MatchKey getMatchKey() const override
    {
        return {controller::MatchKey::Kind::internal, 0, operatorId};
    }

private:
    const int operatorId;
    const Kind kind;
    // Shared ownership keeps the last name readable once the provider is gone. The id is copied,
    // so nothing here refers back to the operator.
    std::shared_ptr<juce::String> name;
};

//==============================================================================
InternalMapperOperator::SourceProviderImpl::SourceProviderImpl(Operator& opToUse, Kind kindToUse)
    : op(opToUse), kind(kindToUse), name(std::make_shared<juce::String>(opToUse.getName()))
{
    // Without a name attribute no rename is relayed, and the name stays as read at construction.
    if (auto* attribute = op.getNameAttribute())
        relay.add(*attribute);
}

int InternalMapperOperator::SourceProviderImpl::getModuleId() const
{
    return op.getId();
}

juce::String InternalMapperOperator::SourceProviderImpl::getModuleName() const
{
    return *name;
}

std::unique_ptr<controller::Source>
InternalMapperOperator::SourceProviderImpl::createSource(const controller::Tag& tag)
{
    return std::make_unique<InternalSource>(tag, op.getId(), kind, name);
}

// Writes into the shared string before broadcasting, so a listener that asks for the name gets the
// new one.
void InternalMapperOperator::SourceProviderImpl::attributeChanged(PersistableAttribute&)
{
    *name = op.getName();
    broadcast();
}

//==============================================================================
InternalMapperOperator::InternalMapperOperator(int id, int serial, TypeId type, Operator* parent,
                                               const CommonOpObjs& common, Kind kindToUse,
                                               controller::InternalMappingSources* sourcesToUse,
                                               controller::InternalSourceEvents* eventsToUse)
    : Operator(id, serial, type, parent, common), kind(kindToUse), sources(sourcesToUse), events(eventsToUse)
{
    setIconNumber(14);
    getInlets()->addPin(0, "value", Pins::data, true);
    if (kind == Kind::numeric)
        addInletMatcher(0, "value", vm::makeFloatMatcher());
    else if (kind == Kind::boolean)
        addInletMatcher(0, "value", vm::makeAutoBooleanMatcher());

    provider = std::make_unique<SourceProviderImpl>(*this, kind);
    if (sources != nullptr)
    {
        // The provider has to exist before it is listed. The flag records that release() has an
        // entry to remove, and also implies that sources is not null.
        sources->add(*provider);
        listed = true;
    }
}

InternalMapperOperator::~InternalMapperOperator()
{
    // Covers destruction without an earlier release(). The provider is still alive here, as
    // members are destroyed after this body.
    release();
}

controller::SourceProvider* InternalMapperOperator::getSourceProvider()
{
    return provider.get();
}

void InternalMapperOperator::release()
{
    if (!listed)
        return;
    listed = false;
    sources->remove(*provider);
}

bool InternalMapperOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    if (events != nullptr)
    {
        switch (kind)
        {
        case Kind::numeric:
            // An input of 1.7 is posted as 1.0 and -0.2 as 0.0.
            events->handleInternalValue(getId(), std::clamp(vm::toDouble(value), 0.0, 1.0));
            break;
        case Kind::boolean:
            events->handleInternalBoolean(getId(), vm::toBool(value));
            break;
        case Kind::trigger:
            events->handleInternalTrigger(getId());
            break;
        }
    }

    // The mappings just posted act within this dispatch.
    if (auto* queue = getEventQueue())
        queue->dispatch(state);
    return true;
}

} // namespace operators
