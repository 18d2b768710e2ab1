// The properties sidebar switching sheets and filtering one: the sheet of one
// operator of a 10- and a 1,000-operator patch shown through the module source
// and the sidebar's controller, 100 switches between two operators' sheets, and
// one filter letter typed over a 300-row sheet, laid out and painted. Goals:
// under 10 ms per switch whatever the patch size, the filter within one 16 ms
// frame.

#include "support/RecordingEditor.h"
#include "support/XErrors.h"

#include "core/document/UiState.h"
#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/text/LexicalConverters.h"
#include "patch/Patch.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/operators/OperatorSelection.h"
#include "ui/sidebar/ModulePropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/SliderController.h"

#include <benchmark/benchmark.h>

namespace
{
// The operator's constructor and its sheet both count with these two: 3 * 10 gives the settings p0
// to p29, and the rows look them up by the same names.
constexpr int groupsPerSheet = 3;
constexpr int rowsPerGroup = 10;

/** An operator with thirty ranged settings and a sheet of slider rows over them. */
class SheetOperator : public Operator
{
public:
    SheetOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        for (int i = 0; i < groupsPerSheet * rowsPerGroup; ++i)
            addPersistable("p" + juce::String(i), std::make_unique<CnAttrDouble>(0.5, 0.0, 1.0))
                ->addNotifier(std::make_unique<SyncNotifier>());
    }

    // Filled in by Factory::createOperator() after construction. The sheet dereferences it for its
    // accessors, so it must be set before showProperties() runs.
    Patch* patch = nullptr;
};

class SheetProperties : public Properties
{
public:
    SheetProperties(PropertiesDisplay& d, EditorBase& e, SheetOperator& o) : Properties(d, e), op(o) {}

    void showProperties() override
    {
        for (int g = 0; g < groupsPerSheet; ++g)
        {
            auto* group = addGroup("Group " + juce::String(g));

            for (int r = 0; r < rowsPerGroup; ++r)
            {
                // Must yield the names given in the SheetOperator constructor: group 2, row 3
                // gives 2 * 10 + 3, so "p23".
                const auto name = "p" + juce::String(g * rowsPerGroup + r);
                // The accessor is given the patch, the operator's id and the setting's name
                // instead of a pointer to the attribute, so the rows go through the patch to reach
                // their values.
                auto accessor =
                    std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<CnAttrDouble>>(
                        *op.patch, op.getId(), name);
                group->addProperty(std::make_unique<HorizontalSliderProperty>(
                    name, 1,
                    std::make_unique<SliderController<CnAttrDouble>>(accessor, SyncNotification(),
                                                                     getEditor().getActionHandler()),
                    component::makeFlatSlider(lexical::normalPercent(), -1)));
            }
        }
    }

    PropertiesSettings& getUiState() override { return *op.getPropertiesSettings(); }

private:
    SheetOperator& op;
};

/** The sheet catalogue as far as the bench's operators need it. */
struct Sheets : SheetLookup
{
    std::unique_ptr<Properties> makeModuleSheet(Operator& op, PropertiesDisplay& display,
                                                EditorBase& editor) override
    {
        // The cast to a reference throws std::bad_cast for an operator of another class, so this
        // lookup serves only operators made by the Factory below.
        return std::make_unique<SheetProperties>(display, editor, dynamic_cast<SheetOperator&>(op));
    }
};

struct Factory : OperatorFactory
{
    explicit Factory(const CommonOpObjs& c) : common(c) {}

    // The type is passed on but does not choose a class: whatever is asked for becomes a
    // SheetOperator. The patch pointer is copied into the operator here, so Factory::patch must be
    // set before the first operator is created.
    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                             Operator* parent) override
    {
        auto op = std::make_unique<SheetOperator>(id, serial, type, parent, common);
        op->patch = patch;
        return op;
    }

    CommonOpObjs common;
    Patch* patch = nullptr;
};

/** A patch of n sheet operators, the editor's selection and the sidebar over it. */
struct Sidebar
{
    explicit Sidebar(int operators)
    {
        common.pool = &pool;
        common.factory = &values;
        common.console = &console;
        common.argumentsPending = &argumentsPending;
        // The factory keeps its own copy of common, so the pointers above have to be filled in
        // first; later changes to the member would not reach it.
        factory = std::make_unique<Factory>(common);
        patch = std::make_unique<Patch>(nullptr, nullptr);
        // Factory and patch need each other, so both are made first and then linked, before the
        // loop below creates operators.
        factory->patch = patch.get();
        patch->setFactory(factory.get());

        for (int i = 0; i < operators; ++i)
            ids.push_back(
                patch->createOperator(patch->nextFreeId(), patch->nextSerial(), 7, 0, -1, 0, 0, nullptr)
                    ->getId());

        // From here on each object takes references to ones made before it, from the selection up
        // to the controller, which gets its source only when all of them exist.
        selection = std::make_unique<OperatorSelection>(*patch);
        inspected = std::make_unique<InspectedModule>(*patch, *selection);
        open = std::make_unique<ui::OpenModule>(*patch, *inspected);
        uiState = std::make_unique<ui::UiState>(layout, *open);
        source = std::make_unique<ModulePropertiesSource>(*patch, *inspected, sheets);
        display.setLabelWidth(130);
        display.setRowHeight(23);
        display.setSize(300, 800);
        controller = std::make_unique<PropertiesDisplayController>(display, title, editor, *uiState);
        controller->setSource(source.get());
    }

