/*
 * Carries values between a track's processors and the controls that show them. The rotary and
 * toggle callbacks send user input out, either straight into a parameter or as an undoable action,
 * and onFrame reads the same parameters back, which also brings the partner of a moved knob or
 * fader into line. Processor pointers are fetched once in the constructor and may be null, which
 * the parameter helpers absorb. Callbacks dereference the controls unchecked, so the constructor
 * subscribes after creating them and the destructor unsubscribes before freeing them.
 */
#include "ui/pages/mixer/ChannelStripComp.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/graph/SetParameterAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeAccessors.h"
#include "hosting/mixer/TrackSinks.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "mappings/base/SinkProvider.h"
#include "ui/mappings/MappableComponent.h"
#include "ui/pages/mixer/MasterPanel.h"
#include "ui/pages/mixer/Meter.h"
#include "ui/pages/mixer/MeterFrameDelay.h"
#include "ui/pages/mixer/MixerKnobs.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/buttons/TextToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

namespace
{
using Converter = const LexicalConverter<double>*;
// Smaller differences count as equal. A parameter holds a float, so a control at 0.8 reads back as
// about 0.80000001, and that rounding must not reset the control on every frame.
constexpr double syncTolerance = 5e-6;
// Default positions of the pan and volume controls, on the 0 to 1 scale that the parameters use.
constexpr double centre = 0.5;
constexpr double unity = 0.8;
// Stands in as the peak value for a track without a usable meter node. It is static, so the meters
// can refer to it for as long as they live.
std::atomic<float> silentCell{0.0f};

// Gives 0 for a null node and also for an index without a parameter, because a JUCE array returns
// a null pointer when read out of range.
float parameterOf(juce::AudioProcessor* node, int index)
{
    if (node != nullptr)
        if (auto* parameter = node->getParameters()[index])
            return parameter->getValue();
    return 0.0f;
}

// Drops the write silently when the node or the parameter is missing, matching the 0 that
// parameterOf reads in that case.
void setParameterOf(juce::AudioProcessor* node, int index, double value)
{
    if (node != nullptr)
        if (auto* parameter = node->getParameters()[index])
            parameter->setValueNotifyingHost(float(value));
}

// Sets the rotary only when it has really drifted from the model, so an idle strip does no work
// here.
void follow(AbstractRotary& rotary, double value)
{
    if (std::abs(rotary.getValue() - value) > syncTolerance)
        rotary.setValue(value, false);
}

// Both branches return the plain rotary type, so callers need not know whether mapping is
// available. Without local mappings the tag goes unused.
template <typename Rotary>
std::unique_ptr<Rotary> makeMappable(const MixerFrame::Services& s, const controller::Tag& tag,
                                     Converter converter)
{
    if (s.localMappings == nullptr)
        return std::make_unique<Rotary>(converter);
    return std::make_unique<MappableComponent<Rotary, Converter>>(tag, *s.localMappings, s.shortcuts,
                                                                  converter);
}

// The toggle counterpart of makeMappable, which also gives mute and solo their shared look: grey
// text on no fill while off, and the caller's two fill colours while on.
std::unique_ptr<mivo::TextToggleButton> makeMappableTextToggle(const MixerFrame::Services& s,
                                                               const controller::Tag& tag, const char* text,
                                                               juce::Colour onFill, juce::Colour onFillOver)
{
    std::unique_ptr<mivo::TextToggleButton> button;
    if (s.localMappings != nullptr)
        button = std::make_unique<MappableComponent<mivo::TextToggleButton, juce::String>>(
            tag, *s.localMappings, s.shortcuts, text);
    else
        button = std::make_unique<mivo::TextToggleButton>(juce::String(text));
    using B = mivo::Button;
    button->setColours(false, B::normal, juce::Colour(0xff808080), juce::Colours::transparentBlack);
    button->setColours(false, B::over, juce::Colour(0xff909090), juce::Colours::transparentBlack);
    button->setColours(false, B::pressed, juce::Colour(0xff909090), juce::Colours::transparentBlack);
    button->setColours(true, B::normal, getStyleColour(5), onFill);
    button->setColours(true, B::over, getStyleColour(5), onFillOver);
    button->setColours(true, B::pressed, getStyleColour(5), onFillOver);
    button->setFont(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(1)));
    return button;
}
} // namespace

