#pragma once

#include "mappings/modules/ModuleSinkProvider.h"
#include "patch/operators/Operator.h"

#include <atomic>
#include <memory>

class AsyncBroadcaster;

namespace controller
{
class Range;
}

namespace operators
{

/**
    What a destination module's sinks drive: the module's outlet, and for the
    numeric kind its range. Shared between the module and the sinks, which
    live inside mappings and may outlive the module: when the module leaves
    the patch it lets go of its sinks first (release()), and from then on they
    do nothing. Sinks act on the audio thread; the links are cut on the message
    thread before the module's last snapshot is gone, so a call in flight
    still finds the module alive.
*/
struct DestinationLink
{
    DestinationLink(vm::ObjectFactory& factoryToUse, Outlet* outletToUse, const controller::Range* rangeToUse) noexcept
        : factory(factoryToUse), outlet(outletToUse), range(rangeToUse)
    {
    }

    void release() noexcept
    {
        outlet.store(nullptr, std::memory_order_seq_cst);
        range.store(nullptr, std::memory_order_seq_cst);
    }

    vm::ObjectFactory& factory;
    std::atomic<Outlet*> outlet;
    std::atomic<const controller::Range*> range;
};

/**
    The modules that are mapping targets as a whole: "numeric destination"
    (286), "boolean destination" (51) and "trigger destination" (287). A
    mapping to the module sends what it sets (a number snapped into "range", a
    boolean, a signal) through the outlet, within the mapping's dispatch.
    Their sink provider accepts every tag of their owner id.
*/
class DestinationModule final : public Operator
{
public:
    enum class Kind
    {
        numeric,
        boolean,
        trigger
    };

    DestinationModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, Kind kind,
                      AsyncBroadcaster* refresh);
    ~DestinationModule() override;

    controller::SinkProvider* getSinkProvider() override { return &provider; }
    void release() override;

    /** The "range" of the numeric kind; null for the others. */
    controller::Range* getRange() const noexcept { return range; }

private:
    controller::Range* range = nullptr;
    std::shared_ptr<DestinationLink> link;
    module::ModuleSinkProvider provider{*this};
};

} // namespace operators
