/*
 * Ties the master volume parameter to a fader and a value box, and the two peak cells to meters.
 * User changes go straight to the parameter, while onFrame reads the parameter back into both
 * controls, so automation and the other control's edits show up one frame later at most. A drag
 * stores its start value and adds one history entry at its end. Without a volume or meter node the
 * panel still works, on a default volume and a silent cell.
 */
#include "ui/pages/mixer/MasterPanel.h"

#include "foundation/parameters/MeterScale.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/graph/SetParameterAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeAccessors.h"
#include "hosting/mixer/TrackSinks.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "ui/mappings/MappableComponent.h"
#include "ui/pages/mixer/MixerKnobs.h"

#include <cmath>

namespace
{
constexpr double unityVolume = 0.8;
// Absorbs float rounding: 0.8 stored as a float differs from the double by about 1.2e-8, which
// must not count as a change.
constexpr double syncTolerance = 5e-6;
const char* const tooltip = "Set the volume of the master output.";

// MasterMeter needs a cell to refer to, so both meters share this one when the mixer has no meter
// node.
std::atomic<float> silentCell{0.0f};

// Called on every frame for both controls, so it leaves a control alone unless its value really
// differs.
void setIfDifferent(AbstractRotary& rotary, double value)
{
    if (std::abs(rotary.getValue() - value) > syncTolerance)
        rotary.setValue(value, false);
}
} // namespace

void MeterScaleLabeller::drawLabel(const juce::String& text, float dB) const
{
    const auto font = FontHolder::getInstance()->getBoldFont().withHeight(9.0f);
    g.setFont(font);
    g.setColour(juce::Colour(0xffb0b0b0));
    const double p = meterScale::dbToScaled(dB, meterScale::plusTenDb);
    // The scaled level is a percentage measured up from the column's bottom. With y 12, height 300
    // and p 50, the tick is at 12 + 300 - 150 = 162.
    const int ty = static_cast<int>(y + height - height * 0.01 * p);
    g.fillRect(x + width - 3, ty, 3, 1);
    const float fontHeight = font.getHeight();
    // The text is centred on the tick, one pixel lower, and ends 6 px before the column's edge,
    // which leaves 3 px free beside the 3 px tick.
    g.drawText(text,
               juce::Rectangle<float>(float(x), ty - fontHeight / 2.0f + 1.0f, float(width - 6), fontHeight),
               juce::Justification::centredRight, false);
}

void MeterScaleLabeller::drawStandardLabels() const
{
    const std::pair<const char*, float> labels[] = {{"-70", -70.0f}, {"-40", -40.0f}, {"-30", -30.0f},
                                                    {"-20", -20.0f}, {"-10", -10.0f}, {"0", 0.0f},
                                                    {"+10", 10.0f}};
    for (const auto& [text, dB] : labels)
        drawLabel(text, dB);
}

//==============================================================================
MasterMeter::MasterMeter(std::atomic<float>& cell, PerFrame& frames, MeterBallistics::Clock clock)
    : ballistics(cell, std::move(clock)), perFrame(frames)
{
    // The cached image lets the parent repaint without drawing the bar again; repaint() in onFrame
    // renews it.
    setBufferedToImage(true);
    setInterceptsMouseClicks(false, false);
    perFrame.addListener(this);
}

MasterMeter::~MasterMeter()
{
    perFrame.removeListener(this);
}

void MasterMeter::paint(juce::Graphics& g)
{
    paintLevelBar(*this, g, shownLevel, shownPeak, false);
}

void MasterMeter::onFrame()
{
    // While the ballistics report no movement nothing is repainted, which keeps an idle meter
    // cheap.
    if (!ballistics.update())
        return;
    shownLevel = ballistics.getLevel();
    shownPeak = ballistics.getPeak();
    repaint();
}

//==============================================================================
MasterPanel::MasterPanel(mixer::Mixer& m, PerFrame& frames, ActionHandler& handler, keyboard::Shortcuts& keys,
                         controller::LocalMappings* localMappings)
    : mixer(m), perFrame(frames), actionHandler(handler), shortcuts(keys),
      volumeNode(mixer.getMasterVolumeNode()), meterNode(mixer.getMasterMeterNode())
{
    // The flag given to getPeak picks the channel: false for the left, true for the right.
    leftMeter = std::make_unique<MasterMeter>(meterNode != nullptr ? *meterNode->getPeak(false) : silentCell,
                                              perFrame);
    rightMeter = std::make_unique<MasterMeter>(meterNode != nullptr ? *meterNode->getPeak(true) : silentCell,
                                               perFrame);

    const auto* converter = lexical::iec268dB();
    // The mappable variant is still a VuSlider, so the rest of the class treats both kinds alike.
    if (localMappings != nullptr)
        fader = std::make_unique<MappableComponent<VuSlider, const LexicalConverter<double>*>>(
            mixer::makeMasterSinkTag("volume"), *localMappings, shortcuts, converter);
    else
        fader = std::make_unique<VuSlider>(converter);
    fader->setStyleFlags(5);
    fader->setDefaultValue(unityVolume);
    fader->setOrientation(0);
    fader->setDragMode(1);

    valueBox = std::make_unique<TextSlider>(converter);
    valueBox->setOrientation(0);
    valueBox->setDefaultValue(unityVolume);

    dragStartValue = 0.0;
    // The controls take the current volume before this listens to them, so the first values are
    // not written back to the parameter.
    const double volume = readVolume();
    setIfDifferent(*fader, volume);
    setIfDifferent(*valueBox, volume);

    // Only the meters are added here; resized adds the fader and the box once the height allows
    // them.
    addAndMakeVisible(*leftMeter);
    addAndMakeVisible(*rightMeter);
    fader->addListener(this);
    valueBox->addListener(this);
    updateTooltips();
    shortcuts.addListener(this);
    perFrame.addListener(this);
    fader->setExplicitFocusOrder(1);
    valueBox->setExplicitFocusOrder(2);
    valueBox->setWantsKeyboardFocus(false);
}

