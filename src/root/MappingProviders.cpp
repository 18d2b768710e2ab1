/*
 * Makes the mapping providers in whatever order the caller lists them, then joins them into one
 * collection of sources and one of sinks. Construction leaves every pointer empty; build() fills
 * them through the teardown stack, which also takes charge of their release. After that, fill()
 * passes one of them to the operators and registerProviders() puts the providers into the two
 * collections. Pointers are dereferenced without a check, so a member must be built before
 * anything that uses it.
 */
#include "root/MappingProviders.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "core/PluginCore.h"
#include "root/TeardownStack.h"
#include "mappings/ProviderRegistryImpl.h"
#include "mappings/base/InternalMappingSources.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/sinks/ExternalParameterSinkProvider.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "mappings/sinks/TransportSinkProvider.h"
#include "mappings/sources/KeySourceProvider.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/MidiNoteSourceProvider.h"
#include "mappings/sources/PluginParameterSourceProvider.h"
#include "patch/operators/OperatorFactoryImpl.h"

// Only stores the reference, so it can run while the core itself is still under construction.
MappingProviders::MappingProviders(PluginCore& coreToServe) : core(coreToServe) {}

// Defined here because the header only forward-declares the provider types, and unique_ptr needs
// the complete type to delete its object.
MappingProviders::~MappingProviders() = default;

void MappingProviders::build(std::initializer_list<Member> members, TeardownStack& teardown)
{
    for (auto member : members)
        switch (member)
        {
        case Member::midiCcSources:
            teardown.make("MIDI CC source provider", midiCcSources);
            break;
        case Member::midiNoteSources:
            teardown.make("MIDI note source provider", midiNoteSources);
            break;
        case Member::pluginParameterSources:
            teardown.make("plug-in parameter source provider", pluginParameterSources);
            break;
        case Member::keySources:
            teardown.make("key source provider", keySources);
            break;
        case Member::externalParameterSinks:
            teardown.make("external parameter sink provider", externalParameterSinks, core, core);
            break;
        case Member::transportSinks:
            teardown.make("transport sink provider", transportSinks);
            break;
        case Member::sourceProviders:
            teardown.make("source providers", sourceProviders);
            break;
        case Member::sinkProviders:
            teardown.make("sink providers", sinkProviders);
            break;
        case Member::providerRegistry:
            // Both collections are dereferenced at this point, so they must stand earlier in the
            // list or in an earlier build() call.
            teardown.make("provider registry", providerRegistry, *sourceProviders, *sinkProviders);
            break;
        case Member::internalMappingSources:
            teardown.make("internal mapping sources", internalMappingSources);
            break;
        }
}

void MappingProviders::fill(OperatorServices& services)
{
    // Before build() has made this member, the operators would receive a null pointer here.
    services.mappings.internalMappingSources = internalMappingSources.get();
}

void MappingProviders::registerProviders(controller::AutomationCurveSourceProvider& automationCurves,
                                         controller::PlaySinkProvider& playCells)
{
    sourceProviders->add(*midiCcSources);
    sourceProviders->add(*midiNoteSources);
    sourceProviders->add(*keySources);
    sourceProviders->add(automationCurves);
    sourceProviders->add(*pluginParameterSources);

    sinkProviders->add(*externalParameterSinks);
    sinkProviders->add(playCells);
    sinkProviders->add(*transportSinks);
}
