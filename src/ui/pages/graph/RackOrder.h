#pragma once

#include "core/runtime/GraphOrder.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/Rack.h"

/**
    Which processing order the module boxes show as numbers ("ShowOrder"), and
    one broadcast whenever that choice or the shown order changes. An order
    that is not shown changes nothing. Message thread.
*/
class Rack::Order : public Broadcaster, public Broadcaster::Listener
{
public:
    Order(RackSettings& settings, graph::Order& setupEvents, graph::Order& eventSources,
          graph::Order& eventDestinations);
    ~Order() override;

    RackSettings::ShowOrderMode getMode() const noexcept { return mode; }
    /** The operator's place in the shown order; -1 when none is shown or it holds no place there. */
    int getPosition(int operatorId) const noexcept;

    void broadcasterChanged(Broadcaster& source) override;

private:
    graph::Order* shownOrder() const noexcept;

    RackSettings& settings;
    graph::Order& setupEvents;
    graph::Order& eventSources;
    graph::Order& eventDestinations;
    RackSettings::ShowOrderMode mode;
};
