#include "NodeTestSupport.h"

#include "hosting/mixer/nodes/CvOutNode.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/StreamToFileNode.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

namespace
{

using namespace mixer::nodes;

class NullSink : public audio::AudioSink
{
public:
    void start() override {}
    void write(const juce::AudioBuffer<float>&) override {}
    void stop() override {}
};

TEST(MixerNodesOnTheAudioThread, processingAllocatesNothingAndTakesNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    nodetest::FixedPlayHead head;
    head.set(0.0, 120.0, true);
    const auto snapshot = metre::makeMetreSnapshot({{0, metre::TimeSignature(4, 4)}}, {{0, 120.0}});
    NullSink sink;

    Metronome metronome;
    metronome.setEnabled(true);
    metronome.setMetreSnapshot(&snapshot);
    MasterVolumeNode master;
    master.getBus(false, 0)->enable();
    DigitalLevelMeterNode meter;
    StreamToFileNode stream;
    stream.setSink(&sink);
    CvOutNode cv;
    cv.getBus(false, 0)->enable();
    cv.getCv().addUser(0);

    std::vector<juce::AudioProcessor*> nodes{&metronome, &master, &meter, &stream, &cv};
    for (auto* node : nodes)
    {
        node->setPlayHead(&head);
        node->prepareToPlay(44100.0, 512);
    }

    auto buffer = nodetest::filledBlock(32, 512, 0.25f);
    juce::MidiBuffer midi;
    midi.ensureSize(256);

    const HeapCounter counter;
    for (int block = 0; block < 100; ++block)
    {
        head.set(block * 512 / 22050.0, 120.0, block < 50);
        cv.blockStarting();
        cv.getCv().setLevel(0, static_cast<float>(block), 64);
        for (auto* node : nodes)
            node->processBlock(buffer, midi);
    }
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
}

} // namespace
