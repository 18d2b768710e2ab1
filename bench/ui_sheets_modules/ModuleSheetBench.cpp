// The sheet of each operator kind the factory makes, shown for one operator of
// a 1,000-operator patch: built, filled and laid out. Goal: each under 10 ms.

#include "core/runtime/GraphOrder.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "operators/BuiltInOperators.h"
#include "patch/Patch.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/settings/RackSettings.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/time/Signature.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "widgets/properties/PropertiesDisplay.h"

#include "support/OperatorEngine.h"
#include "ui/sheets/modules/ModuleSheetRig.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
/** The musical time that the timing operators read. */
struct Signature : metre::SignatureSource
{
    metre::Signature getSignature() const override { return current; }
    void setSignature(const metre::Signature& signature) override { current = signature; }
    metre::Signature current;
};

/** A patch of 1,000 operators: one of every kind the factory makes, the rest of the first kind. */
struct World
{
    // The order matters: the services are complete before the factory is built from them, the
    // patch has its factory before add() makes the first operator, and the two orders are set once
    // no more operators will come.
    World()
    {
        scales.addBuiltInScales();
        conduit = std::make_unique<scale::ScalesConduit>(scales);
        auto services = engine.services(random);
        services.document.patch = &patch;
        services.document.scales = conduit.get();
        services.realTime.signature = &signature;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*factory);
        patch.setFactory(factory.get());
        // A type number for which add() returns null is passed over, so kinds holds one operator
        // per type made and no null.
        for (int type = 1; type <= OperatorFactoryImpl::maxType; ++type)
            if (auto* op = add(type))
                kinds.push_back(op);
        // The fillers are left out of kinds, so they add to the patch's size but get no benchmark:
        // with 150 kinds made, 850 fillers follow. At least one kind must have been made, since
        // front() on an empty vector is undefined.
        while (patch.getAllOperators().size() < 1000)
            add(kinds.front()->getType());

        std::vector<int> ids;
        for (auto* op : patch.getAllOperators())
            ids.push_back(op->getId());
        editor.setupOrder.setOrder(ids);
        editor.eventOrder.setOrder(ids);
        display.setBounds(0, 0, 300, 800);
    }

    // The raw pointer ends up in kinds and later in the registered benchmarks, so the operator has
    // to stay in the patch for the whole run.
    Operator* add(int type)
    {
        return patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(),
                                               (operators::TypeId)type, 0, -1, 0, 0, nullptr);
    }

    // Members are built in this order and destroyed in reverse, so JUCE is up before the display
    // exists and shuts down after it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::OperatorEngine engine;
    // A fixed seed gives the same random sequence on each run, which keeps runs comparable.
    std::mt19937 random{1};
    scale::Scales scales;
    Signature signature;
    std::unique_ptr<scale::ScalesConduit> conduit;
    std::unique_ptr<OperatorFactoryImpl> factory;
    // Declared after the factory, so the patch is destroyed while the factory it points to still
    // exists.
    Patch patch{nullptr, nullptr};
    sheetrig::Editor editor{patch, scales};
    PropertiesDisplay display;
    std::vector<Operator*> kinds;
};

World& world()
{
    // Built on the first call, which main() makes while registering, so filling the patch falls
    // outside the timings.
    static World instance;
    return instance;
}

void SheetOfOneKind(benchmark::State& state, Operator* op)
{
    auto& w = world();
    for (auto _ : state)
    {
        auto sheet = makeModuleProperties(*op, w.display, w.editor);
        sheet->showProperties();
        w.display.updateLayout();
        state.PauseTiming();
        // Teardown is kept out of the timing. The display is emptied while the sheet still lives,
        // so no row is left from a sheet already gone, and the next round starts with an empty
        // display.
        w.display.clear(PropertiesDisplay::PendingInput::drop);
        sheet.reset();
        state.ResumeTiming();
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Registered at run time because the kinds are known only once the factory has been tried. The
    // type number keeps names distinct even if two kinds share a long name.
    for (auto* op : world().kinds)
        benchmark::RegisterBenchmark(
            ("Sheet/" + juce::String(op->getType()) + " " + operators::getLongName(op->getType()))
                .toStdString()
                .c_str(),
            SheetOfOneKind, op)
            ->Unit(benchmark::kMillisecond);
    // The filter flag is applied when the benchmarks run, so one sheet can be picked by name:
    // "Sheet/7 " with the space matches type 7 but not 70.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
