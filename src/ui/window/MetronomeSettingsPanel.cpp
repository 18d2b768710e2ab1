/*
 * Changes the metronome volume live and turns a finished gesture that altered it into one undoable
 * action. A drag runs through rotaryDragStarted(), rotaryValueChanged() and rotaryDragEnded(),
 * with valueAtDragStart carrying the old volume from the first to the last. Changes broadcast by
 * the settings reach the slider through broadcasterChanged().
 */
#include "ui/window/MetronomeSettingsPanel.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/text/LexicalConverters.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/MetronomeSettings.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/Theme.h"

MetronomeSettingsPanel::MetronomeSettingsPanel(MetronomeSettings& metronome, ActionHandler& handler)
    : settings(metronome), actions(handler)
{
    title.setText("Metronome Settings", juce::dontSendNotification);
    title.setFont(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(1)));
    title.setBorderSize({});
    addAndMakeVisible(title);

    volumeIcon = loadIcon("plugin/volume.svg", juce::Colour(0xffe0e0e0));

    slider = component::makeFlatSlider(lexical::iec268dB(), 64);
    slider->setDefaultValue(0.8);
    slider->setInterval(0.02, false);
    slider->setSnapMode(0, false);
    slider->setValue(settings.getVolume(), false);
    slider->setTooltip("Set the volume of the metronome click");
    addAndMakeVisible(*slider);

    // Must follow the making of the slider, because setSize() runs resized(), which dereferences
    // it.
    setSize(280, 60);

    settings.addListener(this);
    slider->addListener(this);
}

MetronomeSettingsPanel::~MetronomeSettingsPanel()
{
    slider->removeListener(this);
    settings.removeListener(this);
}

void MetronomeSettingsPanel::rotaryDragStarted(AbstractRotary*)
{
    valueAtDragStart = slider->getValue();
}

void MetronomeSettingsPanel::rotaryValueChanged(AbstractRotary*, double newValue)
{
    // A reset (double-click, Ctrl-click) ends a gesture it never started; its
    // step must go back to the volume before it, not to an older drag's start.
    if (!valueAtDragStart.has_value())
        valueAtDragStart = settings.getVolume();

    settings.setVolume(newValue);
}

void MetronomeSettingsPanel::rotaryDragEnded(AbstractRotary*)
{
    // The start is taken and cleared before the early return, so a gesture that ends where it
    // began leaves nothing behind for the next one. A drag from 0.8 to 0.5 gives an action with
    // 0.8 to return to and 0.5 to set.
    const auto start = valueAtDragStart;
    valueAtDragStart.reset();

    const double finalValue = slider->getValue();
    if (!start.has_value() || finalValue == *start)
        return;

    // The drag already set the final volume; the action only sets it again.
    auto& target = settings;
    // The setter captures the settings and not the panel, as an undo can come after the popup has
    // closed.
    actions.performAction(std::make_shared<ChangeSettingsAction<double>>(
                              [&target](double v) { target.setVolume(v); }, *start, finalValue),
                          false);
}

void MetronomeSettingsPanel::broadcasterChanged(Broadcaster&)
{
    slider->setValue(settings.getVolume(), false);
}

void MetronomeSettingsPanel::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
    if (volumeIcon != nullptr)
        volumeIcon->drawWithin(g, {12.0f, 35.0f, 16.0f, 16.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);
}

// The slider spans y 32 to 54 and the icon drawn in paint() 35 to 51, so both are centred on 43;
// moving one means moving the other.
void MetronomeSettingsPanel::resized()
{
    title.setBounds(8, 4, getWidth() - 16, 20);
    slider->setBounds(32, 32, 228, 22);
}
