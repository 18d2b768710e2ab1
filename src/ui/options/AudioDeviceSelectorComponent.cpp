/*
 * Builds the audio and MIDI settings page on a juce::AudioDeviceManager, which holds the real
 * state: controls read from it and write a changed setup back. The selector owns the device type
 * box, the MIDI controls and one settings panel for the current type, and makes a new panel when
 * the type changes. The panel creates or drops its boxes and channel lists to suit the open
 * device, lays them out from the top and sets its own height, which the selector then reads for
 * its own layout.
 */
#include "ui/options/AudioDeviceSelectorComponent.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/resources/SvgResourceHolder.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace ryn
{
namespace
{
constexpr int listRowHeight = 25;

// Attaching makes the label join the control's parent and follow the control on its left, so
// callers keep the label alive but never add it themselves. The text passes through the
// translation and also serves as the component's name.
std::unique_ptr<juce::Label> makeAttachedLabel(const juce::String& text, juce::Component& control,
                                               juce::Justification justification)
{
    const auto translated = juce::translate(text);
    auto label = std::make_unique<juce::Label>(translated, translated);
    label->setFont(FontHolder::getInstance()->getRegularFont());
    label->setJustificationType(justification);
    label->attachToComponent(&control, true);
    return label;
}

// The row height of 25 and the outline of 1 set here also enter the height sums in getBestHeight
// and in the selector's resized.
void styleList(juce::ListBox& list)
{
    list.setOutlineThickness(1);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff202020));
    list.setRowHeight(listRowHeight);
}

// Draws a row of either list with measures taken from the row height. At 25 the tick covers x 6 to
// 24 and the text starts at x 30. That edge, the row height plus 5, is also what
// listBoxItemClicked uses to tell a click on the tick from one on the name, so the two must change
// together.
void paintTickRow(juce::Graphics& g, juce::ListBox& list, const juce::String& text, bool ticked, int width,
                  int height, bool selected)
{
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height - 1).toFloat(),
                              list.hasKeyboardFocus(true));

    // If no image can be made, only the tick is left out and the text is still drawn.
    if (auto tick = SvgResourceHolder::getInstance()->createCopy(ticked ? "framework/checked.svg"
                                                                        : "framework/unchecked.svg"))
        tick->drawWithin(g, {(float)(height - 19), 3.0f, 18.0f, 18.0f},
                         juce::RectanglePlacement::stretchToFit, 1.0f);

    const int x = height + 5;
    g.setColour(getStyleColour(5));
    g.setFont(FontHolder::getInstance()->getRegularFont());
    g.drawText(text, x, 0, width - x - 2, height, juce::Justification::centredLeft, true);
}

juce::Array<juce::MidiDeviceInfo> systemMidiInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> systemMidiOutputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

// One hook shared by all the panels, made on first use; while it is empty, showError falls back on
// the JUCE alert window.
AudioDeviceSettingsPanel::ErrorAlert& errorAlert()
{
    static AudioDeviceSettingsPanel::ErrorAlert alert;
    return alert;
}
} // namespace

// Joins two channel names and leaves out of the second the words both start with. "Output 10" and
// "Output 11" share "Output 1", which is cut back to "Output ", giving "Output 10 + 11". "Left"
// and "Right" share nothing and give "Left + Right".
juce::String getNameForChannelPair(const juce::String& name1, const juce::String& name2)
{
    juce::String commonBit;
    // Tries longer and longer prefixes, ignoring case; the last one that matches is the longest,
    // up to one character short of the whole first name.
    for (int j = 0; j < name1.length(); ++j)
        if (name1.substring(0, j).equalsIgnoreCase(name2.substring(0, j)))
            commonBit = name1.substring(0, j);

    // Only a whole word in common counts.
    while (commonBit.isNotEmpty() && !juce::CharacterFunctions::isWhitespace(commonBit.getLastCharacter()))
        commonBit = commonBit.dropLastCharacters(1);

    return name1.trim() + " + " + name2.substring(commonBit.length()).trim();
}

// Toggles one bit while keeping the number of set bits within the limits. It works on channels and
// on stereo pairs alike, as long as the limits are given in the same unit as the bits.
void flipChannelBit(juce::BigInteger& chans, int index, int minNumber, int maxNumber)
{
    const int numActive = chans.countNumberOfSetBits();
    if (chans[index])
    {
        // At the minimum the click has no effect, so the last required channels cannot be switched
        // off.
        if (numActive > minNumber)
            chans.setBit(index, false);
    }
    else
    {
        if (numActive >= maxNumber)
        {
            // At the maximum another bit has to give way: the lowest if the new one lies above it,
            // otherwise the highest. With a maximum of 2 and bits 0 and 1 set, choosing 4 leaves 1
            // and 4; with 2 and 3 set, choosing 0 leaves 0 and 2.
            const int firstActiveChan = chans.findNextSetBit(0);
            chans.clearBit(index > firstActiveChan ? firstActiveChan : chans.getHighestBit());
        }
        chans.setBit(index, true);
    }
}

