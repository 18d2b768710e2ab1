/*
 * Tests the audio device selector against fake JUCE devices, so results don't depend on the
 * machine's hardware. A fake manager creates fake device types, which create a device that only
 * remembers the channels, rate and block size it was opened with. The tests build a selector over
 * that manager, find its controls by label or getter, operate them and then read the outcome from
 * the manager. A device can also be told to refuse one sample rate, which drives the error path up
 * to the alert.
 */
#include "ui/options/AudioDeviceSelectorComponent.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** A device that opens nothing, with three outputs and two inputs. */
class SilentDevice : public juce::AudioIODevice
{
public:
    /** refusedRate: a sample rate the device will not open at (0: none). */
    explicit SilentDevice(double refusedRate = 0.0, const juce::String& typeName = "Silent Type")
        : juce::AudioIODevice("Silent", typeName), refused(refusedRate)
    {
    }

    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2", "Out 3"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 512}; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open(const juce::BigInteger& ins, const juce::BigInteger& outs, double sampleRate,
                      int bufferSize) override
    {
        // The check comes before any assignment, so a refused open leaves the earlier channels,
        // rate and block size in place. A non-empty string means failure to JUCE; its text is what
        // the alert test later looks for.
        if (refused > 0.0 && sampleRate == refused)
            return "The device refuses " + juce::String(sampleRate) + " Hz";
        inputs = ins;
        outputs = outs;
        // Zero or negative requests fall back to 44100 Hz and 512 samples, so the getters report
        // usable values whatever was asked.
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        blockSize = bufferSize > 0 ? bufferSize : 512;
        return {};
    }
    void close() override {}
    // Reports open from the start, even before open() has been called and after close().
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
    double refused;
    juce::BigInteger inputs, outputs;
    double rate = 44100.0;
    int blockSize = 512;
};

// Offers a single device, "Silent", at index 0 and passes its refused rate on to each device it
// creates.
class SilentDeviceType : public juce::AudioIODeviceType
{
public:
    explicit SilentDeviceType(const juce::String& name = "Silent Type", double refusedRate = 0.0)
        : juce::AudioIODeviceType(name), refused(refusedRate)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"Silent"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    // Every non-null device counts as index 0, since the type has only one; null gives -1, JUCE's
    // value for no device.
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The caller takes ownership of the new device. It carries this type's own name rather than
    // the default, so with several types the device still reports the one that made it.
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        return new SilentDevice(refused, getTypeName());
    }

private:
    double refused;
};

/** A device manager that knows only the silent device type. */
class SilentDeviceManager : public juce::AudioDeviceManager
{
    // The OwnedArray takes ownership of the type and deletes it with the manager's list.
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add(new SilentDeviceType());
    }
};

// Walks depth first and visits a parent before its children. The component passed in is not
// visited itself, and the walk can't be stopped early, so callers that want the first match must
// guard against later ones.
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
                     // The null check on found keeps the first match in walk order. Matching part
                     // of the text lets "MIDI input" find the label "MIDI Inputs:".
                     if (auto* label = dynamic_cast<juce::Label*>(&c))
                         if (found == nullptr && label->getText().containsIgnoreCase(text))
                             found = label->getAttachedComponent() != nullptr ? label->getAttachedComponent()
                                                                              : label;
                 });
    return found;
}

// Returns the first button in walk order whose text contains the given text, ignoring case, or
// null when there is none.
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

// Returns -1 for null, for a component that is no list box and for a list without a model, so a
// missing list can't be mistaken for an empty one, which gives 0. The result of findLabelled can
// therefore be passed in unchecked.
int rowsOf(juce::Component* list)
{
    auto* listBox = dynamic_cast<juce::ListBox*>(list);
    return listBox != nullptr && listBox->getModel() != nullptr ? listBox->getModel()->getNumRows() : -1;
}

// Gives each test an opened silent device. The message loop is declared before the manager, so it
// exists first and is destroyed last.
class AudioDeviceSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE returns an empty string on success. The null argument means there is no saved state
        // to restore, so the default device is opened with up to two inputs and two outputs. A
        // failure here is fatal and keeps the test body from running.
        ASSERT_EQ(manager.initialise(2, 2, nullptr, true), juce::String());
        ASSERT_NE(manager.getCurrentAudioDevice(), nullptr);
    }

    void TearDown() override { manager.closeAudioDevice(); }

    testsupport::MessageLoop loop;
    SilentDeviceManager manager;
};
} // namespace

TEST_F(AudioDeviceSelectorTest, ShowsTheOptionsItIsAskedFor)
{
    struct Case
    {
        bool midiInputs, midiOutput, stereoPairs, hideAdvanced;
        int outputRows;
    };

    // The device's three outputs explain the row counts: in pairs they give two rows, 1 + 2 and
    // the third on its own, while singly they give three.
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
        // The advanced button is there only while the advanced settings are hidden, as it is the
        // way to reveal them.
        EXPECT_EQ(findButton(selector, "advanced") != nullptr, c.hideAdvanced);

        // The search ignores visibility, so the sample rate box is found even when hidden. That is
        // why the test first demands that it exists and then compares its visibility.
        auto* sampleRate = findLabelled(selector, "sample rate");
        ASSERT_NE(sampleRate, nullptr);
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

    // The item ids of this box are the rates themselves. The synchronous notification runs the
    // change handler before the call returns, so the manager can be checked on the next line
    // without running the message loop.
    sampleRate->setSelectedId(48000, juce::sendNotificationSync);

    EXPECT_EQ(manager.getAudioDeviceSetup().sampleRate, 48000.0);
}