ChannelStripComp::ChannelStripComp(mixer::Track& t, const MixerFrame::Services& s, MeterFrameDelay& d)
    : track(t), services(s), delay(d), panNode(t.getPannerNode()), volumeNode(t.getVolumeNode()),
      muteSoloNode(t.getMuteSoloNode()), meterNodeId(t.getFixedNodeIds().meter), colour(t.getColour())
{
    // The cast yields null both for a missing node and for a node of another type, and either way
    // the meters fall back to silentCell.
    auto* meterNode = dynamic_cast<mixer::nodes::DigitalLevelMeterNode*>(track.getMeterNode());
    auto& group = services.mixer.getMuteSoloGroup();
    leftMeter = std::make_unique<Meter>(meterNode != nullptr ? *meterNode->getPeak(false) : silentCell,
                                        services.perFrame, muteSoloNode, group);
    rightMeter = std::make_unique<Meter>(meterNode != nullptr ? *meterNode->getPeak(true) : silentCell,
                                         services.perFrame, muteSoloNode, group);

    // The owner id joined with an attribute name forms the mapping tag, so the same control on two
    // tracks can be told apart.
    const auto owner = track.getSinkProvider().getOwnerId();
    panKnob = makeMappable<PanSlider>(services, mixer::makeTrackAttributeTag(owner, "pan"), nullptr);
    panKnob->setDefaultValue(centre);
    panKnob->setOrientation(0);
    panKnob->setDragMode(0);
    panBox = std::make_unique<TextSlider>(lexical::pan());
    panBox->setOrientation(0);
    panBox->setDefaultValue(centre);

    fader =
        makeMappable<VuSlider>(services, mixer::makeTrackAttributeTag(owner, "volume"), lexical::iec268dB());
    fader->setStyleFlags(5);
    fader->setDefaultValue(unity);
    fader->setOrientation(0);
    fader->setDragMode(1);
    volumeBox = std::make_unique<TextSlider>(lexical::iec268dB());
    volumeBox->setOrientation(0);
    volumeBox->setDefaultValue(unity);

    muteButton = makeMappableTextToggle(services, mixer::makeTrackAttributeTag(owner, "mute"), "M",
                                        juce::Colour(0xffff5555), juce::Colour(0xfff74d4d));
    soloButton = makeMappableTextToggle(services, mixer::makeTrackAttributeTag(owner, "solo"), "S",
                                        juce::Colour(0xff519bd8), juce::Colour(0xff418bc8));
    midiCaptureButton = component::makeRecordMidiButton();

    // Both meters are registered under the same node id, which is kept in a member so that the
    // destructor can name it again without asking the track.
    delay.add(meterNodeId, *leftMeter);
    delay.add(meterNodeId, *rightMeter);

    // Only the meters are added here. The other controls become children in resized, once the
    // width says which of them fit.
    addAndMakeVisible(*leftMeter);
    addAndMakeVisible(*rightMeter);
    // The four controls have different types, so the casts give the list one common element type.
    for (AbstractRotary* rotary :
         {static_cast<AbstractRotary*>(panKnob.get()), static_cast<AbstractRotary*>(panBox.get()),
          static_cast<AbstractRotary*>(fader.get()), static_cast<AbstractRotary*>(volumeBox.get())})
    {
        rotary->setInterval(0.01, false);
        rotary->setSnapMode(0, false);
        rotary->addListener(this);
    }
    panKnob->setValue(parameterOf(panNode, 0), false);
    panBox->setValue(parameterOf(panNode, 0), false);
    fader->setValue(parameterOf(volumeNode, 0), false);
    volumeBox->setValue(parameterOf(volumeNode, 0), false);
    for (auto* toggle : {static_cast<mivo::ToggleButton*>(muteButton.get()),
                         static_cast<mivo::ToggleButton*>(soloButton.get()),
                         static_cast<mivo::ToggleButton*>(midiCaptureButton.get())})
        toggle->addListener(this);

    updateTooltips();
    services.shortcuts.addListener(this);
    // Run once by hand before subscribing, so that the toggles too show the model's state before
    // the first frame arrives.
    onFrame();
    services.perFrame.addListener(this);
    track.addListener(this);

    muteButton->setExplicitFocusOrder(1);
    soloButton->setExplicitFocusOrder(2);
    panKnob->setExplicitFocusOrder(3);
    panBox->setExplicitFocusOrder(4);
    fader->setExplicitFocusOrder(5);
    volumeBox->setExplicitFocusOrder(6);
    // The boxes repeat the values of the knob and fader, so keyboard focus skips them even though
    // they have a place in the order.
    panBox->setWantsKeyboardFocus(false);
    volumeBox->setWantsKeyboardFocus(false);
}