//==============================================================================
class AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox : public ryn::ListBox,
                                                                        private juce::ListBoxModel
{
public:
    // The list is its own model. The list box base is built before the model base, so it starts
    // with no model and gets itself in the body, before the first refresh.
    MidiInputSelectorComponentListBox(juce::AudioDeviceManager& managerToUse, juce::String noItems,
                                      DeviceLister lister)
        : ryn::ListBox({}, nullptr), manager(managerToUse), noItemsMessage(std::move(noItems)),
          listDevices(std::move(lister))
    {
        setModel(this);
        styleList(*this);
        refresh();
    }

    // Asks the lister for the devices again. The array has to be replaced before updateContent,
    // which takes the number of rows from it; the repaint also renews ticks when the number is
    // unchanged.
    void refresh()
    {
        devices = listDevices();
        updateContent();
        repaint();
    }

    const juce::String& getNoItemsMessage() const noexcept { return noItemsMessage; }

    int getNumRows() override { return devices.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // A list box may ask for rows beyond the last one, so the index is checked before the
        // array is read.
        if (row < 0 || row >= devices.size())
            return;
        const auto& device = devices.getReference(row);
        // The tick is read from the manager at each paint and is not stored in the list, so it
        // cannot drift from the real state.
        paintTickRow(g, *this, device.name, manager.isMidiInputDeviceEnabled(device.identifier), width,
                     height, selected);
    }

    void listBoxItemClicked(int row, const juce::MouseEvent& e) override
    {
        // A click anywhere selects the row, but only one on the tick, left of x 30 with 25-pixel
        // rows, switches the device.
        selectRow(row);
        if (e.x < getRowHeight() + 5)
            flipEnablement(row);
    }

    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { flipEnablement(row); }
    void returnKeyPressed(int row) override { flipEnablement(row); }

private:
    void flipEnablement(int row)
    {
        if (row < 0 || row >= devices.size())
            return;
        // Devices are switched by identifier and not by name, as two devices may have the same
        // name.
        const auto identifier = devices.getReference(row).identifier;
        manager.setMidiInputDeviceEnabled(identifier, !manager.isMidiInputDeviceEnabled(identifier));
        repaint();
    }

    juce::AudioDeviceManager& manager;
    // Kept, never drawn: an empty MIDI list shows no message.
    juce::String noItemsMessage;
    DeviceLister listDevices;
    juce::Array<juce::MidiDeviceInfo> devices;
};

//==============================================================================
class AudioDeviceSettingsPanel::ChannelSelectorListBox : public ryn::ListBox, private juce::ListBoxModel
{
public:
    enum BoxType
    {
        audioInputType = 0,
        audioOutputType = 1
    };

    // Works like the MIDI list in being its own model. The setup details are copied, but the
    // manager inside them is a pointer, so the manager must outlive the list.
    ChannelSelectorListBox(const AudioDeviceSetupDetails& setupDetails, BoxType boxType,
                           juce::String noItemsText)
        : ryn::ListBox({}, nullptr), setup(setupDetails), type(boxType),
          noItemsMessage(std::move(noItemsText))
    {
        setModel(this);
        styleList(*this);
        refresh();
    }

    void refresh()
    {
        items.clear();
        // Without an open device the list stays empty, and paint shows the message instead.
        if (auto* currentDevice = setup.manager->getCurrentAudioDevice())
        {
            items = type == audioInputType ? currentDevice->getInputChannelNames()
                                           : currentDevice->getOutputChannelNames();
            if (setup.useStereoPairs)
            {
                juce::StringArray pairs;
                // Two channels become one row, and an odd last channel gets a row of its own: "In
                // 1", "In 2" and "In 3" give "In 1 + 2" and "In 3".
                for (int i = 0; i < items.size(); i += 2)
                {
                    const auto& name = items[i];
                    if (i + 1 >= items.size())
                        pairs.add(name.trim());
                    else
                        pairs.add(getNameForChannelPair(name, items[i + 1]));
                }
                items = pairs;
            }
        }
        updateContent();
        repaint();
    }