namespace
{
/** A manager with three types; the third refuses 48000 Hz. */
class ThreeTypesManager : public juce::AudioDeviceManager
{
    // The order counts: the alert test selects the picky type by its position, as item 3 of the
    // type box.
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add(new SilentDeviceType("Silent Type"));
        types.add(new SilentDeviceType("Second Type"));
        types.add(new SilentDeviceType("Picky Type", 48000.0));
    }
};

// Passed to the selector as the function that supplies its MIDI inputs, in place of the machine's
// real devices. Each entry is a display name followed by an identifier.
juce::Array<juce::MidiDeviceInfo> twoMidiInputs()
{
    return {juce::MidiDeviceInfo("Keys In", "keys-in"), juce::MidiDeviceInfo("Pads In", "pads-in")};
}

juce::Array<juce::MidiDeviceInfo> noMidiDevices()
{
    return {};
}

} // namespace

TEST_F(AudioDeviceSelectorTest, OneTypeGivesNoTypeBoxAndThePanelStartsAt15)
{
    ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, true, false, true, false, noMidiDevices);
    selector.setSize(500, 480);
    EXPECT_EQ(selector.getDeviceTypeBox(), nullptr);
    ASSERT_NE(selector.getSettingsPanel(), nullptr);
    // With no type box above it the panel sits at the top margin of 15; the test with three types
    // expects a larger value.
    EXPECT_EQ(selector.getSettingsPanel()->getY(), 15);

    // No control panel on the device: neither of its buttons.
    EXPECT_EQ(selector.getSettingsPanel()->getControlPanelButton(), nullptr);
    EXPECT_EQ(selector.getSettingsPanel()->getResetDeviceButton(), nullptr);
    EXPECT_EQ(findButton(selector, "Control Panel"), nullptr);
    EXPECT_EQ(findButton(selector, "Reset Device"), nullptr);
}

TEST_F(AudioDeviceSelectorTest, ThreeOutputsInPairsListTwoRowsInAListFourRowsHigh)
{
    ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, true, false, true, false, noMidiDevices);
    selector.setSize(500, 480);
    auto* outputs = selector.getSettingsPanel()->getOutputChannelsList();
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->getModel()->getNumRows(), 2);
    // Four rows of 25 pixels plus 2 make 102, although only two rows are filled: the height has a
    // minimum that doesn't follow the row count.
    EXPECT_EQ(outputs->getHeight(), 4 * 25 + 2);

    // The second name loses the part it shares with the first, but numbers stay whole. "input 11"
    // and "input 12" share "input 1", yet the result ends in "12" and not in "2". Names with
    // nothing in common are joined in full.
    EXPECT_EQ(ryn::getNameForChannelPair("Out 1", "Out 2"), "Out 1 + 2");
    EXPECT_EQ(ryn::getNameForChannelPair("input 11", "input 12"), "input 11 + 12");
    EXPECT_EQ(ryn::getNameForChannelPair("Left", "Right"), "Left + Right");

    // With no MIDI inputs the list is empty and still four rows high.
    auto* midi = selector.getMidiInputsList();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->getModel()->getNumRows(), 0);
    EXPECT_EQ(midi->getHeight(), 4 * 25 + 2);
}

TEST_F(AudioDeviceSelectorTest, MidiInputsAreTheNamesTheSelectorIsGiven)
{
    ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, true, false, true, false, twoMidiInputs);
    selector.setSize(500, 480);
    auto* midi = selector.getMidiInputsList();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->getModel()->getNumRows(), 2);
    EXPECT_NE(findLabelled(selector, "MIDI Inputs:"), nullptr);
}

TEST_F(AudioDeviceSelectorTest, FlippingChannelsKeepsWithinTheMinimumAndMaximum)
{
    struct Case
    {
        int active; ///< bits set before
        int index, minimum, maximum;
        int expected;
    };
    // The rightmost binary digit is channel 0. In the first row channel 0 is on and the maximum is
    // 1, so turning on channel 1 switches channel 0 off and leaves 0b10. In the last row one
    // channel is on and three are allowed, so channel 2 joins it and gives 0b101.
    const Case cases[] = {
        {0b01, 1, 0, 1, 0b10},   // at the maximum: the lowest active one goes first
        {0b10, 0, 0, 1, 0b01},   // the lowest active is not below the new one: the highest goes
        {0b01, 0, 1, 2, 0b01},   // only the minimum active: it stays on
        {0b11, 0, 1, 2, 0b10},   // above the minimum: it goes
        {0b001, 2, 0, 3, 0b101}, // room left: simply added
    };
    for (const auto& c : cases)
    {
        juce::BigInteger chans;
        // Loads the case's bits into channels 0 to 7; the same range is read back below, which
        // covers every index used in the table.
        chans.setBitRangeAsInt(0, 8, (juce::uint32)c.active);
        ryn::flipChannelBit(chans, c.index, c.minimum, c.maximum);
        EXPECT_EQ(chans.getBitRangeAsInt(0, 8), c.expected) << c.active << " flip " << c.index;
    }
}

