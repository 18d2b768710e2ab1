/*
 * Chooses which property sheet to build for an operator from its numeric type.
 * makeModuleProperties reads the type, findModuleSheetMaker looks it up in a fixed table, and the
 * maker it finds is called at once with the operator, display and editor. Types without an entry
 * get the basic sheet, so a new type works before it has a sheet of its own.
 */
#include "properties/catalog/ModuleSheets.h"

#include "patch/Operator.h"
#include "patch/TypeId.h"
#include "properties/modules/GeneralOperatorSheets.h"
#include "properties/modules/ModuleProperties.h"
#include "properties/modules/WriteToMidiFileProperties.h"
#include "properties/sequencers/ArpeggiatorProperties.h"
#include "properties/sequencers/SeqProperties.h"
#include "properties/timing/TimingSheets.h"
#include "properties/panel/PanelSheets.h"

#include <map>

ModuleSheetMaker findModuleSheetMaker(int type)
{
    using namespace operators::types;
    // Built once, on the first call, and constant afterwards. Several types may share one maker,
    // as 12 and 13 do. Keys must be unique across literals and named constants alike: the map
    // keeps only one entry per key, and a duplicate is dropped without an error.
    static const std::map<operators::TypeId, ModuleSheetMaker> makers{
        {1, makeMonoNoteProperties},
        {2, makeAuxSeqProperties},
        {3, makePolyNoteProperties},
        {4, makeGridSeqProperties},
        {5, makeArpeggiatorProperties},
        {8, makeCvOutProperties},
        {11, makeWriteToMidiFileProperties},
        {12, makeKeyPressProperties},
        {13, makeKeyPressProperties},
        {dataInlet, makeTypeCheckProperties},
        {activeDataInlet, makeTypeCheckProperties},
        {typeCheck, makeTypeCheckProperties},
        {29, makeMidiMatchNotesProperties},
        {midiBranch, makeMidiMatchNotesProperties},
        {receiveMidi, makeSendReceiveProperties},
        {sendData, makeSendReceiveProperties},
        {receiveData, makeSendReceiveProperties},
        {sendMidi, makeSendReceiveProperties},
        {sendMemory, makeSendReceiveProperties},
        {receiveMemory, makeSendReceiveProperties},
        {227, makeSetChannelProperties},
        {236, makeSetKeyProperties},
        {performanceParameter, makeParameterProperties},
        {40, makeMetronomeProperties},
        {293, makeSwingerProperties},
        {294, makeSwingerProperties},
        {97, makeNotePriorityProperties},
        {163, makeScaleProperties},
        {56, makeScaleProperties},
        {310, makeScaleProperties},
        {311, makeScaleProperties},
        {59, makeScaleProperties},
        {161, makeGridProperties},
        {58, makeUiRectProperties},
        {182, makeUiRectProperties},
        {105, makeLedProperties},
        {207, makeConstantTypeProperties},
        {52, makeRotaryProperties},
        {160, makeSliderProperties},
        {203, makeNumericValueProperties},
        {158, makeXyPad1Properties},
        {19, makeCheckboxProperties},
        {53, makeToggleButtonProperties},
        {147, makeSignalButtonProperties},
        {198, makeComboProperties},
        {103, makeMidiKeyboardProperties},
        {90, makeTableProperties},
        {99, makeTableProperties},
        {14, makeMacroProperties},
        {38, makeGraphTextProperties},
        {186, makePanelTextProperties},
        {133, makeGraphLabelProperties},
        {185, makePanelLabelProperties},
    };
    // Uses find because a missing type is an ordinary case here: type 12 yields
    // makeKeyPressProperties, while a type absent from the table yields makeBasicProperties.
    const auto found = makers.find(type);
    return found != makers.end() ? found->second : makeBasicProperties;
}

// The three arguments go to the chosen maker unchanged, so each maker in the table must accept
// this same list. Ownership of the new sheet passes to the caller.
std::unique_ptr<ModuleProperties> makeModuleProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return findModuleSheetMaker(op.getType())(op, display, editor);
}
