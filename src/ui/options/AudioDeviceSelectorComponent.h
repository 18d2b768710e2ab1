#pragma once

#include "widgets/lookandfeel/ListBox.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

namespace ryn
{

/** What a settings panel edits: the manager and the channel bounds of its selector. */
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = false;
};

class AudioDeviceSettingsPanel;

/**
    The panel for choosing and configuring the audio device and the MIDI
    inputs, shown by the options' "Devices" tab and by the standalone
    program's audio settings dialog. Every control reads the device manager's
    current setup and writes changes back to it at once; nothing here is part
    of the document or undoable.

    Borrows the device manager, which must outlive it. Channel counts bound how
    many input and output channels may be active; showChannelsAsStereoPairs
    lists channels two by two; hideAdvancedOptionsWithButton puts the sample
    rate and buffer size behind a button. The MIDI devices come from JUCE unless
    the caller names its own (tests do). Message thread.
*/
class AudioDeviceSelectorComponent : public juce::Component,
                                     private juce::ComboBox::Listener,
                                     private juce::ChangeListener,
                                     private juce::Button::Listener,
                                     private juce::Timer
{
public:
    using DeviceLister = std::function<juce::Array<juce::MidiDeviceInfo>()>;

    /** Row height of the combo boxes and the base of the spacing. */
    static constexpr int itemHeight = 22;

    AudioDeviceSelectorComponent(juce::AudioDeviceManager& deviceManager, int minInputChannels,
                                 int maxInputChannels, int minOutputChannels, int maxOutputChannels,
                                 bool showMidiInputOptions, bool showMidiOutputSelector,
                                 bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton,
                                 DeviceLister midiInputs = {}, DeviceLister midiOutputs = {});
    ~AudioDeviceSelectorComponent() override;

    /** Re-reads everything from the manager (also done on its change messages and every second). */
    void updateAllControls();

    juce::ComboBox* getDeviceTypeBox() const noexcept { return deviceTypeDropDown.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return audioDeviceSettingsComp.get(); }
    juce::ListBox* getMidiInputsList() const noexcept;
    juce::ComboBox* getMidiOutputBox() const noexcept { return midiOutputSelector.get(); }

    void resized() override;

    class MidiInputSelectorComponentListBox;

private:
    void comboBoxChanged(juce::ComboBox*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { updateAllControls(); }
    void buttonClicked(juce::Button*) override;
    void timerCallback() override { updateAllControls(); }

    juce::AudioDeviceManager& deviceManager;
    int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    bool showChannelsAsStereoPairs, hideAdvancedOptionsWithButton;
    DeviceLister listMidiInputs, listMidiOutputs;

    std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
    std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> audioDeviceSettingsComp;
    juce::String audioDeviceSettingsCompType;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::Label> midiInputsLabel;
    std::unique_ptr<juce::TextButton> bluetoothButton;
    std::unique_ptr<juce::ComboBox> midiOutputSelector;
    std::unique_ptr<juce::Label> midiOutputLabel;

    JUCE_DECLARE_NON_COPYABLE(AudioDeviceSelectorComponent)
};

/**
    The settings of the current device of one device type: the device (or the
    input and output devices), the active channels, the sample rate, the
    buffer size and, where the device has one, its own control panel. Lives
    inside an AudioDeviceSelectorComponent, which re-creates it when the type
    changes. Message thread.
*/
class AudioDeviceSettingsPanel : public juce::Component,
                                 private juce::ChangeListener,
                                 private juce::ComboBox::Listener,
                                 private juce::Button::Listener
{
public:
    AudioDeviceSettingsPanel(juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& setup,
                             bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSettingsPanel() override;

    void updateAllControls();

    juce::ComboBox* getOutputDeviceBox() const noexcept { return outputDeviceDropDown.get(); }
    juce::ComboBox* getInputDeviceBox() const noexcept { return inputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeDropDown.get(); }
    juce::ListBox* getOutputChannelsList() const noexcept;
    juce::ListBox* getInputChannelsList() const noexcept;
    juce::TextButton* getControlPanelButton() const noexcept { return showUIButton.get(); }
    juce::TextButton* getResetDeviceButton() const noexcept { return resetDeviceButton.get(); }
    juce::TextButton* getAdvancedButton() const noexcept { return showAdvancedSettingsButton.get(); }

    /** Replaces the alert shown when the device cannot be opened (tests record it instead). */
    using ErrorAlert = std::function<void(const juce::String& title, const juce::String& message)>;
    static void setErrorAlert(ErrorAlert alert);

    void resized() override;

    class ChannelSelectorListBox;

private:
    void comboBoxChanged(juce::ComboBox*) override;
    void buttonClicked(juce::Button*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { updateAllControls(); }

    void showCorrectDeviceName(juce::ComboBox* box, bool isInput);
    void updateControlPanelButton();
    void updateResetButton();
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateSampleRateComboBox(juce::AudioIODevice* device);
    void updateBufferSizeComboBox(juce::AudioIODevice* device);
    void addNamesToDeviceBox(juce::ComboBox& box, bool isInputs);
    void showError(const juce::String& error);
    int getLowestY() const;

    juce::AudioIODeviceType& type;
    AudioDeviceSetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown,
        bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
        inputChanLabel, outputChanLabel;
    std::unique_ptr<juce::TextButton> showUIButton, showAdvancedSettingsButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

    JUCE_DECLARE_NON_COPYABLE(AudioDeviceSettingsPanel)
};

/** The pair name of two channel names: "Out 1" and "Out 2" give "Out 1 + 2". */
juce::String getNameForChannelPair(const juce::String& name1, const juce::String& name2);

/**
    Flips one channel of a set, bounded: an active channel goes only while more
    than minNumber are active; an inactive one comes, and when maxNumber are
    active already the lowest active channel goes first, or the highest when
    the lowest is not below it.
*/
void flipChannelBit(juce::BigInteger& chans, int index, int minNumber, int maxNumber);

} // namespace ryn
