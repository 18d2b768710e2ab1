/*
 * Turns an options text into a list of strings and keeps an integer index beside it. An edit of
 * the text reaches attributeChanged(), which parses it, replaces the list and then moves the upper
 * end of the range. Messages take a separate path through doReceive(), which stores the index or
 * sends it without consulting the list.
 */
#include "operators/panel/ComboOperator.h"

#include "mappings/base/Range.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/PanelSinks.h"
#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <limits>

namespace
{
constexpr int writeInlet = 0;
constexpr int readInlet = 1;

// Clamps before narrowing, since a plain cast would turn a large value into an unrelated one:
// 3000000000 becomes 2147483647 instead of -1294967296.
int toIndex(std::int64_t value) noexcept
{
    return static_cast<int>(
        juce::jlimit<std::int64_t>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}
} // namespace

//==============================================================================
juce::String ComboOperator::Options::at(int index) const
{
    return index >= 0 && index < size() ? options[static_cast<size_t>(index)] : juce::String();
}

juce::String ComboOperator::Options::toText(double value) const
{
    // The negated form also catches NaN, which fails both comparisons, and keeps the cast below
    // within int. Truncation goes toward zero, hence the bound of -1: with three options, -0.5
    // gives option 0, 2.9 gives option 2 and 3.0 gives no text.
    if (!(value > -1.0 && value < static_cast<double>(size())))
        return {};
    return at(static_cast<int>(value));
}

void ComboOperator::Options::setOptions(std::vector<juce::String> newOptions)
{
    options = std::move(newOptions);
    // Follows the move, so a listener that asks for the options gets the new list.
    broadcast();
}

//==============================================================================
ComboOperator::ComboOperator(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : UiValueOperator(id, serial, type, parent, common, true)
{
    using namespace panel;
    value = addAsync(*this, "value", std::make_unique<AttrInt>(0), refresh);
    optionsSource = addText(*this, "optionsSource", {});
    optionsSource->addNotifier(std::make_unique<CallbackNotifier>(this));
    addSize(*this, "radius", 2.0);
    addSize(*this, "borderWidth", 1.0);
    addColour(*this, "borderColour", 0xff808080);
    addColour(*this, "backgroundColour", 0xffb1bbc0);
    addFontSize(*this, 14.0);
    addFontStyle(*this);
    addColour(*this, "fontColour", 0xff404040);

    // The maximum of 1 holds until attributeChanged() sets it from a parsed text. The range must
    // exist before the sink below is made from it.
    range = std::make_unique<controller::Range>(0.0, 1.0, 1.0);
    range->addNotifier(std::make_unique<AsyncNotifier>(refresh));

    getOutlets()->addPin(0, {}, Pins::data, false);
    createOutlet(0);
    getInlets()->addPin(writeInlet, "write", Pins::data, false);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    addInletMatcher(writeInlet, "write", vm::makeNumberMatcher());

    provider.addSink(module::makeAttrMatcher("value"),
                     module::makeComboSinkFactory(provider.getLink(), *this, *value, *range, options));
}

// Defined here because destroying the range needs the complete controller::Range, which the header
// only declares.
ComboOperator::~ComboOperator() = default;

void ComboOperator::setValue(int index)
{
    value->setValue(index);
}

// One pass over the text: Sine, "Saw, soft",,Noise gives the three options Sine, then Saw, soft,
// then Noise. A quote left open makes the rest of the text one option.
std::vector<juce::String> ComboOperator::parseOptions(const juce::String& text)
{
    std::vector<juce::String> result;
    juce::String token;
    bool quoted = false;

    auto finishToken = [&]
    {
        // Quotes go before the trim, so blanks just inside them are trimmed as well.
        auto option = token.removeCharacters("\"").trim();
        if (option.isNotEmpty())
            result.push_back(option);
        token.clear();
    };

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The quote itself still joins the token below; finishToken() strips it.
        if (c == '"')
            quoted = !quoted;

        if (c == ',' && !quoted)
            finishToken();
        else
            token += juce::String::charToString(c);
    }
    // The last option has no comma after it to finish it.
    finishToken();

    // Keeps the list from being empty, so the maximum set in attributeChanged() is at least 0.
    if (result.empty())
        result.push_back("--");
    return result;
}

void ComboOperator::attributeChanged(Attribute& changed)
{
    if (&changed != optionsSource)
        return;

    options.setOptions(parseOptions(optionsSource->getValue()));
    // Three options give a maximum of 2, the last valid index.
    range->setMaximum(options.size() - 1, true);
}

int ComboOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool ComboOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case writeInlet:
        setValue(toIndex(vm::toInt(received)));
        return true;
    case readInlet:
        return sendValue(SendReason::read, state);
    default:
        return true;
    }
}

bool ComboOperator::sendValue(SendReason, dataflow::CallState& state)
{
    return getOutlet(0)->sendInt(value->getValue(), state);
}
