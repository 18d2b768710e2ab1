/*
 * Turns a mapping's target tag into a sink of one operator by asking the added pairs in turn, and
 * passes the operator's name changes on as broadcasts.
 */
#include "mappings/modules/ModuleSinkProvider.h"

#include "mappings/modules/SinkFactory.h"
#include "mappings/modules/SinkMatcher.h"
#include "values/attributes/AttrString.h"

namespace module
{

ModuleSinkProvider::ModuleSinkProvider(Operator& opToUse) : op(opToUse)
{
    op.addListener(this);
    // An operator may have no name attribute; then no rename is broadcast.
    if (auto* name = op.getNameAttribute())
        relay.add(*name);
}

ModuleSinkProvider::~ModuleSinkProvider()
{
    // Cut first, so that surviving sinks stop using the operator before the factories go.
    link->cut();
    op.removeListener(this);
    // The factory may refer to what its matcher holds: it goes first.
    for (auto& pair : pairs)
        pair.second.reset();
}

void ModuleSinkProvider::addSink(SinkMatcher* matcher, SinkFactory* factory)
{
    factory->adoptLink(link);
    pairs.emplace_back(std::unique_ptr<SinkMatcher>(matcher), std::unique_ptr<SinkFactory>(factory));
}

juce::String ModuleSinkProvider::getName() const
{
    return op.getName();
}

juce::String ModuleSinkProvider::getOwnerId() const
{
    return "module-" + juce::String(op.getId());
}

std::unique_ptr<controller::Sink> ModuleSinkProvider::createSink(const controller::Tag& tag)
{
    for (auto& [matcher, factory] : pairs)
        if (matcher->matches(tag))
            return factory->createSink(tag);
    return nullptr;
}

} // namespace module