    int getNumRows() override { return items.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= items.size())
            return;
        bool enabled = false;
        // The setup is read afresh for each row, so the ticks show what the manager accepted and
        // not what was clicked.
        auto config = setup.manager->getAudioDeviceSetup();
        if (setup.useStereoPairs)
        {
            // Row r stands for channels 2r and 2r + 1, so row 2 covers channels 4 and 5. One
            // active channel is enough for a tick.
            if (type == audioInputType)
                enabled = config.inputChannels[row * 2] || config.inputChannels[row * 2 + 1];
            else
                enabled = config.outputChannels[row * 2] || config.outputChannels[row * 2 + 1];
        }
        else
        {
            enabled = type == audioInputType ? config.inputChannels[row] : config.outputChannels[row];
        }
        paintTickRow(g, *this, items[row], enabled, width, height, selected);
    }

    void listBoxItemClicked(int row, const juce::MouseEvent& e) override
    {
        selectRow(row);
        if (e.x < getRowHeight() + 5)
            flipEnablement(row);
    }

    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { flipEnablement(row); }
    void returnKeyPressed(int row) override { flipEnablement(row); }

    void paint(juce::Graphics& g) override
    {
        ryn::ListBox::paint(g);
        // The message is drawn over the empty list and centred in its upper half.
        if (items.isEmpty())
        {
            g.setColour(juce::Colour(0xff808080));
            g.setFont(13.0f);
            g.drawText(noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
        }
    }

    // Asks for at least four rows. With the 25-pixel rows set by styleList, 100 / 25 is 4 as well,
    // so longer lists also get four rows and scroll: 4 × 25 + 2 × 1 = 102 pixels, or less if
    // maxHeight is smaller.
    int getBestHeight(int maxHeight)
    {
        const int rows = getNumRows() < 4 ? 4 : juce::jmin(getNumRows(), juce::jmax(2, 100 / getRowHeight()));
        return juce::jmin(maxHeight, rows * getRowHeight() + getOutlineThickness() * 2);
    }

    // Changes a copy of the manager's setup and hands it back whole. In pair mode the channels are
    // folded into pairs, flipped there and spread out again, so that the limits act on whole
    // pairs.
    void flipEnablement(int row)
    {
        if (row < 0 || row >= items.size())
            return;

        auto config = setup.manager->getAudioDeviceSetup();
        auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;
        // While this flag is set the manager picks the default channels itself and would pass over
        // the ones chosen here.
        if (type == audioInputType)
            config.useDefaultInputChannels = false;
        else
            config.useDefaultOutputChannels = false;

        const int minimum = type == audioInputType ? setup.minNumInputChannels : setup.minNumOutputChannels;
        const int maximum = type == audioInputType ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

        if (setup.useStereoPairs)
        {
            // A pair counts as active when either channel is. Since it is spread out again as a
            // whole, a pair with one active channel comes back with both on.
            juce::BigInteger pairs;
            for (int i = 0; i < 256; i += 2)
                pairs.setBit(i / 2, channels[i] || channels[i + 1]);
            // The limits are channel counts and are halved to count pairs. With a maximum of 2
            // only one pair may be active: if channels 0 and 1 are on, a click on row 1 clears
            // pair 0, sets pair 1 and leaves channels 2 and 3 on.
            flipChannelBit(pairs, row, minimum / 2, maximum / 2);
            for (int i = 0; i < 256; ++i)
                channels.setBit(i, pairs[i / 2]);
        }
        else
        {
            flipChannelBit(channels, row, minimum, maximum);
        }

        // A refusal shows in the ticks, which follow the manager.
        setup.manager->setAudioDeviceSetup(config, true);
        repaint();
    }

private:
    AudioDeviceSetupDetails setup;
    BoxType type;
    juce::String noItemsMessage;
    juce::StringArray items;
};

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel(juce::AudioIODeviceType& typeToUse,
                                                   const AudioDeviceSetupDetails& setupDetails,
                                                   bool hideAdvanced)
    : type(typeToUse), setup(setupDetails)
{
    // The button exists only when the advanced settings start hidden; resized takes its absence to
    // mean that they are shown.
    if (hideAdvanced)
    {
        showAdvancedSettingsButton =
            std::make_unique<juce::TextButton>(juce::translate("Show Advanced Settings..."));
        addAndMakeVisible(*showAdvancedSettingsButton);
        showAdvancedSettingsButton->addListener(this);
    }

    // JUCE requires a scan before a device type is asked for its names, which updateAllControls
    // does later through the device boxes.
    type.scanForDevices();
    setup.manager->addChangeListener(this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener(this);
}

// Replaces the hook for all panels at once; an empty one brings back the JUCE alert window.
void AudioDeviceSettingsPanel::setErrorAlert(ErrorAlert alert)
{
    errorAlert() = std::move(alert);
}

juce::ListBox* AudioDeviceSettingsPanel::getOutputChannelsList() const noexcept
{
    return outputChanList.get();
}

juce::ListBox* AudioDeviceSettingsPanel::getInputChannelsList() const noexcept
{
    return inputChanList.get();
}

// Lays the controls out from the top in a column from 35 % of the width, 60 % wide, and ends by
// setting the panel's height. The positions depend on the width alone, so when setSize calls this
// again the second pass finds the same height and the recursion stops.
void AudioDeviceSettingsPanel::resized()
{
    // Until the panel has been added to a selector there is no layout; the selector therefore adds
    // it before it updates the controls.
    auto* parent = findParentComponentOfClass<AudioDeviceSelectorComponent>();
    if (parent == nullptr)
        return;

    const int w = getWidth();
    const int x0 = proportionOfWidth(0.35f);
    const int cw = proportionOfWidth(0.6f);
    const int h = AudioDeviceSelectorComponent::itemHeight;
    const int space = h / 4;
    // The height of 3000 is only a supply to cut rows from; what has been cut off the top is the
    // height used so far.
    juce::Rectangle<int> r(x0, 0, cw, 3000);

    auto advance = [&](int gap) { r.removeFromTop(juce::jmin(gap, r.getHeight())); };

    if (outputDeviceDropDown != nullptr)
    {
        outputDeviceDropDown->setBounds(r.removeFromTop(juce::jmin(h, r.getHeight())));
        advance(space);
    }
    if (inputDeviceDropDown != nullptr)
    {
        inputDeviceDropDown->setBounds(r.removeFromTop(juce::jmin(h, r.getHeight())));
        advance(space);
    }

    for (auto [list, label] : {std::make_pair(outputChanList.get(), outputChanLabel.get()),
                               std::make_pair(inputChanList.get(), inputChanLabel.get())})
        if (list != nullptr)
        {
            // The list goes first because moving it also moves its attached label, which would
            // then be as tall as the list. The label is then set to one row, centred on the list.
            list->setBounds(r.removeFromTop(list->getBestHeight(r.getHeight())));
            if (label != nullptr)
                label->setBounds(0, list->getBounds().getCentreY() - h / 2, x0, h);
            advance(space);
        }

    advance(2 * space);

    if (showAdvancedSettingsButton != nullptr && showAdvancedSettingsButton->isVisible())
    {
        showAdvancedSettingsButton->setBounds(r.withHeight(juce::jmin(h, r.getHeight())));
        showAdvancedSettingsButton->changeWidthToFitText();
    }

    // The advanced controls show when there never was a button or once it has been pressed and
    // hidden.
    const bool advancedVisible =
        showAdvancedSettingsButton == nullptr || !showAdvancedSettingsButton->isVisible();

    for (auto* box : {sampleRateDropDown.get(), bufferSizeDropDown.get()})
        if (box != nullptr)
        {
            box->setVisible(advancedVisible);
            // Hidden boxes take no space, so the column closes up until the advanced settings are
            // shown.
            if (advancedVisible)
            {
                box->setBounds(r.removeFromTop(juce::jmin(h, r.getHeight())));
                advance(space);
            }
        }

    advance(space);

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        // Both buttons share one row: each takes its width from the left, and neither gets wider
        // than the column.
        auto buttons = r.removeFromTop(juce::jmin(h, r.getHeight()));
        if (showUIButton != nullptr)
        {
            showUIButton->setVisible(advancedVisible);
            showUIButton->changeWidthToFitText(h);
            showUIButton->setBounds(buttons.removeFromLeft(juce::jmin(cw, showUIButton->getWidth())));
            buttons.removeFromLeft(space);
        }
        if (resetDeviceButton != nullptr)
        {
            resetDeviceButton->setVisible(advancedVisible);
            resetDeviceButton->changeWidthToFitText(h);
            resetDeviceButton->setBounds(
                buttons.removeFromLeft(juce::jmin(cw, resetDeviceButton->getWidth())));
        }
        advance(space);
    }

    // What has been cut from the column is the height needed; the selector reads it in its own
    // layout.
    setSize(w, r.getY());
}

