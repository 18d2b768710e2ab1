/*
 * Lets a mapping drive a patch: each module offers one kind of sink, and what a mapping sets on
 * that sink leaves through the module's outlet as a float, a boolean or a signal. Module and sinks
 * share a DestinationLink that holds the object factory, the outlet and, for the numeric kind, the
 * range. Sinks may outlive the module, so they reach outlet and range through the link and test
 * for null at each use. The module releases the link when it is released or destroyed, and from
 * then on its sinks send nothing.
 */
#include "operators/mapping/DestinationModules.h"

#include "foundation/text/LexicalConverters.h"
#include "foundation/text/NumericHelpers.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/modules/SinkFactoryOf.h"
#include "mappings/modules/SinkMatcher.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ObjectFactory.h"

namespace operators
{

namespace
{
constexpr int destinationIcon = 14;

/** Sends a value through the module's outlet while the module is in the patch. */
void sendThrough(DestinationLink& link, const vm::Object* (*make)(vm::ObjectFactory&, double), double value,
                 dataflow::CallState& state)
{
    // One load serves both the test and the send, so the pointer tested is the pointer used. The
    // value is made after the test, so nothing is created for a module that is gone.
    if (auto* outlet = link.outlet.load(std::memory_order_seq_cst))
        outlet->send(make(link.factory, value), state);
}

// The numeric kind: snaps each value to the module's range before sending it as a float.
class NumericDestinationSink final : public controller::Sink, public controller::NumericResponse
{
public:
    NumericDestinationSink(const controller::Tag& tag, std::shared_ptr<DestinationLink> linkToUse)
        : Sink(tag), link(std::move(linkToUse))
    {
        if (auto* range = link->range.load())
        {
            const auto values = range->getRange();
            // Copies the three numbers instead of keeping the pointer, which belongs to the
            // module.
            lastRange = std::make_unique<controller::Range>(values.minimum, values.maximum, values.interval);
        }
        else
        {
            // The same limits the module gives a new range, for a sink made when the link has
            // none.
            lastRange = std::make_unique<controller::Range>(0.0, 100.0, 1.0);
        }
    }

    juce::String getName() const override { return "target"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }

    // Values are passed on and not stored, so there is nothing to read back; the 0.0 below merely
    // fills the return.
    bool hasValue() const override { return false; }
    double getValue() const override { return 0.0; }

    const controller::Range& getRange() const override
    {
        // Once the module is gone its range is too: the values it had when the sink was made stand in.
        auto* range = link->range.load(std::memory_order_seq_cst);
        return range != nullptr ? *range : *lastRange;
    }

    const LexicalConverter<double>* getConverter() const override { return lexical::decimal(); }

    double fromNormalised(double proportion) const override
    {
        // Goes through getRange(), so a proportion can still be converted after the module has
        // gone, using the stored limits. With the module's initial range the helper gets 0, 100
        // and 1.
        const auto r = getRange().getRange();
        return proportionToSnappedValue(proportion, r.minimum, r.maximum, r.interval);
    }

    void setValue(double value, dataflow::CallState& state) override
    {
        // Reads the link directly instead of calling getRange(): here a missing range means that
        // the module is gone and nothing should be sent, so the stored limits must not stand in.
        auto* range = link->range.load(std::memory_order_seq_cst);
        if (range == nullptr)
            return;
        const auto r = range->getRange();
        sendThrough(
            *link, [](vm::ObjectFactory& f, double v) -> const vm::Object* { return f.makeFloat(v); },
            snapToInterval(value, r.minimum, r.maximum, r.interval), state);
    }

private:
    std::shared_ptr<DestinationLink> link;
    // A member because getRange() returns a reference to it, which has to stay valid after the
    // call.
    std::unique_ptr<controller::Range> lastRange;
};

// The boolean kind: needs no range and, like the numeric one, reports no state of its own.
class BooleanDestinationSink final : public controller::Sink, public controller::BooleanResponse
{
public:
    BooleanDestinationSink(const controller::Tag& tag, std::shared_ptr<DestinationLink> linkToUse)
        : Sink(tag), link(std::move(linkToUse))
    {
    }

    juce::String getName() const override { return "target"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }

    bool hasState() const override { return false; }
    bool getState() const override { return false; }

    void setState(bool state, dataflow::CallState& callState) override
    {
        // sendThrough() carries a double for all kinds, so true travels as 1.0 and is turned back
        // by the comparison with 0.0.
        sendThrough(
            *link, [](vm::ObjectFactory& f, double v) -> const vm::Object* { return f.makeBool(v != 0.0); },
            state ? 1.0 : 0.0, callState);
    }

private:
    std::shared_ptr<DestinationLink> link;
};

class TriggerDestinationSink final : public controller::Sink, public controller::TriggerResponse
{
public:
    TriggerDestinationSink(const controller::Tag& tag, std::shared_ptr<DestinationLink> linkToUse)
        : Sink(tag), link(std::move(linkToUse))
    {
    }

    juce::String getName() const override { return "target"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::trigger;
    }

    void trigger(dataflow::CallState& state) override
    {
        // A signal has no content; the 0.0 fills the shared parameter and the lambda ignores it.
        sendThrough(
            *link, [](vm::ObjectFactory& f, double) -> const vm::Object* { return f.makeSignal(); }, 0.0,
            state);
    }

private:
    std::shared_ptr<DestinationLink> link;
};

// The module's own link stands in for the provider's: the sinks outlive the module through it.
template <class TheSink>
using DestinationSinkFactory =
    module::SinkFactoryOf<TheSink, module::ProviderLink::ignored, std::shared_ptr<DestinationLink>>;

using NumericMappingDestSinkFactory = DestinationSinkFactory<NumericDestinationSink>;
using BooleanMappingDestSinkFactory = DestinationSinkFactory<BooleanDestinationSink>;
using TriggerMappingDestSinkFactory = DestinationSinkFactory<TriggerDestinationSink>;
} // namespace

DestinationModule::DestinationModule(int id, int serial, TypeId type, Operator* parent,
                                     const CommonOpObjs& common, Kind kind, AsyncBroadcaster* refresh)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(destinationIcon);
    getPropertiesSettings()->addDefaultOpenGroup("Mapping");
    getOutlets()->addPin(0, {}, Pins::data, false);
    auto* outlet = createOutlet(0);

    // For the boolean and trigger kinds range stays null, and the link is built with that null.
    if (kind == Kind::numeric)
    {
        range = addPersistable("range", std::make_unique<controller::Range>(0.0, 100.0, 1.0));
        range->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    }

    // Has to follow the creation of the outlet and the range, because the link takes both pointers
    // as they are now. The factories below each get a share of it.
    link = std::make_shared<DestinationLink>(*common.factory, outlet, range);
    module::SinkFactory* factory = nullptr;
    switch (kind)
    {
    case Kind::numeric:
        factory = new NumericMappingDestSinkFactory(link);
        break;
    case Kind::boolean:
        factory = new BooleanMappingDestSinkFactory(link);
        break;
    case Kind::trigger:
        factory = new TriggerMappingDestSinkFactory(link);
        break;
    }
    provider.addSink(module::makeAnySinkMatcher(), factory);
}

DestinationModule::~DestinationModule()
{
    // Repeats release() for a module destroyed without it; sinks still holding the link would
    // otherwise reach an outlet and a range that no longer exist.
    link->release();
}

void DestinationModule::release()
{
    link->release();
}

} // namespace operators