ChannelStripComp::~ChannelStripComp()
{
    // The meters leave the delay while they still exist. All the unsubscribing comes before the
    // first reset, because a late onFrame or shortcut change would dereference an empty pointer.
    delay.remove(meterNodeId);
    services.shortcuts.removeListener(this);
    track.removeListener(this);
    services.perFrame.removeListener(this);
    for (auto* toggle : {static_cast<mivo::ToggleButton*>(muteButton.get()),
                         static_cast<mivo::ToggleButton*>(soloButton.get()),
                         static_cast<mivo::ToggleButton*>(midiCaptureButton.get())})
        toggle->removeListener(this);
    for (AbstractRotary* rotary :
         {static_cast<AbstractRotary*>(panKnob.get()), static_cast<AbstractRotary*>(panBox.get()),
          static_cast<AbstractRotary*>(fader.get()), static_cast<AbstractRotary*>(volumeBox.get())})
        rotary->removeListener(this);
    // Controls go in the reverse order of their creation.
    midiCaptureButton.reset();
    soloButton.reset();
    muteButton.reset();
    volumeBox.reset();
    fader.reset();
    panBox.reset();
    panKnob.reset();
    rightMeter.reset();
    leftMeter.reset();
}

// Called again whenever the shortcuts change, since the mute and solo texts contain the keys
// currently assigned to them.
void ChannelStripComp::updateTooltips()
{
    const auto& keys = services.shortcuts;
    panKnob->setTooltip("Set the panoramic position on the stereo field for this track");
    panBox->setTooltip("Set the panoramic position on the stereo field for this track");
    fader->setTooltip("Set the volume for this track");
    volumeBox->setTooltip("Set the volume for this track");
    muteButton->setTooltip(
        keyboard::appendKeyDescription("Mutes this track output. The track will still be processed, but the "
                                       "output will not be passed to the audio "
                                       "output device",
                                       keys, "mixer--toggle-track-mute"));
    soloButton->setTooltip(keyboard::appendKeyDescription(
        "Solos this track, which is equivalent to muting every other track that isn't soloed", keys,
        "mixer--toggle-track-solo"));
    midiCaptureButton->setTooltip(
        "%BOLD%Enable or disable MIDI capture\n\n%NORMAL%When enabled, the MIDI output "
        "from this track will be written to a MIDI file and placed in the MIDI pool.");
}

// A control that is already a child only gets new bounds, so repeated resizing within one layout
// adds nothing twice.
void ChannelStripComp::place(juce::Component& c, juce::Rectangle<int> bounds)
{
    if (c.getParentComponent() != this)
        addAndMakeVisible(c);
    c.setBounds(bounds);
}

// Removes the control from view but not from memory: its unique_ptr and listeners stay. onFrame
// keeps updating it, so it is current when a wider layout places it again.
void ChannelStripComp::takeOut(juce::Component& c)
{
    if (c.getParentComponent() == this)
        removeChildComponent(&c);
}

// Every branch places or takes out all nine controls, so a jump between any two layouts leaves
// nothing behind from the previous one. A new control must be handled in all three.
void ChannelStripComp::resized()
{
    const int w = getWidth();
    const int half = w / 2;
    // At 140 px, half is 70: the pan box spans 2 to 50, the left meter starts at 98 and the fader
    // ends at 136.
    if (w >= 140)
    {
        place(*muteButton, {half - 67, 3, 22, 22});
        place(*soloButton, {half - 43, 3, 22, 22});
        place(*panKnob, {half - 60, 30, 32, 32});
        place(*panBox, {half - 68, 62, 48, 22});
        place(*leftMeter, {half + 28, 8, 8, 136});
        place(*rightMeter, {half + 38, 8, 8, 136});
        place(*fader, {half + 48, 8, 18, 140});
        place(*volumeBox, {half, 150, 66, 20});
        place(*midiCaptureButton, {half - 64, 146, 22, 22});
    }
    else if (w >= 66)
    {
        place(*muteButton, {2, 3, 22, 22});
        place(*soloButton, {2, 29, 22, 22});
        takeOut(*panKnob);
        takeOut(*panBox);
        place(*leftMeter, {w - 42, 8, 8, 136});
        place(*rightMeter, {w - 32, 8, 8, 136});
        place(*fader, {w - 22, 8, 18, 140});
        place(*volumeBox, {w - 70, 150, 66, 20});
        place(*midiCaptureButton, {1, 126, 22, 22});
    }
    else
    {
        // Meters shrink once half falls below 12. At a width of 20, m is 7 and the meters span 2
        // to 9 and 11 to 18, keeping a 2 px gap. At a width of 4, m is -1, and jmax turns that
        // into a width of 0.
        const int m = half < 12 ? half - 3 : 8;
        for (juce::Component* c :
             {static_cast<juce::Component*>(muteButton.get()),
              static_cast<juce::Component*>(soloButton.get()), static_cast<juce::Component*>(panKnob.get()),
              static_cast<juce::Component*>(panBox.get()), static_cast<juce::Component*>(fader.get()),
              static_cast<juce::Component*>(volumeBox.get())})
            takeOut(*c);
        place(*leftMeter, {half - m - 1, 8, juce::jmax(m, 0), 136});
        place(*rightMeter, {half + 1, 8, juce::jmax(m, 0), 136});
        place(*midiCaptureButton, {0, 146, 22, 22});
    }
}