// The manager reports success as an empty string, so callers can pass on each result unchecked.
void AudioDeviceSettingsPanel::showError(const juce::String& error)
{
    if (error.isEmpty())
        return;
    const auto title = juce::translate("Error when trying to open audio device!");
    if (errorAlert())
        errorAlert()(title, error);
    else
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, error);
}

// Starts from the manager's current setup, changes only what the box stands for and applies it. A
// refused setup comes back as an error text, which is shown at the end.
void AudioDeviceSettingsPanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == nullptr)
        return;

    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (box == outputDeviceDropDown.get() || box == inputDeviceDropDown.get())
    {
        // Both names are read whichever box changed, since the setup names an input and an output
        // together. The "No Device" entry has id -1 and becomes an empty name.
        if (outputDeviceDropDown != nullptr)
            config.outputDeviceName =
                outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
        if (inputDeviceDropDown != nullptr)
            config.inputDeviceName =
                inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
        // A type without separate inputs and outputs has a single box, so its name must serve for
        // both directions.
        if (!type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The channels chosen for the old device need not exist on the new one, so the changed
        // side goes back to its defaults.
        if (box == inputDeviceDropDown.get())
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup(config, true);
        // The manager may have opened something else than was asked for, or nothing, so both boxes
        // are set to the device that is really open.
        showCorrectDeviceName(inputDeviceDropDown.get(), true);
        showCorrectDeviceName(outputDeviceDropDown.get(), false);
        updateControlPanelButton();
        resized();
    }
    else if (box == sampleRateDropDown.get())
    {
        // The id is the rate itself, so 44100 goes straight into the setup; 0 means that nothing
        // is selected and is passed over.
        if (sampleRateDropDown->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup(config, true);
        }
    }
    else if (box == bufferSizeDropDown.get())
    {
        if (bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup(config, true);
        }
    }

    showError(error);
}

