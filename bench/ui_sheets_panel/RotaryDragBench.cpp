// A dial's "Value" row dragged through 1,000 values: every value goes into the
// operator live and signals it, and the end of the drag records one undo step.
// Goal: under 0.1 ms per value, and one step per drag.

#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/AbstractAction.h"
#include "mappings/base/Range.h"
#include "operators/BuiltInOperators.h"
#include "operators/panel/RotaryOperators.h"
#include "patch/Patch.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "ui/sheets/panel/PanelValueControllers.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/HorizontalSliderProperty.h"

#include "support/HistoryHandler.h"
#include "support/OperatorEngine.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <random>

namespace
{

void RotaryRowDraggedThrough1000Values(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::OperatorEngine engine;
    std::mt19937 random{1};
    OperatorFactoryImpl factory(engine.services(random));
    operators::registerBuiltInOperators(factory);
    Patch patch(nullptr, nullptr);
    patch.setFactory(&factory);
    auto& dial = dynamic_cast<RotaryOperator&>(*patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), RotaryOperator::typeId, 0, -1, 0, 0, nullptr));
    dial.getRange().setMaximum(1000.0, true);
    testsupport::HistoryHandler history;
    AttributeSubscriptions subscriptions;
    HorizontalSliderProperty row(
        "Value", 1, std::make_unique<RotaryValueController>(patch, dial.getId(), history, subscriptions),
        component::makeFlatSlider(lexical::decimal(), -1));
    auto& value = row.getController();

    int drags = 0;
    for (auto _ : state)
    {
        // Each drag far from the last, so that none melds with another.
        history.now += 10000;
        value.beginChange(0.0);
        for (int i = 1; i <= 1000; ++i)
            value.setValue(i);
        value.endChange(1000.0);
        dial.getValue().setValue(0.0);
        history.history.clear();
        ++drags;
    }
    state.counters["seconds_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    history.history.clear();
    history.now += 10000;
    value.beginChange(0.0);
    for (int i = 1; i <= 1000; ++i)
        value.setValue(i);
    value.endChange(1000.0);
    state.counters["steps_per_drag"] = history.steps();
    benchmark::DoNotOptimize(drags);
}
BENCHMARK(RotaryRowDraggedThrough1000Values)->Unit(benchmark::kMillisecond);
} // namespace
