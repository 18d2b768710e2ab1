// The pool views' costs a user feels: the analysis of a large MIDI element
// (on the thumbnail thread, so off the message thread; goal under 50 ms for
// 100,000 events), one scroll step of a MIDI pool of 1,000 elements painted
// from cached thumbnails (goal within one 16 ms frame), and an audio pool of
// 100 files whose waveforms are loaded from their ".thumb" files, listed and
// painted (goal under 500 ms).

#include "support/PatchRig.h"
#include "support/RecordingEditor.h"
#include "support/TempFolder.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "timing/pools/RecordingPrompts.h"
#include "ui/browsers/views/AudioPoolUi.h"
#include "ui/browsers/views/DragOutFolder.h"
#include "ui/browsers/views/MidiPoolUi.h"
#include "ui/browsers/views/MidiThumbnail.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <benchmark/benchmark.h>

namespace
{
/** Notes, controllers and a few meta events, spread over many bars. */
std::shared_ptr<juce::MidiFile> busyFile(int events)
{
    juce::MidiMessageSequence track;
    // Each pass adds four events, so 100,000 events take 25,000 passes.
    for (int i = 0; i < events / 4; ++i)
    {
        // At 960 ticks per quarter note, 120 ticks are an eighth of a quarter. 25,000 passes span
        // 3,000,000 ticks, or 3,125 quarter notes, which still fits in an int.
        const auto t = i * 120;
        // Channels run from 1 to 16 and notes from 36 to 95. The note ends 90 ticks later, before
        // the next pass starts at 120, so no note overlaps another one and pairing has no
        // note-offs to insert.
        track.addEvent(juce::MidiMessage::noteOn(1 + i % 16, 36 + i % 60, (juce::uint8)100), t);
        track.addEvent(juce::MidiMessage::noteOff(1 + i % 16, 36 + i % 60), t + 90);
        track.addEvent(juce::MidiMessage::controllerEvent(1, 7, i % 128), t);
        // Every 64th pass adds a text event instead of a pitch wheel, 391 of them in 25,000
        // passes. The modulo keeps the wheel value within its 14 bits.
        track.addEvent(i % 64 == 0 ? juce::MidiMessage::textMetaEvent(1, "m")
                                   : juce::MidiMessage::pitchWheel(1, i % 16384),
                       t);
    }
    // Pairing links each note-on to its note-off, so it has to follow the last addEvent.
    track.updateMatchedPairs();
    auto file = std::make_shared<juce::MidiFile>();
    file->setTicksPerQuarterNote(960);
    file->addTrack(track);
    return file;
}

void analysisOfAHundredThousandEvents(benchmark::State& state)
{
    const auto file = busyFile(100000);

    // The analysis is called directly, with no cache or thread between, so each iteration does the
    // full work.
    for (auto _ : state)
        benchmark::DoNotOptimize(midi::ThumbnailData::analyse(*file));
}
BENCHMARK(analysisOfAHundredThousandEvents)->Unit(benchmark::kMillisecond);

// Answers for the desktop without opening a dialog, which would stall a benchmark. The callbacks
// are never called, and moveToTrash reports that nothing was moved.
class NoDesktop : public PoolDesktop
{
public:
    void chooseFilesToOpen(const juce::String&, const juce::String&, FilesChosen) override {}
    void chooseFileToSave(const juce::String&, const juce::File&, const juce::String&, FilesChosen) override
    {
    }
    void showMessage(const juce::String&, juce::Component*) override {}
    void askYesNo(const juce::String&, juce::Component*, std::function<void(bool)>) override {}
    void reveal(const juce::File&) override {}
    bool moveToTrash(const juce::File&) override { return false; }
};

class NoPrompts : public audio::RecordingPrompts
{
public:
    void showMessage(const juce::String&, std::function<void()>) override {}
    // An empty optional stands for no directory chosen.
    std::optional<juce::File> chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
};

/** What the sidebar gives a pool view. */
struct Sidebar
{
    // Member order matters here: later members are built from references to earlier ones, such as
    // controller from display, titleBar, editor and uiState, or dragFolder from temp. Destruction
    // runs in reverse, so the GUI goes last.
    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::PatchRig patchRig;
    testsupport::RecordingEditor editor;
    Dictionary layout;
    ui::OpenModule open{*patchRig.patch, *patchRig.inspected};
    ui::UiState uiState{layout, open};
    TitleComp titleBar;
    PropertiesDisplay display;
    PropertiesDisplayController controller{display, titleBar, editor, uiState};
    PropertiesSourceList sources;
    SheetLookup sheets;
    NoDesktop desktop;
    testsupport::TempFolder temp{"tav-bench"};
    DragOutFolder dragFolder{temp.get()};
};

// Paints through the model straight into the image, without the list's own row components,
// starting at the row under the list's top edge. The caller scrolls the list first to choose the
// rows.
void paintVisibleRows(juce::ListBox& list, juce::ListBoxModel& model, juce::Image& frame)
{
    juce::Graphics g(frame);
    const auto rowHeight = list.getRowHeight();
    const auto first = list.getRowContainingPosition(0, 0);

    // A list without a row at that point gives -1, which becomes row 0. The loop is bounded by the
    // frame's height, not by the number of rows, and needs a row height above zero.
    for (int row = std::max(0, first), y = 0; y < frame.getHeight(); ++row, y += rowHeight)
    {
        // setOrigin adds to the current origin, so the state is restored after each row. Without
        // that, with 40-pixel rows, the third row would land at 0 + 40 + 80 = 120 instead of 80.
        juce::Graphics::ScopedSaveState save(g);
        g.setOrigin(0, y);
        model.paintListBoxItem(row, g, frame.getWidth(), rowHeight, false);
    }
}

void aScrollStepOfAThousandMidiElements(benchmark::State& state)
{
    Sidebar sidebar;
    midi::Pool pool;
    // Every element gets a file of its own with 400 events.
    for (int i = 0; i < 1000; ++i)
        pool.addElement(std::make_shared<midi::PoolElement>(
            pool, "Element " + juce::String(i), midi::randomElementColour(), juce::Time(), busyFile(400)));

    midi::PoolUi view(pool, midi::PoolUi::Services{sidebar.editor, sidebar.uiState, sidebar.controller,
                                                   sidebar.sources, sidebar.sheets, sidebar.desktop,
                                                   sidebar.dragFolder});
    view.setBounds(0, 0, 300, 800);
    juce::Image frame(juce::Image::ARGB, 300, 772, true);

    // Every element analysed once, as the thread would have by the time the user scrolls.
    for (int i = 0; i < pool.getNumElements(); ++i)
        view.getThumbnailCache().getThumbnail(pool.getSharedElement(i), 298, 39,
                                              pool.getElement(i)->getColour());
    // Runs the message loop for two seconds, so that messages from the thumbnail thread can be
    // handled here before timing starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2000);

    int top = 0;
    for (auto _ : state)
    {
        // Steps by 40 pixels and wraps to 0 after 39160. With 40-pixel rows, that last position
        // shows row 979 first, and the 20 rows in the 772-pixel frame end at 998, inside the 1,000
        // elements.
        top = (top + 40) % (40 * 980);
        view.getList().getViewport()->setViewPosition(0, top);
        paintVisibleRows(view.getList(), view, frame);
    }
}
BENCHMARK(aScrollStepOfAThousandMidiElements)->Unit(benchmark::kMillisecond);

void aHundredAudioFilesWithThumbnailsListed(benchmark::State& state)
{
    Sidebar sidebar;
    audio::AudioPool pool{audio::AudioPool::Places{sidebar.temp.get(), sidebar.temp.get()}};
    auto& formats = audio::AudioFormatManagerSingleton::getInstance().getManager();

    // One minute of stereo audio per file, its waveform made once and kept beside it.
    for (int i = 0; i < 100; ++i)
    {
        const auto wav = sidebar.temp.get().getChildFile("take" + juce::String(i) + ".wav");
        {
            juce::WavAudioFormat format;
            // The writer takes over the released stream. It lives in its own block so that the
            // file is finished and closed before the thumbnail reads it.
            std::unique_ptr<juce::AudioFormatWriter> writer(
                format.createWriterFor(wav.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
            // One second of sound, written 60 times below. A file takes about 10.6 MB, so the
            // temporary folder needs room for roughly 1 GB.
            juce::AudioBuffer<float> buffer(2, 44100);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 44100; ++s)
                    buffer.setSample(c, s, std::sin(s * 0.01f * (i + 1)) * 0.5f);
            for (int second = 0; second < 60; ++second)
                writer->writeFromAudioSampleBuffer(buffer, 0, 44100);
        }
        // Declared before the thumbnail, which uses it and must be destroyed first.
        juce::AudioThumbnailCache cache(1);
        juce::AudioThumbnail thumbnail(512, formats, cache);
        thumbnail.setSource(new juce::FileInputSource(wav, false));
        // The source is read on the cache's background thread. Saving before it is done would
        // store an incomplete waveform.
        while (!thumbnail.isFullyLoaded())
            juce::Thread::sleep(1);
        juce::FileOutputStream out(wav.withFileExtension("thumb"));
        thumbnail.saveTo(out);
        pool.addFile(std::make_unique<audio::AudioFile>(pool, wav.getFullPathName()));
    }

    juce::Image frame(juce::Image::ARGB, 300, 600, true);

    for (auto _ : state)
    {
        // The view is built inside the timed loop, because creating the listing is part of the
        // cost being measured.
        audio::AudioPoolUi view(pool, audio::AudioPoolUi::Services{sidebar.editor,
                                                                   sidebar.uiState,
                                                                   sidebar.controller,
                                                                   sidebar.sources,
                                                                   sidebar.desktop,
                                                                   std::make_shared<NoPrompts>(),
                                                                   {}});
        view.setBounds(0, 0, 300, 700);
        paintVisibleRows(view.getList(), view, frame);
        benchmark::DoNotOptimize(view.getNumThumbnails());

        // Reloading the file information is kept out of the result. It prepares the next
        // iteration, while the first one starts from what addFile left.
        state.PauseTiming();
        // Each listing starts from the files, as a newly opened editor does.
        for (int i = 0; i < pool.getNumFiles(); ++i)
            pool.getFile(i)->loadInfo();
        state.ResumeTiming();
    }
}
BENCHMARK(aHundredAudioFilesWithThumbnailsListed)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
