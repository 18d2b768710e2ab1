/*
 * Caches which of three processing orders is on show and turns a change of that choice, or of the
 * shown order, into a broadcast. The constructor subscribes to the settings and all three orders,
 * so a switch of mode needs no resubscribing; the destructor undoes this, so all four must outlive
 * the object.
 */
#include "ui/pages/graph/RackOrder.h"

Rack::Order::Order(RackSettings& settings, graph::Order& setupEvents, graph::Order& eventSources,
                   graph::Order& eventDestinations)
    : settings(settings), setupEvents(setupEvents), eventSources(eventSources),
      eventDestinations(eventDestinations), mode(settings.getShowOrderMode())
{
    settings.addListener(this);
    setupEvents.addListener(this);
    eventSources.addListener(this);
    eventDestinations.addListener(this);
}

Rack::Order::~Order()
{
    eventDestinations.removeListener(this);
    eventSources.removeListener(this);
    setupEvents.removeListener(this);
    settings.removeListener(this);
}

graph::Order* Rack::Order::shownOrder() const noexcept
{
    switch (mode)
    {
    case RackSettings::ShowOrderMode::setupEvents:
        return &setupEvents;
    case RackSettings::ShowOrderMode::eventSource:
        return &eventSources;
    case RackSettings::ShowOrderMode::eventDestination:
        return &eventDestinations;
    default:
        return nullptr;
    }
}

int Rack::Order::getPosition(int operatorId) const noexcept
{
    auto* order = shownOrder();
    return order == nullptr ? -1 : order->getPosition(operatorId);
}

void Rack::Order::broadcasterChanged(Broadcaster& source)
{
    if (&source == &settings)
    {
        // The cached mode tells a real switch from a settings broadcast that leaves it as it was.
        if (settings.getShowOrderMode() == mode)
            return;
        mode = settings.getShowOrderMode();
        broadcast();
    }
    else if (&source == shownOrder())
        broadcast();
}
