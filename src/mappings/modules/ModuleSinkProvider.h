#pragma once

#include "mappings/base/SinkProvider.h"
#include "mappings/modules/SinkLink.h"
#include "patch/operators/Operator.h"
#include "values/attributes/AttributeRelay.h"

#include <memory>
#include <utility>
#include <vector>

namespace module
{

class SinkFactory;
class SinkMatcher;

/**
    The sink provider of an operator that can be a mapping target, registered
    under "module-" and the operator's id. It asks its (matcher, factory)
    pairs in the order they were added and lets the first matcher that
    accepts a tag's factory make the sink. Broadcasts when the operator's name
    changes, so that lists of targets show the new name.

    The operator owns the provider and adds its pairs from its constructor.
    Sinks that hold parts of the operator share the provider's link, which is
    cut when the operator leaves the patch or the provider dies, so that a
    mapping that outlives the operator never reaches into it. Message thread.
*/
class ModuleSinkProvider : public controller::SinkProvider,
                           public Operator::Listener,
                           public AttributeRelay::Listener
{
public:
    explicit ModuleSinkProvider(Operator& op);
    ~ModuleSinkProvider() override;

    /** Takes both and appends the pair. */
    void addSink(SinkMatcher* matcher, SinkFactory* factory);

    /** The operator's name. */
    juce::String getName() const override;
    /** "module-" followed by the operator's id. */
    juce::String getOwnerId() const override;
    /** The first accepting pair's sink (null included); null when no pair accepts the tag. */
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;

    /** The link the sinks of this operator share; cut once the operator is gone. */
    const std::shared_ptr<SinkLink>& getLink() const noexcept { return link; }

    /** The operator leaves the patch: its sinks let go of it. */
    void operatorRemoved(Operator*) override { link->cut(); }
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

private:
    Operator& op;
    std::shared_ptr<SinkLink> link = std::make_shared<SinkLink>();
    AttributeRelay relay{*this};
    std::vector<std::pair<std::unique_ptr<SinkMatcher>, std::unique_ptr<SinkFactory>>> pairs;
};

} // namespace module
