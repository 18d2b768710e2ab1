#pragma once

#include "FlowRig.h"

#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/RtStringAttr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace optest
{

/** The pseudo inlets of a table step: what happens besides feeding an inlet. */
enum Step : int
{
    setAttr = -1,   ///< "name=value"
    ticks = -2,     ///< "n": n ticks, the position moving on by one after each
    activate = -3,  ///< the operator starts a new run
    transport = -4, ///< "position play" or "position stop": where the next tick is
    expect = -5,    ///< what arrived (and was printed) since the last expect
    argument = -6   ///< "name=text": an argument's text, applied as at a tick's start
};

struct TableCase
{
    int type;
    std::vector<std::pair<int, std::string>> steps;
    std::string expected; ///< the recorder's arrivals joined by " | ", then " ! " and console texts
};

inline void setAttribute(Operator& op, const std::string& setting)
{
    const auto equals = setting.find('=');
    const juce::String name(setting.substr(0, equals));
    const juce::String text(setting.substr(equals + 1));
    auto* attribute = op.findPersistable(name);
    if (auto* flag = dynamic_cast<AttrBool*>(attribute))
        flag->setValue(text.getIntValue() != 0);
    else if (auto* count = dynamic_cast<CnAttrInt*>(attribute))
        count->setValue(text.getIntValue());
    else if (auto* real = dynamic_cast<CnAttrDouble*>(attribute))
        real->setValue(text.getDoubleValue());
    else if (auto* choice = dynamic_cast<AttrEnum*>(attribute))
        choice->setValue(text.getIntValue());
    else if (auto* number = dynamic_cast<AttrInt*>(attribute))
        number->setValue(text.getIntValue());
    else if (auto* rt = dynamic_cast<RtStringAttr*>(attribute))
        rt->setText(text.toRawUTF8());
    else if (auto* string = dynamic_cast<AttrString*>(attribute))
        string->setValue(text);
    else
        throw std::runtime_error("no attribute " + setting);
}

inline void runStep(FlowRig& rig, Operator& op, int step, const std::string& text)
{
    switch (step)
    {
    case setAttr:
        setAttribute(op, text);
        break;
    case ticks:
        rig.tick(op, std::stoi(text));
        break;
    case activate:
        op.resetRuntime();
        break;
    case transport:
    {
        std::istringstream words(text);
        std::string mode;
        words >> rig.state.tick >> mode;
        rig.state.playing = mode == "play";
        break;
    }
    case argument:
        setAttribute(op, text);
        op.applyPendingArguments();
        break;
    case expect:
        EXPECT_EQ(rig.outcome(), text);
        break;
    default:
        rig.feed(op, step, text);
    }
}

/** Each case on a fresh rig and operator, every outlet k wired to the recorder's inlet k. */
inline void runTable(const std::vector<TableCase>& cases)
{
    for (auto& c : cases)
    {
        std::string trace = std::to_string(c.type);
        for (auto& [step, text] : c.steps)
            trace += " " + std::to_string(step) + "=" + text;
        SCOPED_TRACE(trace);

        FlowRig rig;
        auto& op = rig.make(c.type);
        for (auto& [step, text] : c.steps)
            runStep(rig, op, step, text);
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

} // namespace optest
