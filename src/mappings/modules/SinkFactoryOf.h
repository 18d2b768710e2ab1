#pragma once

#include "mappings/modules/SinkFactory.h"

#include <memory>
#include <tuple>
#include <utility>

namespace module
{

/** Whether the sinks of a SinkFactoryOf get the link its provider hands it. */
enum class ProviderLink
{
    /** The sinks take what they need among the factory's own arguments. */
    ignored,
    /** The provider's link follows the factory's arguments; null until a provider adopts the factory. */
    appended
};

/**
    The factory for a sink class whose constructor takes everything the sink needs: each sink is a
    new S made from the tag and the arguments the factory was given, in their order (and the
    provider's link last, where asked). A factory that has to work out anything from the tag, beyond
    handing it on, is a SinkFactory of its own.

    An argument of a reference type is kept as that reference and must outlive the factory and its
    sinks; any other argument is kept as a copy, which every sink is handed. Message thread.
*/
template <class S, ProviderLink use, class... Args>
class SinkFactoryOf final : public SinkFactory
{
public:
    explicit SinkFactoryOf(Args... argumentsToKeep) : arguments(std::forward<Args>(argumentsToKeep)...) {}

    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return std::apply(
            [&](auto&... kept)
            {
                if constexpr (use == ProviderLink::appended)
                    return std::make_unique<S>(tag, kept..., link);
                else
                    return std::make_unique<S>(tag, kept...);
            },
            arguments);
    }

    void adoptLink(std::shared_ptr<SinkLink> providerLink) override
    {
        if constexpr (use == ProviderLink::appended)
            link = std::move(providerLink);
    }

private:
    std::tuple<Args...> arguments;
    std::shared_ptr<SinkLink> link;
};

} // namespace module
