#pragma once

#include <initializer_list>
#include <memory>

class PluginCore;
class TeardownStack;
struct OperatorServices;
namespace controller
{
class AutomationCurveSourceProvider;
class ExternalParameterSinkProvider;
class InternalMappingSources;
class KeySourceProvider;
class MidiCcSourceProvider;
class MidiNoteSourceProvider;
class PlaySinkProvider;
class PluginParameterSourceProvider;
class ProviderRegistryImpl;
class SinkProviders;
class SourceProviders;
class TransportSinkProvider;
} // namespace controller

/**
    What the controller mappings connect: the mapping sources and targets by
    owner id, the registry through which operators add theirs, the sources of
    the internal mapper operators, and the core's own providers (MIDI
    controllers and notes, keys, plug-in parameters; host parameters and the
    transport as targets).

    The core's construction script builds its members among the other parts'
    ones, each before the document's objects that use it, and the core's
    teardown releases them in the reverse order. Message thread.
*/
class MappingProviders
{
public:
    /** The members, in their order of construction. */
    enum class Member
    {
        midiCcSources,
        midiNoteSources,
        pluginParameterSources,
        keySources,
        externalParameterSinks,
        transportSinks,
        sourceProviders,
        sinkProviders,
        providerRegistry,
        internalMappingSources
    };

    /** Builds nothing yet: the core's construction script calls build(). */
    explicit MappingProviders(PluginCore& core);
    ~MappingProviders();

    /** Builds the members in the order given; the teardown releases each at its place. */
    void build(std::initializer_list<Member> members, TeardownStack& teardown);

    /** Hands the internal mapping sources to the operators. */
    void fill(OperatorServices& services);
    /** Registers the core's providers, with the document's automation curves and play cells, in their fixed
     * order. */
    void registerProviders(controller::AutomationCurveSourceProvider& automationCurves,
                           controller::PlaySinkProvider& playCells);

    /** The mapping sources and targets by owner id: the core's own, then every operator's. */
    controller::SourceProviders& getSourceProviders() noexcept { return *sourceProviders; }
    controller::SinkProviders& getSinkProviders() noexcept { return *sinkProviders; }
    controller::ProviderRegistryImpl& getProviderRegistry() noexcept { return *providerRegistry; }
    /** The source providers of the internal mapper operators, as they come and go. */
    controller::InternalMappingSources& getInternalMappingSources() noexcept
    {
        return *internalMappingSources;
    }

private:
    PluginCore& core;
    std::unique_ptr<controller::MidiCcSourceProvider> midiCcSources;
    std::unique_ptr<controller::MidiNoteSourceProvider> midiNoteSources;
    std::unique_ptr<controller::PluginParameterSourceProvider> pluginParameterSources;
    std::unique_ptr<controller::KeySourceProvider> keySources;
    std::unique_ptr<controller::ExternalParameterSinkProvider> externalParameterSinks;
    std::unique_ptr<controller::TransportSinkProvider> transportSinks;
    std::unique_ptr<controller::SourceProviders> sourceProviders;
    std::unique_ptr<controller::SinkProviders> sinkProviders;
    std::unique_ptr<controller::ProviderRegistryImpl> providerRegistry;
    std::unique_ptr<controller::InternalMappingSources> internalMappingSources;
};