void ChannelStripComp::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff2b2e37));
    g.setColour(Theme::getInstance()->getColour(0));
    g.fillRect(w - 1, 0, 1, h);
    g.fillRect(0, h - 1, w, 1);
    // Both layouts that can show the scale put it 28 px left of the left meter: w - 70 against w -
    // 42, and half against half + 28. These offsets must change together with those in resized.
    if (showsScale())
        MeterScaleLabeller{g, w < 140 ? w - 70 : w / 2, 12, 24, 132}.drawStandardLabels();
}

// One field serves all four rotaries, which relies on a single drag being under way at a time.
void ChannelStripComp::rotaryDragStarted(AbstractRotary* rotary)
{
    dragStartValue = rotary->getValue();
}

// Knob and box of a pair write the same parameter. No history entry is made here; the other
// control of the pair catches up in onFrame.
void ChannelStripComp::rotaryValueChanged(AbstractRotary* rotary, double newValue)
{
    if (rotary == panKnob.get() || rotary == panBox.get())
        setParameterOf(panNode, 0, newValue);
    else if (rotary == fader.get() || rotary == volumeBox.get())
        setParameterOf(volumeNode, 0, newValue);
}

// The node already holds the final value, so the action is only added to the history, not
// performed. Dragging the fader from 0.8 to 0.5 records that pair as one step. The accessor is
// built from the track id, not from the node pointer cached here.
void ChannelStripComp::rotaryDragEnded(AbstractRotary* rotary)
{
    const bool panning = rotary == panKnob.get() || rotary == panBox.get();
    auto accessor = panning ? mixer::makePanNodeAccessor(services.mixer, track.getId())
                            : mixer::makeVolumeNodeAccessor(services.mixer, track.getId());
    services.actionHandler.addToHistory(std::make_shared<SetParameterAction>(std::move(accessor), 0,
                                                                             float(dragStartValue),
                                                                             float(rotary->getValue())),
                                        true);
}

void ChannelStripComp::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == midiCaptureButton.get())
    {
        track.setMidiCapture(on);
        return;
    }
    // Mute is parameter 0 and solo parameter 1 of the same node, the indices onFrame reads. Any
    // other button gives -1 and is ignored.
    const int parameter = button == muteButton.get() ? 0 : button == soloButton.get() ? 1 : -1;
    if (parameter < 0)
        return;
    // Unlike a rotary drag, nothing has been written yet, so the action is performed. The old
    // value is simply the opposite of the new one: switching on records 0 to 1.
    services.actionHandler.performAction(
        std::make_shared<SetParameterAction>(mixer::makeMuteSoloNodeAccessor(services.mixer, track.getId()),
                                             parameter, on ? 0.0f : 1.0f, on ? 1.0f : 0.0f),
        false);
}

// A drag is not disturbed, because its value has already reached the node and lies within the
// tolerance. With a null node the reads give 0, so the rotaries return to 0 and the toggles to
// off.
void ChannelStripComp::onFrame()
{
    const double pan = parameterOf(panNode, 0);
    follow(*panKnob, pan);
    follow(*panBox, pan);
    const double volume = parameterOf(volumeNode, 0);
    follow(*fader, volume);
    follow(*volumeBox, volume);
    muteButton->setToggleState(parameterOf(muteSoloNode, 0) >= 0.5f, false);
    soloButton->setToggleState(parameterOf(muteSoloNode, 1) >= 0.5f, false);
    midiCaptureButton->setToggleState(track.isMidiCapture(), false);
}

// Track changes that leave the colour alone end here. The constructor stores the initial colour,
// so the first unrelated change causes no repaint either.
void ChannelStripComp::trackChanged(mixer::Track*)
{
    if (track.getColour() == colour)
        return;
    colour = track.getColour();
    leftMeter->repaint();
    rightMeter->repaint();
}

void ChannelStripComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.shortcuts)
        updateTooltips();
}