    // Takes the objects down in the reverse of the order they were built, so that none is left
    // referring to one already gone. The factory is not reset here: it goes later, as a member,
    // and so outlives the patch that points to it.
    ~Sidebar()
    {
        controller.reset();
        source.reset();
        uiState.reset();
        open.reset();
        inspected.reset();
        selection.reset();
        patch.reset();
    }

    // Replaces the whole selection with this one operator. The switching benchmark calls nothing
    // else, so all work that follows from a changed selection is inside its timing.
    void inspect(int id) { selection->setSelection({id}); }

    // First member, so JUCE is running before the display and the title are built and until they
    // are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    // Pool, heap and object factory each build on the one before, which fixes their order here.
    rt::MemoryPool pool{4 * 1024 * 1024};
    vm::Heap heap{pool};
    vm::ObjectFactory values{heap};
    PrintBuffer console{1024};
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common;
    std::unique_ptr<Factory> factory;
    std::unique_ptr<Patch> patch;
    std::vector<int> ids;
    std::unique_ptr<OperatorSelection> selection;
    std::unique_ptr<InspectedModule> inspected;
    Dictionary layout;
    std::unique_ptr<ui::OpenModule> open;
    std::unique_ptr<ui::UiState> uiState;
    Sheets sheets;
    std::unique_ptr<ModulePropertiesSource> source;
    testsupport::RecordingEditor editor;
    PropertiesDisplay display;
    TitleComp title;
    std::unique_ptr<PropertiesDisplayController> controller;
};

void sheetOfOneOperator(benchmark::State& state)
{
    testsupport::ignoreXErrors();
    Sidebar sidebar((int)state.range(0));
    // Takes an operator from the middle of the patch, index 5 of 10 or 500 of 1,000, so that a
    // search through the operators would show up in the larger case.
    sidebar.inspect(sidebar.ids[sidebar.ids.size() / 2]);
    const auto shown = sidebar.source->getProvider();

    for (auto _ : state)
    {
        // The provider is fetched once, before the loop, so this times building the sheet without
        // a change of selection.
        sidebar.controller->rebuild(shown);
        benchmark::DoNotOptimize(sidebar.controller->getSheet());
    }
}
BENCHMARK(sheetOfOneOperator)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// The counter divides the switches by the time and inverts the result: 50 iterations in 10 s are
// 5,000 switches, or 500 per second, reported as 0.002 s.
void hundredSwitchesBetweenTwoSheets(benchmark::State& state)
{
    testsupport::ignoreXErrors();
    Sidebar sidebar((int)state.range(0));
    // First and last operator, which differ in both patch sizes.
    const auto a = sidebar.ids.front(), b = sidebar.ids.back();

    // Even steps pick a and odd steps b. A round ends at i = 99 on b, so the next one starts with
    // a real change too, and none of the 100 calls selects the operator already selected.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            sidebar.inspect(i % 2 == 0 ? a : b);

    // Seconds per switch.
    state.counters["perSwitch"] = benchmark::Counter(
        100.0 * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(hundredSwitchesBetweenTwoSheets)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void filterLetterOn300Rows(benchmark::State& state)
{
    testsupport::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::RecordingEditor editor;
    PropertiesDisplay display;
    display.setLabelWidth(130);
    display.setRowHeight(23);
    display.setSize(300, 800);

    std::vector<std::unique_ptr<CnAttrDouble>> attributes;
    const char* names[] = {"Velocity", "Gate", "Swing", "Octave", "Range", "Speed"};

    for (int g = 0; g < 10; ++g)
    {
        auto* group = display.addGroup("Group " + juce::String(g), true);

        for (int r = 0; r < 30; ++r)
        {
            // Held by unique_ptr so that the attributes stay where they are while the vector
            // grows; the accessors below keep plain references to them.
            attributes.push_back(std::make_unique<CnAttrDouble>(0.5, 0.0, 1.0));
            attributes.back()->addNotifier(std::make_unique<SyncNotifier>());
            auto& attribute = *attributes.back();
            // There is no patch or operator here, so the accessor simply hands out the attribute's
            // address.
            struct Direct : Accessor<CnAttrDouble>
            {
                explicit Direct(CnAttrDouble& a) : a(a) {}
                CnAttrDouble* get() const override { return &a; }
                CnAttrDouble& a;
            };
            // The six names repeat, with r = 8 giving "Swing 8". The letter v occurs only in
            // Velocity and Octave, which makes 10 rows of the 30 in a group and 100 of the 300.
            group->addProperty(std::make_unique<HorizontalSliderProperty>(
                juce::String(names[r % 6]) + " " + juce::String(r), 1,
                std::make_unique<SliderController<CnAttrDouble>>(std::make_shared<Direct>(attribute),
                                                                 SyncNotification(), editor),
                component::makeFlatSlider(lexical::normalPercent(), -1)));
        }
    }

    display.setFilterEnabled(true);
    display.updateLayout();
    // As large as the display and made once, so allocating it is not timed.
    juce::Image frame(juce::Image::ARGB, 300, 800, true);
    bool typed = false;

    for (auto _ : state)
    {
        // The text alternates between "v" and empty, so it changes in each iteration. The reported
        // time is thus the mean of typing the letter and of clearing it.
        typed = !typed;
        display.setFilterText(typed ? "v" : "");
        juce::Graphics g(frame);
        display.paintEntireComponent(g, false);
    }
}
BENCHMARK(filterLetterOn300Rows)->Unit(benchmark::kMillisecond);

} // namespace
