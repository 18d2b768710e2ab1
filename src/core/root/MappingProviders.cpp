/*
 * Owns the providers of mapping sources and sinks and gathers them in two lists, one for each
 * kind. The constructor creates the objects but adds nothing, so both lists stay empty until
 * registerProviders() runs. Automation curves and play cells are supplied by the caller at that
 * point. fill() lends the internal mapping sources to the operators' services without giving up
 * ownership.
 */
#include "core/root/MappingProviders.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "core/PluginCore.h"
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
#include "patch/OperatorFactoryImpl.h"

MappingProviders::MappingProviders(PluginCore& core)
{
    midiCcSources = std::make_unique<controller::MidiCcSourceProvider>();
    midiNoteSources = std::make_unique<controller::MidiNoteSourceProvider>();
    pluginParameterSources = std::make_unique<controller::PluginParameterSourceProvider>();
    keySources = std::make_unique<controller::KeySourceProvider>();
    externalParameterSinks = std::make_unique<controller::ExternalParameterSinkProvider>(core, core);
    transportSinks = std::make_unique<controller::TransportSinkProvider>();
    sourceProviders = std::make_unique<controller::SourceProviders>();
    sinkProviders = std::make_unique<controller::SinkProviders>();
    // The registry is built on the two lists, so both have to exist before this line; it receives
    // them while they are still empty.
    providerRegistry = std::make_unique<controller::ProviderRegistryImpl>(*sourceProviders, *sinkProviders);
    internalMappingSources = std::make_unique<controller::InternalMappingSources>();
}

MappingProviders::~MappingProviders() = default;

void MappingProviders::fill(OperatorServices& services)
{
    services.mappings.internalMappingSources = internalMappingSources.get();
}

// Both arguments come in by reference and stay the caller's property. One call adds five sources
// and three sinks.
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
