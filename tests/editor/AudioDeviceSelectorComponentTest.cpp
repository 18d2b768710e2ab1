/*
 * Runs the audio settings panel over a real juce::AudioDeviceManager that knows a single fake
 * device, so the results do not depend on the machine's hardware. The manager creates the fake
 * type, the type creates the device, and the device reports back whatever it was opened with. The
 * tests find controls through the text of their labels and buttons, then compare them with the
 * options passed to the panel or with the manager's set-up.
 */
#include "editor/AudioDeviceSelectorComponent.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** A device that opens nothing, with three outputs and two inputs. */
class SilentDevice : public juce::AudioIODevice
{
public:
    // The names repeat the list entry and the type name of SilentDeviceType; keep them equal,
    // since JUCE matches devices to types by name.
    SilentDevice() : juce::AudioIODevice("Silent", "Silent Type") {}

    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2", "Out 3"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 512}; }
    int getDefaultBufferSize() override { return 512; }
    // Remembers the request so that the getters can report it as the current state. A rate or
    // block size of zero or less falls back to 44100 and 512. The empty string returned means
    // success in JUCE.
    juce::String open(const juce::BigInteger& ins, const juce::BigInteger& outs, double sampleRate,
                      int bufferSize) override
    {
        inputs = ins;
        outputs = outs;
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        blockSize = bufferSize > 0 ? bufferSize : 512;
        return {};
    }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger inputs, outputs;
    double rate = 44100.0;
    int blockSize = 512;
};

class SilentDeviceType : public juce::AudioIODeviceType
{
public:
    SilentDeviceType() : juce::AudioIODeviceType("Silent Type") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"Silent"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    // There is one device, so any device has index 0; -1 is JUCE's answer for no device.
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? 0 : -1;
    }
    // One device serves both directions, so input and output are not chosen separately.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // Both names are ignored because there is just one device to make. The caller takes ownership.
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        return new SilentDevice();
    }
};

/** A device manager that knows only the silent device type. */
class SilentDeviceManager : public juce::AudioDeviceManager
{
    // The base implementation is not called, so the platform's own device types are never added.
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add(new SilentDeviceType());
    }
};

// Visits each child before its own children, and not the parent it starts from. The loop walks the
// live child list, so visit must not add or remove components.
void forEachChild(juce::Component& parent, const std::function<void(juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit(*child);
        forEachChild(*child, visit);
    }
}

/** The component a label containing text (ignoring case) is attached to; the
    label itself when it is attached to nothing; null without such a label.
*/
juce::Component* findLabelled(juce::Component& root, const juce::String& text)
{
    juce::Component* found = nullptr;
    forEachChild(root,
                 [&](juce::Component& c)
                 {
                     // The first match in visiting order wins; the walk goes on, but later labels
                     // cannot replace it. Preferring the attached component hands the test the
                     // control itself instead of its caption.
                     if (auto* label = dynamic_cast<juce::Label*>(&c))
                         if (found == nullptr && label->getText().containsIgnoreCase(text))
                             found = label->getAttachedComponent() != nullptr ? label->getAttachedComponent()
                                                                              : label;
                 });
    return found;
}

// Searches like findLabelled, by part of the button's text; null when no button matches.
juce::Button* findButton(juce::Component& root, const juce::String& text)
{
    juce::Button* found = nullptr;
    forEachChild(root,
                 [&](juce::Component& c)
                 {
                     if (auto* button = dynamic_cast<juce::Button*>(&c))
                         if (found == nullptr && button->getButtonText().containsIgnoreCase(text))
                             found = button;
                 });
    return found;
}

// Gives -1 for null, for a component that is not a list and for a list without a model, which
// keeps those apart from an empty list with 0 rows.
int rowsOf(juce::Component* list)
{
    auto* listBox = dynamic_cast<juce::ListBox*>(list);
    return listBox != nullptr && listBox->getModel() != nullptr ? listBox->getModel()->getNumRows() : -1;
}

class AudioDeviceSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // initialise returns an error text, empty on success. No saved state is passed, and the
        // last argument lets it choose a default device.
        ASSERT_EQ(manager.initialise(2, 2, nullptr, true), juce::String());
        // An empty error text alone does not prove that a device was opened.
        ASSERT_NE(manager.getCurrentAudioDevice(), nullptr);
    }

    void TearDown() override { manager.closeAudioDevice(); }

    // Declared before the manager, so the message loop exists first and is destroyed last.
    testsupport::MessageLoop loop;
    SilentDeviceManager manager;
};
} // namespace

TEST_F(AudioDeviceSelectorTest, ShowsTheOptionsItIsAskedFor)
{
    struct Case
    {
        bool midiInputs, midiOutput, stereoPairs, hideAdvanced;
        // The device has three outputs: in stereo pairs they make 2 rows, one pair and one single
        // channel; listed singly they make 3.
        int outputRows;
    };

    const Case cases[] = {
        // As the standalone window asks: MIDI inputs, no MIDI output, pairs, nothing hidden.
        {true, false, true, false, 2},
        {false, true, false, true, 3},
    };

    for (const auto& c : cases)
    {
        ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, c.midiInputs, c.midiOutput,
                                                   c.stereoPairs, c.hideAdvanced);
        selector.setSize(500, 480);
        SCOPED_TRACE(testing::Message() << "midi in " << c.midiInputs << ", midi out " << c.midiOutput
                                        << ", pairs " << c.stereoPairs << ", hide " << c.hideAdvanced);

        EXPECT_EQ(findLabelled(selector, "MIDI input") != nullptr, c.midiInputs);
        EXPECT_EQ(findLabelled(selector, "MIDI output") != nullptr, c.midiOutput);
        EXPECT_EQ(rowsOf(findLabelled(selector, "output channels")), c.outputRows);
        // The button to reveal the advanced settings exists just when they start hidden.
        EXPECT_EQ(findButton(selector, "advanced") != nullptr, c.hideAdvanced);

        auto* sampleRate = findLabelled(selector, "sample rate");
        ASSERT_NE(sampleRate, nullptr);
        // The control is made in both cases and merely hidden, so its visibility is tested, not
        // its presence. isVisible reads the component's own flag, so the panel need not be on
        // screen.
        EXPECT_EQ(sampleRate->isVisible(), !c.hideAdvanced);

        // A single device type needs no choice of type.
        EXPECT_EQ(findLabelled(selector, "device type"), nullptr);
    }
}

TEST_F(AudioDeviceSelectorTest, ChangesMadeInThePanelReachTheDeviceManager)
{
    ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, true, false, true, false);
    selector.setSize(500, 480);

    auto* sampleRate = dynamic_cast<juce::ComboBox*>(findLabelled(selector, "sample rate"));
    ASSERT_NE(sampleRate, nullptr);

    // The item IDs are the sample rates themselves. The synchronous notification makes the panel
    // apply the change before the next line runs.
    sampleRate->setSelectedId(48000, juce::sendNotificationSync);

    EXPECT_EQ(manager.getAudioDeviceSetup().sampleRate, 48000.0);
}
