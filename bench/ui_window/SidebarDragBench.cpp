// One step of a drag of the divider between the pages and the properties
// sidebar: the body lays out again and the sheet's display (sixty rows in
// three open groups) follows the new width. Goal: well within one 16 ms frame.

#include "support/LocalMappingsRig.h"
#include "support/PatchRig.h"
#include "support/RecordingEditor.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/SidebarContainer.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesSource.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <benchmark/benchmark.h>

namespace
{

// The sheet under test: it fills itself with its groups and rows when showProperties() runs, and
// keeps its own settings, so that each new sheet starts from the same open state.
class Sheet : public Properties
{
public:
    using Properties::Properties;

    void showProperties() override
    {
        for (auto* name : {"General", "Timing", "Output"})
        {
            // The name is registered as open by default before its group is made, so that the
            // settings already hold it when addGroup() runs.
            settings.addDefaultOpenGroup(name);
            auto* group = addGroup(name);
            // The row name joins group and index, from "General0" to "Output19", so no two of the
            // sheet's rows share a name.
            for (int i = 0; i < 20; ++i)
                group->addProperty(std::make_unique<PropertyEditor>(juce::String(name) + juce::String(i), 1,
                                                                    nullptr, 100, 23));
        }
    }

    PropertiesSettings& getUiState() override { return settings; }

private:
    PropertiesSettings settings;
};

struct Provider : PropertiesProvider
{
    juce::String getPropertiesTitle() override { return "Bench"; }
    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        return std::make_unique<Sheet>(display, editor);
    }
};

struct Source : PropertiesSource
{
    Source() : PropertiesSource("module") {}
    std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }
    // Made once with the source; getProvider() hands out shared references to this same provider.
    std::shared_ptr<PropertiesProvider> provider = std::make_shared<Provider>();
};

// Builds a left-button event for the bar from two points in its parent's coordinates. JUCE expects
// positions relative to the component, so the bar's current position is subtracted: with the bar
// at x 1000, a pointer at 900 becomes -100. Reading the position at every call keeps the points
// right after a drag step has moved the bar.
juce::MouseEvent pointerAt(juce::Component& bar, juce::Point<int> inParent, juce::Point<int> press)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), (inParent - bar.getPosition()).toFloat(),
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &bar, &bar, now,
        (press - bar.getPosition()).toFloat(), now, 1, true);
}

void sidebarDividerDragStep(benchmark::State& state)
{
    // Declared first, so that JUCE is running before any component is made and shuts down after
    // the last one is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::PatchRig patch;
    testsupport::RecordingEditor editor;
    testsupport::LocalMappingsRig mappings(editor, editor.shortcuts);
    Dictionary layout;
    ui::OpenModule open(*patch.patch, *patch.inspected);
    ui::UiState uiState(layout, open);
    PropertiesSourceList sources;
    auto module = std::make_unique<Source>();
    // The raw pointer is taken before the body receives the module, because setSource() below
    // still needs it.
    auto* source = module.get();

    {
        SidebarContainer body(editor, layout, uiState, sources, *mappings.mapper, std::move(module));
        body.setContent(std::make_unique<juce::Component>());
        body.setSize(1400, 900);
        body.getController().setSource(source);

        // Without the three groups the loop would time an empty sidebar, so the run is reported as
        // an error instead.
        if (body.getSidebar().getDisplay().getNumGroups() != 3)
        {
            state.SkipWithError("the sheet was not shown");
            return;
        }

        auto& bar = body.getSplitterBar();
        // Read once, before the bar moves: every later event refers back to this same press point.
        const auto press = bar.getBounds().getCentre();
        bar.mouseDown(pointerAt(bar, press, press));
        int step = 0;

        for (auto _ : state)
        {
            // The pointer alternates between 100 and 150 pixels left of the press, so each step
            // differs from the one before by 50 pixels. Repeating one position could leave nothing
            // to lay out.
            const int x = press.x - 100 - (step++ % 2) * 50;
            bar.mouseDrag(pointerAt(bar, {x, press.y}, press));
            benchmark::DoNotOptimize(body.getSidebar().getWidth());
        }

        bar.mouseUp(pointerAt(bar, press, press));
        // kAvgIterations divides the count by the iterations, so it reads as layout passes per
        // drag step.
        state.counters["layoutPasses"] = benchmark::Counter(
            body.getSidebar().getDisplay().getLayoutPassCount(), benchmark::Counter::kAvgIterations);
    }
}

} // namespace

BENCHMARK(sidebarDividerDragStep)->Unit(benchmark::kMicrosecond);