TEST_F(AudioDeviceSelectorTest, ADoubleClickOnAPairSwitchesPairsWithinTheLimit)
{
    // One pair at most, none at least.
    ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, false, false, true, false);
    selector.setSize(500, 480);
    auto* outputs = selector.getSettingsPanel()->getOutputChannelsList();
    ASSERT_NE(outputs, nullptr);

    // Starts from a known state with the first pair, channels 0 and 1, active. The default flag
    // has to be off, or the manager would choose the channels itself and ignore the ones set here.
    auto setup = manager.getAudioDeviceSetup();
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange(0, 2, true);
    ASSERT_EQ(manager.setAudioDeviceSetup(setup, true), juce::String());

    // Calls the list's model directly with a hand-made event, so no real mouse or window focus is
    // needed. Row 1 is the second pair. As the limit of two channels allows one pair, the first
    // pair has to go off when this one comes on. The device has no fourth output, so only channel
    // 2 is checked for the new pair.
    outputs->getModel()->listBoxItemDoubleClicked(
        1, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, outputs, outputs, juce::Time::getCurrentTime(), {},
                            juce::Time::getCurrentTime(), 2, false));
    auto active = manager.getAudioDeviceSetup().outputChannels;
    EXPECT_FALSE(active[0] || active[1]);
    EXPECT_TRUE(active[2]);
}

TEST_F(AudioDeviceSelectorTest, BufferSizesReadInSamplesAndMilliseconds)
{
    ryn::AudioDeviceSelectorComponent selector(manager, 0, 2, 0, 2, false, false, true, false);
    auto* sizes = selector.getSettingsPanel()->getBufferSizeBox();
    ASSERT_NE(sizes, nullptr);
    // The times below rest on this rate: 256 / 44100 s is 5.805 ms, shown as 5.8, and 512 / 44100
    // s is 11.61 ms, shown as 11.6.
    EXPECT_EQ(manager.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ(sizes->getItemText(sizes->indexOfItemId(256)), "256 samples (5.8 ms)");
    EXPECT_EQ(sizes->getItemText(sizes->indexOfItemId(512)), "512 samples (11.6 ms)");
    auto* rates = selector.getSettingsPanel()->getSampleRateBox();
    EXPECT_EQ(rates->getItemText(rates->indexOfItemId(48000)), "48000 Hz");
}

TEST_F(AudioDeviceSelectorTest, SeveralTypesGiveATypeBoxAndADeviceThatWillNotOpenRaisesTheAlert)
{
    // This test uses a manager of its own, so the fixture's device is closed first.
    manager.closeAudioDevice();
    ThreeTypesManager several;
    ASSERT_EQ(several.initialise(2, 2, nullptr, true), juce::String());

    juce::StringArray alerts;
    // The handler is set on the class, not on one panel, and collects title and message in a local
    // array instead of showing a window.
    ryn::AudioDeviceSettingsPanel::setErrorAlert([&](const juce::String& title, const juce::String& message)
                                                 { alerts.add(title + ": " + message); });

    {
        // The inner scope destroys the selector before its manager is closed, since the selector
        // works on that manager throughout its life.
        ryn::AudioDeviceSelectorComponent selector(several, 0, 2, 0, 2, false, false, true, false);
        selector.setSize(500, 480);
        auto* types = selector.getDeviceTypeBox();
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->getNumItems(), 3);
        EXPECT_NE(findLabelled(selector, "Audio Device Type:"), nullptr);
        EXPECT_GT(selector.getSettingsPanel()->getY(), 15);

        // Item ids count from 1 in the order the types were added, so 3 is "Picky Type". Switching
        // to it must succeed; only the later change of rate is meant to fail.
        types->setSelectedId(3, juce::sendNotificationSync);
        EXPECT_EQ(several.getCurrentAudioDeviceType(), "Picky Type");
        auto* rates = selector.getSettingsPanel()->getSampleRateBox();
        ASSERT_NE(rates, nullptr);
        // The device refuses this rate in open(), the manager passes the error text back, and the
        // panel hands it to the alert handler before this call returns.
        rates->setSelectedId(48000, juce::sendNotificationSync);
    }
    // Removes the handler because it refers to the local array and would otherwise stay set for
    // later tests.
    ryn::AudioDeviceSettingsPanel::setErrorAlert(nullptr);
    several.closeAudioDevice();

    // Exactly one alert shows that neither building the selector nor switching types raised one.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("Error when trying to open audio device!: "));
    EXPECT_TRUE(alerts[0].contains("refuses 48000"));
}
