// The scales window's costs a user feels: a window of 1,000 custom scales
// refreshed after the count changed and painted (goal within one 16 ms
// frame), and an import of 100 scale files as one undo step (goal under
// 200 ms).

#include "support/RecordingEditor.h"
#include "support/TempFolder.h"

#include "timing/scales/Scales.h"
#include "ui/browsers/views/ScaleFileChooser.h"
#include "ui/browsers/views/ScaleFiles.h"
#include "ui/browsers/views/ScalesUi.h"

#include <benchmark/benchmark.h>

namespace
{
// Meets the window's need for a chooser without ever opening a dialog: both requests are dropped
// and the FilesChosen callback is never called.
class NoChooser : public scale::ScaleFileChooser
{
public:
    void chooseFilesToOpen(const juce::String&, const juce::File&, const juce::String&, FilesChosen) override
    {
    }
    void chooseFileToSave(const juce::String&, const juce::File&, const juce::String&, FilesChosen) override
    {
    }
};

// Member order matters here. The window is declared last, so it is destroyed first, while the
// scales, editor and chooser it was given still exist, and gui comes first, so JUCE outlives them
// all. The window's folder callback captures this, so a rig must stay where it was built.
struct ScalesWindow
{
    ScalesWindow()
    {
        scales.addBuiltInScales();
        editor.main.setSize(1000, 800);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::TempFolder temp;
    scale::Scales scales;
    testsupport::RecordingEditor editor;
    NoChooser chooser;
    std::unique_ptr<scale::ScalesUi> window;

    // Kept apart from the constructor so that a benchmark can fill the scales first and have the
    // window built over the full list.
    void open()
    {
        window = std::make_unique<scale::ScalesUi>(
            scales, scale::ScalesUi::Services{editor, chooser, [this] { return temp.get(); }});
        window->setBounds(0, 0, 300, 600);
    }
};

void aThousandScalesRefreshedAndPainted(benchmark::State& state)
{
    ScalesWindow rig;
    // Or-ing in 1 keeps bit 0 set, so no mask is empty. Masks therefore come in pairs, 6 and 7
    // both giving 7, and only the names are distinct.
    for (int i = 0; i < 1000; ++i)
        rig.scales.addUserScale(std::make_unique<scale::Scale>("scale " + juce::String(i),
                                                               scale::Mask(static_cast<unsigned>(i) | 1u)));
    rig.open();
    juce::Image image(juce::Image::ARGB, 300, 600, true);

    for (auto _ : state)
    {
        // A count change rebuilds every row; the list then paints the visible ones.
        rig.scales.addUserScale(std::make_unique<scale::Scale>("one more", scale::rootOnlyMask));
        rig.scales.broadcast();
        // The row count is read after the broadcast, so the scroll goes to the last row of the
        // refreshed list.
        rig.window->getList().scrollToEnsureRowIsOnscreen(rig.window->getNumRows() - 1);
        juce::Graphics g(image);
        rig.window->paintEntireComponent(g, true);
        // Brings the count back to 1,000, so the list does not grow from pass to pass. The second
        // broadcast is inside the timing too, so one pass pays for two refreshes.
        rig.scales.removeUserScale(rig.scales.getNumUserScales() - 1);
        rig.scales.broadcast();
    }
}
BENCHMARK(aThousandScalesRefreshedAndPainted)->Unit(benchmark::kMillisecond);

void aHundredScaleFilesImported(benchmark::State& state)
{
    ScalesWindow rig;
    rig.open();
    juce::Array<juce::File> files;

    for (int i = 0; i < 100; ++i)
    {
        // The files are written before the loop, so only reading them back is timed. They share
        // one mask and differ by name.
        auto file = rig.temp.get().getChildFile("s" + juce::String(i) + ".scale");
        scale::writeScaleFile(scale::Scale("file " + juce::String(i), scale::Mask(0x0ab5u)), file);
        files.add(file);
    }

    for (auto _ : state)
    {
        rig.window->importFiles(files);

        // The check compares the total and not the increase, so each pass has to start with no
        // user scales. The untimed undo sees to that, and clearing the recorded steps keeps back()
        // pointing at the newest import.
        state.PauseTiming();
        if (rig.scales.getNumUserScales() != 100)
            state.SkipWithError("the import added the wrong number of scales");
        rig.editor.steps.back()->undo();
        rig.editor.steps.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(aHundredScaleFilesImported)->Unit(benchmark::kMillisecond);
} // namespace