void AudioDeviceSettingsPanel::buttonClicked(juce::Button* button)
{
    if (button == showAdvancedSettingsButton.get())
    {
        // Hiding the button is what reveals the advanced settings, as resized reads its
        // visibility.
        showAdvancedSettingsButton->setVisible(false);
        resized();
    }
    else if (button == showUIButton.get())
    {
        if (auto* device = setup.manager->getCurrentAudioDevice())
        {
            // The device's own panel runs its own loop: block the rest of the program meanwhile.
            juce::Component modalWindow;
            modalWindow.setOpaque(true);
            modalWindow.addToDesktop(0);
            modalWindow.enterModalState();
            // The call returns true when the device has to be opened again for its changes to take
            // effect. The invisible modal window lives until the end of this block, so the program
            // stays blocked during the restart too.
            if (device->showControlPanel())
            {
                setup.manager->closeAudioDevice();
                setup.manager->restartLastAudioDevice();
                if (auto* top = getTopLevelComponent())
                    top->toFront(true);
            }
        }
    }
    else if (button == resetDeviceButton.get())
    {
        // Closing and reopening makes the driver set the device up anew with the last settings.
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();
    }
}

// Brings every control into line with the manager and the open device, then lays out. Controls
// that apply are created or refreshed, and the channel, rate and buffer controls depend on what
// the open device offers.
void AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* currentDevice = setup.manager->getCurrentAudioDevice())
    {
        // A channel list is shown only when there is something to choose. With a minimum of 2, a
        // device with two outputs gets no list, as both must be on, while one with eight does.
        if (setup.maxNumOutputChannels > 0 &&
            setup.minNumOutputChannels < currentDevice->getOutputChannelNames().size())
        {
            // An existing list is kept and only refreshed, so it is not rebuilt on every change.
            if (outputChanList == nullptr)
            {
                outputChanList = std::make_unique<ChannelSelectorListBox>(
                    setup, ChannelSelectorListBox::audioOutputType,
                    juce::translate("(no audio output channels found)"));
                addAndMakeVisible(*outputChanList);
                outputChanLabel =
                    makeAttachedLabel("Output Channels:", *outputChanList, juce::Justification::centredRight);
            }
            outputChanList->refresh();
        }
        else
        {
            outputChanLabel.reset();
            outputChanList.reset();
        }

        if (setup.maxNumInputChannels > 0 &&
            setup.minNumInputChannels < currentDevice->getInputChannelNames().size())
        {
            if (inputChanList == nullptr)
            {
                inputChanList = std::make_unique<ChannelSelectorListBox>(
                    setup, ChannelSelectorListBox::audioInputType,
                    juce::translate("(no audio input channels found)"));
                addAndMakeVisible(*inputChanList);
                inputChanLabel =
                    makeAttachedLabel("Input Channels:", *inputChanList, juce::Justification::centredRight);
            }
            inputChanList->refresh();
        }
        else
        {
            inputChanLabel.reset();
            inputChanList.reset();
        }

        updateSampleRateComboBox(currentDevice);
        updateBufferSizeComboBox(currentDevice);
    }
    else
    {
        // Rates and buffer sizes are properties of an open device, so without one their boxes go;
        // the device boxes stay, set to "No Device", so that another can be picked.
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        sampleRateDropDown.reset();
        bufferSizeDropDown.reset();
        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId(-1, juce::dontSendNotification);
        if (inputDeviceDropDown != nullptr)
            inputDeviceDropDown->setSelectedId(-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();
    setSize(getWidth(), getLowestY() + 4);
}

// Takes in every child, hidden ones included, and gives 0 when there are none.
int AudioDeviceSettingsPanel::getLowestY() const
{
    int y = 0;
    for (auto* child : getChildren())
        y = juce::jmax(y, child->getBottom());
    return y;
}

void AudioDeviceSettingsPanel::showCorrectDeviceName(juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;
    auto* currentDevice = setup.manager->getCurrentAudioDevice();
    // ComboBox ids may not be 0, so device index 0 has id 1. A device that is not found has index
    // -1, which passes unchanged and matches the id of "No Device".
    const int index = type.getIndexOfDevice(currentDevice, isInput);
    box->setSelectedId(index < 0 ? index : index + 1, juce::dontSendNotification);
}

// Fills the box with ids one above the device index, the numbering that showCorrectDeviceName
// relies on. It ends on "No Device", so the callers select the open device afterwards.
void AudioDeviceSettingsPanel::addNamesToDeviceBox(juce::ComboBox& box, bool isInputs)
{
    const auto devices = type.getDeviceNames(isInputs);
    box.clear(juce::dontSendNotification);
    for (int i = 0; i < devices.size(); ++i)
        box.addItem(devices[i], i + 1);
    box.addItem(juce::translate("No Device"), -1);
    box.setSelectedId(-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    auto* currentDevice = setup.manager->getCurrentAudioDevice();
    // The button is made anew each time, and only for a device that has a panel of its own; the
    // layout follows because the row may have come or gone.
    showUIButton.reset();
    if (currentDevice != nullptr && currentDevice->hasControlPanel())
    {
        showUIButton = std::make_unique<juce::TextButton>(
            juce::translate("Control Panel"), juce::translate("Opens the device's own control panel"));
        addAndMakeVisible(*showUIButton);
        showUIButton->addListener(this);
    }
    resized();
}

// Goes by the same condition as the control panel button, but an existing button is kept, so a new
// layout is needed only when it first appears.
void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* currentDevice = setup.manager->getCurrentAudioDevice();
    if (currentDevice != nullptr && currentDevice->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton>(
                juce::translate("Reset Device"),
                juce::translate("Resets the audio interface - sometimes needed after changing a device's "
                                "properties in its custom control panel"));
            addAndMakeVisible(*resetDeviceButton);
            resetDeviceButton->addListener(this);
            resized();
        }
        return;
    }
    resetDeviceButton.reset();
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // The box is needed even with no outputs allowed if the type has no separate inputs and
    // outputs: it then names the whole device and is labelled "Device:".
    if (setup.maxNumOutputChannels > 0 || !type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = std::make_unique<juce::ComboBox>();
            outputDeviceDropDown->addListener(this);
            addAndMakeVisible(*outputDeviceDropDown);
            outputDeviceLabel = makeAttachedLabel(type.hasSeparateInputsAndOutputs() ? "Output:" : "Device:",
                                                  *outputDeviceDropDown, juce::Justification::centredRight);
        }
        addNamesToDeviceBox(*outputDeviceDropDown, false);
    }
    showCorrectDeviceName(outputDeviceDropDown.get(), false);
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    // With a type that does not separate the two directions, the output box already names the
    // device, so there is no input box.
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = std::make_unique<juce::ComboBox>();
            inputDeviceDropDown->addListener(this);
            addAndMakeVisible(*inputDeviceDropDown);
            inputDeviceLabel =
                makeAttachedLabel("Input:", *inputDeviceDropDown, juce::Justification::centredRight);
        }
        addNamesToDeviceBox(*inputDeviceDropDown, true);
    }
    // Does nothing when the box was never made, as the null check is in the called method.
    showCorrectDeviceName(inputDeviceDropDown.get(), true);
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox(juce::AudioIODevice* currentDevice)
{
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible(*sampleRateDropDown);
        sampleRateLabel =
            makeAttachedLabel("Sample Rate:", *sampleRateDropDown, juce::Justification::centredRight);
    }
    else
    {
        sampleRateDropDown->clear();
        sampleRateDropDown->removeListener(this);
    }

    for (auto rate : currentDevice->getAvailableSampleRates())
    {
        // The rounded rate serves as both text and id, so comboBoxChanged can use the id without a
        // lookup.
        const auto intRate = juce::roundToInt(rate);
        sampleRateDropDown->addItem(juce::String(intRate) + " Hz", intRate);
    }
    // Rounded in the same way as the ids above, so that the current rate matches its item.
    sampleRateDropDown->setSelectedId(juce::roundToInt(currentDevice->getCurrentSampleRate()),
                                      juce::dontSendNotification);
    sampleRateDropDown->addListener(this);
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox(juce::AudioIODevice* currentDevice)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible(*bufferSizeDropDown);
        bufferSizeLabel =
            makeAttachedLabel("Audio Buffer Size:", *bufferSizeDropDown, juce::Justification::centredRight);
    }
    else
    {
        bufferSizeDropDown->clear();
        bufferSizeDropDown->removeListener(this);
    }

    // A device may report rate 0; 48000 then stands in so that the division below stays valid.
    auto currentRate = currentDevice->getCurrentSampleRate();
    if (currentRate == 0)
        currentRate = 48000.0;

    // The time is the buffer's length at the current rate: 512 samples at 48000 Hz last 10.67 ms
    // and read "512 samples (10.7 ms)". The id is the size itself.
    for (auto bs : currentDevice->getAvailableBufferSizes())
        bufferSizeDropDown->addItem(
            juce::String(bs) + " samples (" + juce::String(bs * 1000.0 / currentRate, 1) + " ms)", bs);
    bufferSizeDropDown->setSelectedId(currentDevice->getCurrentBufferSizeSamples(),
                                      juce::dontSendNotification);
    bufferSizeDropDown->addListener(this);
}

