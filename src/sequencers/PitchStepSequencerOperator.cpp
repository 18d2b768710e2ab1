#include "sequencers/PitchStepSequencerOperator.h"

#include "patch/pins/Pins.h"
#include "patterns/PatternKinds.h"
#include "timing/scales/ScalesConduit.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/RtStringAttr.h"
#include "values/attributes/SyncNotifier.h"
#include "values/grids/RowAttr.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/Object.h"
#include "values/heap/ValueFunctions.h"
#include "values/heap/StringObj.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <cstring>

namespace
{
template <class A>
void setIfChanged(A& attribute, int value)
{
    const auto constrained = attribute.constrain(value);
    if (constrained != attribute.getValue())
        attribute.setValue(constrained);
}
} // namespace

PitchStepSequencerOperator::PitchStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                       Operator* parent, const CommonOpObjs& common,
                                                       const Services& services)
    : NoteStepSequencerOperator(id, serial, type, parent, common, services)
{
    highlightScaleAttr = addPersistable("highlightScale", std::make_unique<AttrBool>(false));
    channelAttr = addPersistable("channel", std::make_unique<CnAttrInt>(1, 1, 16));
    tonicModAttr = addPersistable("tonicMod", std::make_unique<CnAttrInt>(0, -12, 12));
    transposeModAttr = addPersistable("transposeMod", std::make_unique<CnAttrInt>(0, -127, 127));
    octaveModAttr = addPersistable("octaveMod", std::make_unique<CnAttrInt>(0, -10, 10));
    velocityModAttr = addPersistable("velocityMod", std::make_unique<CnAttrInt>(0, -127, 127));
    gateModAttr = addPersistable("gateMod", std::make_unique<CnAttrInt>(0, -101, 101));
    probabilityModAttr = addPersistable("probabilityMod", std::make_unique<CnAttrInt>(0, -100, 100));
    getPropertiesSettings()->addDefaultOpenGroup("Note");

    auto& pins = optionalPins();
    auto inlet = [&pins](const char* category, int key, const char* name)
    { pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0); };
    inlet("Tonic", 603, "tonic");
    addIntOrStringInlet(603, "tonic");
    inlet("Scale", 604, "scale");
    addInletMatcher(604, "scale", vm::makeTypeMatcher(3));
    inlet("Octave", 600, "octave");
    addIntegerInlet(600, "octave");
    inlet("Transpose", 601, "transpose");
    addIntegerInlet(601, "transpose");
    inlet("Channel", 602, "channel");
    addIntegerInlet(602, "channel");
    inlet("+Tonic", 605, "+tonic");
    addIntegerInlet(605, "+tonic");
    inlet("+Transpose", 606, "+transpose");
    addIntegerInlet(606, "+transpose");
    inlet("+Octave", 607, "+octave");
    addIntegerInlet(607, "+octave");
    inlet("+Velocity", 608, "+velocity");
    addIntegerInlet(608, "+velocity");
    inlet("+Gate", 609, "+gate");
    addIntegerInlet(609, "+gate");
    inlet("+Probability", 613, "+probability");
    addIntegerInlet(613, "+probability");
    inlet("Gate Row", 612, "gate row");
    addChangesInlet(612, "gate row", 0);
    inlet("Octave Row", 611, "octave row");
    addChangesInlet(611, "octave row", 0);
    inlet("Velocity Row", 610, "velocity row");
    addChangesInlet(610, "velocity row", 0);
    inlet("Probability Row", 614, "probability row");
    addChangesInlet(614, "probability row", 0);

    highlightScaleAttr->addNotifier(std::make_unique<SyncNotifier>());
    for (auto* attribute : {channelAttr, tonicModAttr, transposeModAttr, octaveModAttr, velocityModAttr,
                            gateModAttr, probabilityModAttr})
        attribute->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));

    getOutlets()->addPin(noteOutletKey, {}, Pins::midi, true);

    insertInletsBefore(400, {610, 611, 612});
    insertInletsBefore(404, {614});
    appendInlets({603, 604, 600, 601, 605, 613, 606, 607, 608, 609, 602});
}

int PitchStepSequencerOperator::getChannel() const
{
    return channelAttr->getValue();
}

