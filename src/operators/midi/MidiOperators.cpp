#include "operators/midi/MidiOperators.h"

#include "operators/midi/MidiConversionOperators.h"
#include "operators/midi/MidiTypeIds.h"
#include "operators/midi/PackOperators.h"
#include "patch/OperatorFactoryImpl.h"

namespace operators
{
namespace
{

template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                 const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

} // namespace

void registerMidiOperators(OperatorFactoryImpl& factory)
{
    for (TypeId type = types::unpackNoteOn; type <= types::unpackSongPosition; ++type)
    {
        if (PackArgumentsOperator::isPackWithArguments(type))
            factory.setCreator(type, create<PackArgumentsOperator>);
        else if (UnpackOperator::isUnpack(type))
            factory.setCreator(type, create<UnpackOperator>);
    }
    factory.setCreator(types::packSysex, create<PackSysexOperator>);
    factory.setCreator(types::packSongPosition, create<PackSongPostionOperator>);
    for (TypeId type : {types::packStart, types::packStop, types::packContinue, types::packClock})
        factory.setCreator(type, create<PackRealTimeOperator>);

    for (TypeId type : {types::midiToTuple, types::tupleToMidi, types::getMidiType, types::midiToSignal,
                        types::getChannel, types::getKey, types::uncoupleNote, types::coupleNote})
        factory.setCreator(type, create<MidiConversionOperator>);
}

} // namespace operators