//==============================================================================
AudioDeviceSelectorComponent::AudioDeviceSelectorComponent(
    juce::AudioDeviceManager& dm, int minInputChannelsToUse, int maxInputChannelsToUse,
    int minOutputChannelsToUse, int maxOutputChannelsToUse, bool showMidiInputOptions,
    bool showMidiOutputSelector, bool showChannelsAsStereoPairsToUse, bool hideAdvancedOptionsWithButtonToUse,
    DeviceLister midiInputs, DeviceLister midiOutputs)
    : deviceManager(dm), minOutputChannels(minOutputChannelsToUse), maxOutputChannels(maxOutputChannelsToUse),
      minInputChannels(minInputChannelsToUse), maxInputChannels(maxInputChannelsToUse),
      showChannelsAsStereoPairs(showChannelsAsStereoPairsToUse),
      hideAdvancedOptionsWithButton(hideAdvancedOptionsWithButtonToUse),
      listMidiInputs(midiInputs ? std::move(midiInputs) : DeviceLister(systemMidiInputs)),
      listMidiOutputs(midiOutputs ? std::move(midiOutputs) : DeviceLister(systemMidiOutputs))
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // A single type leaves nothing to choose, so the box is left out and updateAllControls uses
    // index 0.
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<juce::ComboBox>();
        for (int i = 0; i < types.size(); ++i)
            deviceTypeDropDown->addItem(types.getUnchecked(i)->getTypeName(), i + 1);
        addAndMakeVisible(*deviceTypeDropDown);
        deviceTypeDropDown->addListener(this);
        deviceTypeDropDownLabel =
            makeAttachedLabel("Audio Device Type:", *deviceTypeDropDown, juce::Justification::centredRight);
    }

    if (showMidiInputOptions)
    {
        // The list calls the lister while it is being built; an empty lister given to the
        // constructor has already been replaced by the system's own.
        midiInputsList = std::make_unique<MidiInputSelectorComponentListBox>(
            deviceManager, "(" + juce::translate("No MIDI inputs available") + ")", listMidiInputs);
        addAndMakeVisible(*midiInputsList);
        midiInputsLabel = makeAttachedLabel("MIDI Inputs:", *midiInputsList, juce::Justification::topRight);

        // Pairing is offered only where the platform supports it; elsewhere there is no button and
        // the layout skips it.
        if (juce::BluetoothMidiDevicePairingDialogue::isAvailable())
        {
            bluetoothButton = std::make_unique<juce::TextButton>(
                juce::translate("Bluetooth MIDI"), juce::translate("Scan for bluetooth MIDI devices"));
            addAndMakeVisible(*bluetoothButton);
            bluetoothButton->addListener(this);
        }
    }

    if (showMidiOutputSelector)
    {
        midiOutputSelector = std::make_unique<juce::ComboBox>();
        addAndMakeVisible(*midiOutputSelector);
        midiOutputSelector->addListener(this);
        midiOutputLabel =
            makeAttachedLabel("MIDI Output:", *midiOutputSelector, juce::Justification::centredRight);
    }

    deviceManager.addChangeListener(this);
    // Builds the settings panel as well, so every MIDI control has to exist by now to be filled.
    updateAllControls();
    startTimer(1000);
}

AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent()
{
    deviceManager.removeChangeListener(this);
}

juce::ListBox* AudioDeviceSelectorComponent::getMidiInputsList() const noexcept
{
    return midiInputsList.get();
}

// Stacks the type box, the panel and the MIDI controls in a column with the same 35 % and 60 %
// proportions as the panel, so that all the controls line up.
void AudioDeviceSelectorComponent::resized()
{
    juce::Rectangle<int> r(proportionOfWidth(0.35f), 15, proportionOfWidth(0.6f), 3000);
    const int h = itemHeight;
    const int space = h / 4;
    auto advance = [&](int gap) { r.removeFromTop(juce::jmin(gap, r.getHeight())); };

    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds(r.removeFromTop(juce::jmin(h, r.getHeight())));
        advance(space * 3);
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        // The panel works out its own height in resized, so it runs before that height is read.
        // The panel then gets the full width, as it keeps its own left margin for the labels.
        audioDeviceSettingsComp->resized();
        audioDeviceSettingsComp->setBounds(
            r.removeFromTop(juce::jmin(audioDeviceSettingsComp->getHeight(), r.getHeight()))
                .withX(0)
                .withWidth(getWidth()));
        advance(space);
    }

    if (midiInputsList != nullptr)
    {
        const int rowHeight = midiInputsList->getRowHeight();
        const int outline = midiInputsList->getOutlineThickness();
        // The list takes the height of its rows, but no more than eight control heights or what
        // the window leaves after one more control. Four rows are the floor: two devices would
        // need 52 pixels and still get 102.
        const int wanted = juce::jmin(midiInputsList->getModel()->getNumRows() * rowHeight + outline * 2,
                                      8 * h, getHeight() - r.getY() - space - h);
        const int listHeight = juce::jmin(r.getHeight(), juce::jmax(outline * 2 + 4 * rowHeight, wanted));
        midiInputsList->setBounds(r.removeFromTop(listHeight));
        advance(space);
    }

    if (bluetoothButton != nullptr)
    {
        bluetoothButton->setBounds(r.removeFromTop(juce::jmin(24, r.getHeight())));
        advance(space);
    }

    if (midiOutputSelector != nullptr)
        midiOutputSelector->setBounds(r.removeFromTop(juce::jmin(h, r.getHeight())));
}

void AudioDeviceSelectorComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box == deviceTypeDropDown.get())
    {
        const auto& types = deviceManager.getAvailableDeviceTypes();
        const int index = deviceTypeDropDown->getSelectedId() - 1;
        if (index >= 0 && index < types.size())
        {
            // The old panel refers to the old type and listens to the manager, so it goes before
            // the switch. Its absence also makes updateAllControls build a new one.
            audioDeviceSettingsComp.reset();
            deviceManager.setCurrentAudioDeviceType(types.getUnchecked(index)->getTypeName(), true);
            updateAllControls();
        }
    }
    else if (box == midiOutputSelector.get())
    {
        const auto outputs = listMidiOutputs();
        // Ids are one above the index. "No Device" has id -1 and gives index -2, which fails the
        // range test and so sends an empty identifier, meaning no output.
        const int index = midiOutputSelector->getSelectedId() - 1;
        deviceManager.setDefaultMidiOutputDevice(
            index >= 0 && index < outputs.size() ? outputs.getReference(index).identifier : juce::String());
    }
}

void AudioDeviceSelectorComponent::buttonClicked(juce::Button* button)
{
    if (button == bluetoothButton.get())
        juce::BluetoothMidiDevicePairingDialogue::open();
}

// Brings the whole page into line with the manager: the type box first, because the panel's type
// is read from it, then the panel if the type changed, then the MIDI controls and the layout.
void AudioDeviceSelectorComponent::updateAllControls()
{
    // Setting the text also selects the item with that text, which is what gives the index of the
    // type below.
    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText(deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // The name of the type is remembered so that the panel, with its opened advanced settings,
    // survives updates that leave the type alone.
    if (audioDeviceSettingsComp == nullptr ||
        audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
    {
        audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
        audioDeviceSettingsComp.reset();

        const auto& types = deviceManager.getAvailableDeviceTypes();
        const int index = deviceTypeDropDown == nullptr ? 0 : deviceTypeDropDown->getSelectedId() - 1;
        if (index >= 0 && index < types.size())
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            audioDeviceSettingsComp = std::make_unique<AudioDeviceSettingsPanel>(
                *types.getUnchecked(index), details, hideAdvancedOptionsWithButton);
            // The order matters: without a parent the panel would skip its layout, and without a
            // width its proportions would come out as 0.
            addAndMakeVisible(*audioDeviceSettingsComp);
            audioDeviceSettingsComp->setSize(getWidth(), 0);
            audioDeviceSettingsComp->updateAllControls();
        }
    }

    if (midiInputsList != nullptr)
        midiInputsList->refresh();

    if (midiOutputSelector != nullptr)
    {
        midiOutputSelector->clear();
        // The outputs are read once, so the items and the search for the selected one use the same
        // numbering.
        const auto outputs = listMidiOutputs();
        midiOutputSelector->addItem(juce::translate("No Device"), -1);
        midiOutputSelector->addSeparator();
        for (int i = 0; i < outputs.size(); ++i)
            midiOutputSelector->addItem(outputs.getReference(i).name, i + 1);

        // Stays at "No Device" when no default is set or the default is not among the outputs; the
        // test for an empty identifier keeps it from matching a device.
        int selected = -1;
        const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();
        for (int i = 0; defaultOutput.isNotEmpty() && i < outputs.size(); ++i)
            if (outputs.getReference(i).identifier == defaultOutput)
                selected = i + 1;
        midiOutputSelector->setSelectedId(selected, juce::dontSendNotification);
    }

    resized();
}

} // namespace ryn