int PitchStepSequencerOperator::velocityAt(int step, const Pattern& pattern) const
{
    const auto* pitched = dynamic_cast<const PitchStepSequencerPattern*>(&pattern);
    if (pitched == nullptr)
        return 1;
    return clampVelocity((int)pitched->velocityRow()->getValue(step) + velocityModAttr->getValue());
}

int PitchStepSequencerOperator::rootOf(const Pattern& pattern) const
{
    const auto* pitched = dynamic_cast<const PitchStepSequencerPattern*>(&pattern);
    const int tonic = pitched != nullptr ? pitched->tonic()->getValue() : 0;
    return ((tonic + tonicModAttr->getValue()) % 12 + 12) % 12;
}

std::optional<std::uint32_t> PitchStepSequencerOperator::scaleMaskOf(const Pattern& pattern)
{
    const auto* pitched = dynamic_cast<const PitchStepSequencerPattern*>(&pattern);
    const auto* scales = getServices().scales;
    const scale::ScalesConduit::Entry* entry = nullptr;

    if (pitched != nullptr && scales != nullptr)
    {
        char name[32];
        pitched->scale()->copyText(name, (int)sizeof(name));
        entry = scales->findScale(name);
    }

    if (entry == nullptr)
    {
        raiseError("cannot create a note because no scale has been selected", 0);
        return std::nullopt;
    }
    return entry->mask;
}

PitchStepSequencerOperator::StepNotes PitchStepSequencerOperator::stepValues(std::int64_t tick,
                                                                           const StepEvent& event,
                                                                           const PitchStepSequencerPattern& p)
{
    StepNotes values;
    const int step = event.step;
    values.velocity = clampVelocity((int)p.velocityRow()->getValue(step) + velocityModAttr->getValue());
    const double gatePercent = p.gateRow()->getValue(step) + gateModAttr->getValue();
    values.length = noteLength(tick, event, gatePercent);
    values.legato = gatePercent > 100.0;
    values.channel = std::clamp(channelAttr->getValue(), 1, 16);
    return values;
}

bool PitchStepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    const auto asInt = [value] { return (int)std::clamp<std::int64_t>(vm::toInt(value), INT32_MIN, INT32_MAX); };

    switch (inlet)
    {
    case 602:
        setIfChanged(*channelAttr, asInt());
        return true;
    case 605:
        setIfChanged(*tonicModAttr, asInt());
        return true;
    case 606:
        setIfChanged(*transposeModAttr, asInt());
        return true;
    case 607:
        setIfChanged(*octaveModAttr, asInt());
        return true;
    case 608:
        setIfChanged(*velocityModAttr, asInt());
        return true;
    case 609:
        setIfChanged(*gateModAttr, asInt());
        return true;
    case 613:
        setIfChanged(*probabilityModAttr, asInt());
        return true;
    default:
        break;
    }

    if (inlet < 600 || inlet > 614)
        return NoteStepSequencerOperator::doReceive(inlet, value, state);

    auto* pattern = dynamic_cast<PitchStepSequencerPattern*>(getResolver().resolve());
    if (pattern == nullptr)
        return true;

    switch (inlet)
    {
    case 600:
        setIfChanged(*pattern->octave(), asInt());
        return true;
    case 601:
        setIfChanged(*pattern->transpose(), asInt());
        return true;
    case 603:
    {
        const auto pitchClass = vm::toPitchClass(value);
        if (!pitchClass)
        {
            raiseError("invalid tonic", 0);
            return false;
        }
        pattern->tonic()->setValue(*pitchClass);
        return true;
    }
    case 604:
    {
        const auto* text = vm::objectCast<vm::StringObj>(value);
        const auto* scales = getServices().scales;
        if (text == nullptr || scales == nullptr)
            return false;
        char name[256];
        const int length = std::min<int>(text->getLength(), (int)sizeof(name) - 1);
        std::memcpy(name, text->getBytes(), (size_t)length);
        name[length] = 0;
        if (scales->findScale(name) == nullptr)
        {
            raiseError("scale could not be found", 0);
            return false;
        }
        pattern->scale()->setText(name);
        return true;
    }
    case 610:
        return writeRow(pattern->velocityRow(), "velocity row", value);
    case 611:
        return writeRow(pattern->octaveRow(), "octave row", value);
    case 612:
        return writeRow(pattern->gateRow(), "gate row", value);
    case 614:
        return writeRow(pattern->probabilityRow(), "probability row", value);
    default:
        return true;
    }
}