MasterPanel::~MasterPanel()
{
    // onFrame uses the fader and the box, so the frame listener must be gone before they are
    // destroyed.
    shortcuts.removeListener(this);
    perFrame.removeListener(this);
    fader->removeListener(this);
    valueBox->removeListener(this);
    valueBox.reset();
    fader.reset();
    rightMeter.reset();
    leftMeter.reset();
}

// The value is the parameter's normalised 0 to 1 value. A missing node or parameter gives the
// default volume, as an index beyond the end of the parameter array yields null.
float MasterPanel::readVolume() const
{
    if (volumeNode != nullptr)
        if (auto* parameter = static_cast<juce::AudioProcessor*>(volumeNode)->getParameters()[0])
            return parameter->getValue();
    return float(unityVolume);
}

void MasterPanel::updateTooltips()
{
    fader->setTooltip(tooltip);
    valueBox->setTooltip(tooltip);
}

void MasterPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff2b2e37));
    // The column's bottom is 12 + (h - 38) = h - 26, the same as the meters' 8 + (h - 34), so the
    // scale and the bars share their zero line.
    if (getHeight() > compactHeight)
        MeterScaleLabeller{g, 6, 12, 24, getHeight() - 38}.drawStandardLabels();
}

void MasterPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // A height of exactly 100 still counts as compact, here and in paint, so the scale and the
    // fader appear together.
    if (h > compactHeight)
    {
        // Adding a child that is already there does no harm, so this can run on every resize.
        addAndMakeVisible(*fader);
        addAndMakeVisible(*valueBox);
        leftMeter->setBounds(34, 8, 16, h - 34);
        rightMeter->setBounds(52, 8, 16, h - 34);
        fader->setBounds(70, 8, 18, h - 30);
        valueBox->setBounds(2, h - 20, w - 4, 20);
    }
    else
    {
        // The controls leave the component tree but stay owned, so onFrame and the getters can go
        // on using them.
        removeChildComponent(fader.get());
        removeChildComponent(valueBox.get());
        // Below 8 px the subtraction would turn negative, so the height is held at 0.
        leftMeter->setBounds(39, 4, 8, juce::jmax(h - 8, 0));
        rightMeter->setBounds(49, 4, 8, juce::jmax(h - 8, 0));
    }
}

// The fader and the box share this one start value, which rotaryDragEnded reads as the undo
// target.
void MasterPanel::rotaryDragStarted(AbstractRotary* rotary)
{
    dragStartValue = rotary->getValue();
}

void MasterPanel::rotaryValueChanged(AbstractRotary*, double newValue)
{
    // The change takes effect at once without an undo entry, so a drag with many steps does not
    // fill the history.
    if (volumeNode != nullptr)
        if (auto* parameter = static_cast<juce::AudioProcessor*>(volumeNode)->getParameters()[0])
            parameter->setValueNotifyingHost(float(newValue));
}

void MasterPanel::rotaryDragEnded(AbstractRotary* rotary)
{
    // The volume has already been set during the drag, so the action is only added to the history.
    // A drag from 0.8 to 0.5 records those two values for parameter 0.
    actionHandler.addToHistory(
        std::make_shared<SetParameterAction>(mixer::makeMasterVolumeNodeAccessor(mixer), 0,
                                             float(dragStartValue), float(rotary->getValue())),
        true);
}

void MasterPanel::onFrame()
{
    const double volume = readVolume();
    setIfDifferent(*fader, volume);
    setIfDifferent(*valueBox, volume);
}

void MasterPanel::resetMeters()
{
    if (meterNode != nullptr)
    {
        // Relaxed order is enough because each cell is a value on its own and no other data
        // depends on it. The bars themselves change on a later frame, through the ballistics.
        meterNode->getPeak(false)->store(0.0f, std::memory_order_relaxed);
        meterNode->getPeak(true)->store(0.0f, std::memory_order_relaxed);
    }
}

void MasterPanel::broadcasterChanged(Broadcaster& source)
{
    if (&source == &shortcuts)
        updateTooltips();
}
