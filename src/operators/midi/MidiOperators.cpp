/*
 * Registers the creators of the MIDI operators and of some related output and pool operators.
 * Operators that need nothing beyond the common constructor arguments share the create() template,
 * while the others have a creator that picks their services out of OperatorServices. Registration
 * only stores these functions; the operators are built later, when the factory calls them.
 */
#include "operators/midi/MidiOperators.h"

#include "operators/io/CvOutOperator.h"
#include "operators/io/MidiPlayer.h"
#include "operators/io/PluginAutomationOperator.h"
#include "operators/io/WriteToMidiPoolOperator.h"
#include "operators/midi/MidiConversionOperators.h"
#include "operators/midi/MidiTypeIds.h"
#include "operators/midi/PackOperators.h"
#include "patch/operators/OperatorFactoryImpl.h"

namespace operators
{
namespace
{

// The unnamed services parameter gives the template the same signature as the other creators, so
// setCreator() accepts both.
template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

std::unique_ptr<Operator> createCvOut(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices& services)
{
    // The service is passed on without a null test, so the creator still returns an operator when
    // there are no CV outputs.
    return std::make_unique<CvOutOperator>(id, serial, type, parent, common, services.hosting.cvOutputs);
}

std::unique_ptr<Operator> createMixerParameter(int id, int serial, TypeId type, Operator* parent,
                                               const CommonOpObjs& common, const OperatorServices& services)
{
    return std::make_unique<PluginAutomationOperator>(
        id, serial, type, parent, common, services.hosting.pluginParameters, services.core.refresh);
}

std::unique_ptr<Operator> createPoolWriter(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, const OperatorServices& services)
{
    // The operator takes these four services by reference, so each must exist before it is
    // dereferenced below. If one is null, no operator is made and the caller gets null.
    if (services.document.midiPool == nullptr || services.core.jobs == nullptr ||
        services.realTime.signature == nullptr || services.core.actions == nullptr)
        return nullptr;

    return std::make_unique<WriteToMidiPoolOperator>(id, serial, type, parent, common,
                                                     *services.document.midiPool, *services.core.jobs,
                                                     *services.realTime.signature, *services.core.actions);
}

std::unique_ptr<Operator> createMidiPlayer(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, const OperatorServices& services)
{
    return std::make_unique<MidiPlayer>(id, serial, type, parent, common, services.document.poolSnapshots);
}

} // namespace

void registerMidiOperators(OperatorFactoryImpl& factory)
{
    // Walks the type numbers from unpackNoteOn to unpackSongPosition, both included, and lets the
    // classes say which are theirs. Numbers that neither class claims get no creator here. The
    // loop depends on the numeric order of the ids, so a type numbered outside this span has to be
    // registered separately.
    for (TypeId type = types::unpackNoteOn; type <= types::unpackSongPosition; ++type)
    {
        if (PackArgumentsOperator::isPackWithArguments(type))
            factory.setCreator(type, create<PackArgumentsOperator>);
        else if (UnpackOperator::isUnpack(type))
            factory.setCreator(type, create<UnpackOperator>);
    }
    // The remaining pack types are named one by one, each with the class that builds it.
    factory.setCreator(types::packSysex, create<PackSysexOperator>);
    factory.setCreator(types::packSongPosition, create<PackSongPostionOperator>);
    for (TypeId type : {types::packStart, types::packStop, types::packContinue, types::packClock})
        factory.setCreator(type, create<PackRealTimeOperator>);

    // This list must match the layout table of MidiConversionOperator: a type registered here
    // without a row there would trip the constructor's assertion.
    for (TypeId type : {types::midiToTuple, types::tupleToMidi, types::getMidiType, types::midiToSignal,
                        types::getChannel, types::getKey, types::uncoupleNote, types::coupleNote})
        factory.setCreator(type, create<MidiConversionOperator>);

    // Without the mixer or the graph these do nothing, as a patch from elsewhere may still hold them.
    factory.setCreator(types::cvOut, createCvOut);
    factory.setCreator(types::mixerParameter, createMixerParameter);
    // Unlike the creators around it, this one can return null, when one of its services is absent.
    factory.setCreator(types::writeToMidiPool, createPoolWriter);
    factory.setCreator(types::midiPlayer, createMidiPlayer);
}

} // namespace operators
