/*
 * Chooses the property sheet of a module by looking its type number up in a fixed table of maker
 * functions. makeModuleProperties() reads the type from the operator, findModuleSheetMaker() turns
 * it into a function pointer, and that function builds the sheet at once. Makers that need more
 * than the three common arguments are wrapped in small local functions, so that every table entry
 * has the same signature. The table is constant after its first use, and lookups share no other
 * state.
 */
#include "ui/sheets/catalog/ModuleSheets.h"

#include "patch/descriptors/TypeId.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/destinations/DestinationSheets.h"
#include "ui/sheets/modules/GeneralOperatorSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/WriteToMidiFileProperties.h"
#include "ui/sheets/panel/PanelSheets.h"
#include "ui/sheets/script/LuaProperties.h"
#include "ui/sheets/sequencers/ArpeggiatorProperties.h"
#include "ui/sheets/sequencers/SeqProperties.h"
#include "ui/sheets/structure/MakeTupleProperties.h"
#include "ui/sheets/structure/MidiDeviceSheets.h"
#include "ui/sheets/structure/PinCountSheets.h"
#include "ui/sheets/timing/TimingSheets.h"

#include <map>

namespace
{
// Gives makeDynamicOutletsProperties() the signature of ModuleSheetMaker. The table holds plain
// function pointers, which cannot carry the two extra arguments, so they are fixed here. Four
// table entries share this wrapper, and a change of its values reaches all of them.
std::unique_ptr<ModuleProperties> makeOutletsCountedFromZero(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeDynamicOutletsProperties(op, display, editor, {}, 0);
}

// The inlet counterpart, with {0} and 1 as its fixed arguments. It serves one table entry,
// dataSwitchN1, so its values can change without touching another type.
std::unique_ptr<ModuleProperties> makeInletsAfterControl(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor)
{
    return makeDynamicInletsProperties(op, display, editor, {0}, 1);
}

// Fixes {1000} and 0 for the packTuple entry, again because a bare function pointer has no room
// for them.
std::unique_ptr<ModuleProperties> makeTupleBuilderProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeMakeTupleProperties(op, display, editor, {1000}, 0);
}
} // namespace

// The answer is never null: a type without an entry gets the basic sheet, so callers may call the
// result without a check.
ModuleSheetMaker findModuleSheetMaker(int type)
{
    using namespace operators::types;
    // Built once, on the first call, and kept for the life of the program; C++ makes that
    // initialisation thread-safe. Several types may share a maker, as 12 and 13 do, but a type may
    // appear only once: std::map keeps the first of two equal keys and drops the other without a
    // word. Numbers and named constants are mixed, so before adding a number compare it with the
    // values behind the names too. The order of the rows has no effect on the lookup.
    static const std::map<operators::TypeId, ModuleSheetMaker> makers{
        {1, makeMonoNoteProperties},
        {2, makeAuxSeqProperties},
        {3, makePolyNoteProperties},
        {4, makeGridSeqProperties},
        {5, makeArpeggiatorProperties},
        {6, makeMidiInputProperties},
        {7, makeMidiOutputProperties},
        {8, makeCvOutProperties},
        {9, makePluginAutomationProperties},
        {11, makeWriteToMidiFileProperties},
        {12, makeKeyPressProperties},
        {13, makeKeyPressProperties},
        {dataInlet, makeTypeCheckProperties},
        {activeDataInlet, makeTypeCheckProperties},
        {typeCheck, makeTypeCheckProperties},
        {29, makeMidiMatchNotesProperties},
        {booleanDestination, makeBooleanDestinationProperties},
        {60, makeAutomationProperties},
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
        {dataOrder, makeOutletsCountedFromZero},
        {midiOrder, makeOutletsCountedFromZero},
        {dataSwitch1N, makeOutletsCountedFromZero},
        {unpackTuple, makeOutletsCountedFromZero},
        {dataSwitchN1, makeInletsAfterControl},
        {packTuple, makeTupleBuilderProperties},
        {midiSwitchN1, makeMidiN1Properties},
        {midiSwitch1N, makeMidi1NProperties},
        {50, makeTemplateProperties},
        {49, makeLuaProperties},
        {numericDestination, makeValueDestinationProperties},
        {triggerDestination, makeTriggerDestinationProperties},
    };
    // find() is used rather than operator[], which cannot be called on a const map and would
    // insert a null maker for an unknown type.
    const auto found = makers.find(type);
    return found != makers.end() ? found->second : makeBasicProperties;
}

std::unique_ptr<ModuleProperties> makeModuleProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    // The operator is used twice: its type selects the maker, then the maker receives the operator
    // itself. For type 13 this ends in makeKeyPressProperties(op, display, editor).
    return findModuleSheetMaker(op.getType())(op, display, editor);
}
