/*
 * Connects a row of buttons to three sources of state: the configuration, the audio pool and the
 * shortcuts. A view toggle writes its new state to the configuration, and a configuration
 * broadcast copies all five view flags back to the toggles. The record button works the other way
 * round: a click only requests a change, and the button follows when the pool broadcasts. The
 * audio pool and the record button can both be null, so each use checks them.
 */
#include "ui/pages/mixer/LanesToolbar.h"

#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/AudioEnabled.h"
#include "timing/pools/AudioPool.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"
#include "ui/sheets/pools/JuceRecordingPrompts.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

namespace
{
std::unique_ptr<mivo::SvgToggleButton> makeViewToggle(const char* icon)
{
    return component::makeSvgToggleButton(icon, getStyleColour(9), getStyleColour(11));
}
} // namespace

LanesToolbar::LanesToolbar(const MixerFrame::Services& s, MixerFrame::Configuration& config)
    : services(s), configuration(config), separator(std::make_unique<SeperatorComp>()),
      browser(makeViewToggle("plugin/left-properties.svg")), sends(makeViewToggle("plugin/mixer-send.svg")),
      routings(makeViewToggle("plugin/mixer-io.svg")), strips(makeViewToggle("plugin/mixer-channels.svg")),
      master(makeViewToggle("plugin/mixer-master.svg")),
      record(mixer::isAudioEnabled() ? component::makeRecordButton() : nullptr),
      settings(component::makeSvgPushButton("plugin/settings.svg"))
{
    // The toggles take their first states before this listens to them, so start-up is not taken
    // for a user's change.
    syncToConfiguration();
    if (record != nullptr)
    {
        // A click must not flip the button by itself, because recording may fail to start or stop;
        // its state comes from the pool alone.
        record->setAutoToggle(false);
        record->setToggleState(services.audioPool != nullptr && services.audioPool->isRecording(), false);
    }
    // The record button is null when audio is disabled, hence the null test in this loop and the
    // ones below.
    for (auto* toggle :
         {browser.get(), sends.get(), routings.get(), strips.get(), master.get(), record.get()})
        if (toggle != nullptr)
            toggle->addListener(this);
    settings->addListener(this);
    setOpaque(true);

    addAndMakeVisible(*separator);
    // The buttons have different types, so the casts give the list one common element type.
    for (juce::Component* child :
         {static_cast<juce::Component*>(browser.get()), static_cast<juce::Component*>(sends.get()),
          static_cast<juce::Component*>(routings.get()), static_cast<juce::Component*>(strips.get()),
          static_cast<juce::Component*>(master.get()), static_cast<juce::Component*>(record.get()),
          static_cast<juce::Component*>(settings.get())})
        if (child != nullptr)
            addAndMakeVisible(*child);

    row.setStartMargin(10);
    row.setEndMargin(8);
    row.add(browser.get(), RowLayout::ItemSpec(22, 22).setGaps(6));
    row.add(separator.get(), RowLayout::ItemSpec(1, 20).setGaps(6));
    for (auto* toggle : {sends.get(), routings.get(), strips.get(), master.get()})
        row.add(toggle, RowLayout::ItemSpec(22, 22).setGaps(8));
    row.add(settings.get(), RowLayout::ItemSpec(22, 22).setGaps(6).setFromEnd(true));
    // The row gets the record button only when it exists; without it settings is the only item
    // placed from the end.
    if (record != nullptr)
        row.add(record.get(), RowLayout::ItemSpec(22, 22).setGaps(6).setFromEnd(true));

    // Registration comes last, when the buttons that broadcasterChanged touches all exist.
    if (services.audioPool != nullptr)
        services.audioPool->addListener(this);
    configuration.addListener(this);
    services.shortcuts.addListener(this);
    updateTooltips();
}

LanesToolbar::~LanesToolbar()
{
    // Each source outlives the toolbar's buttons here, so its callbacks are cut off before the
    // members are destroyed.
    services.shortcuts.removeListener(this);
    configuration.removeListener(this);
    if (services.audioPool != nullptr)
        services.audioPool->removeListener(this);
    for (auto* toggle :
         {browser.get(), sends.get(), routings.get(), strips.get(), master.get(), record.get()})
        if (toggle != nullptr)
            toggle->removeListener(this);
    settings->removeListener(this);
}

void LanesToolbar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

void LanesToolbar::resized()
{
    row.layOut(getLocalBounds());
}

// The record button is left out on purpose of this copy, since its state belongs to the audio pool
// and not to the configuration.
void LanesToolbar::syncToConfiguration()
{
    browser->setToggleState(configuration.browserVisible, false);
    sends->setToggleState(configuration.showSends, false);
    routings->setToggleState(configuration.showIo, false);
    strips->setToggleState(configuration.showChannelStrip, false);
    master->setToggleState(configuration.showMaster, false);
}

// The texts contain the current key bindings, so they are built again whenever the shortcuts
// broadcast.
void LanesToolbar::updateTooltips()
{
    const auto& keys = services.shortcuts;
    // Capturing the shortcuts by reference is fine because the lambda does not outlive this call.
    auto tip = [&keys](const char* text, const char* command)
    { return keyboard::appendKeyDescription(text, keys, command); };
    browser->setTooltip(tip("Show or hide the plug-in palette", "mixer--toggle-plugin-palette"));
    sends->setTooltip(tip("Show or hide the sends", "mixer--toggle-sends"));
    routings->setTooltip(tip("Show or hide the input/output routings", "mixer--toggle-io-routings"));
    strips->setTooltip(tip("Show or hide the channel strips", "mixer--toggle-channel-strips"));
    master->setTooltip(tip("Show or hide the master channel", "mixer--toggle-master"));
    // This button has no command name to look up, so its text carries no key description.
    settings->setTooltip("Show the audio recording settings");
    if (record != nullptr)
        record->setTooltip(
            tip("%BOLD%Enable or disable recording\n\n%NORMAL%When recording is enabled, the output "
                "from the mixer will be rendered to an audio file and placed in the audio pool.",
                "transport--toggle-recording"));
}

// Handles the view toggles only. The record button shares this listener but matches no branch; its
// clicks are handled in toggleButtonClicked.
void LanesToolbar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == browser.get())
        configuration.setBrowserVisible(on);
    else if (button == sends.get())
        configuration.setShowSends(on);
    else if (button == routings.get())
        configuration.setShowIo(on);
    else if (button == strips.get())
        configuration.setShowChannelStrip(on);
    else if (button == master.get())
        configuration.setShowMaster(on);
}

// View toggles also arrive here and are ignored, as their work is done in toggleStateChanged.
// Without an audio pool a click on record does nothing.
void LanesToolbar::toggleButtonClicked(mivo::ToggleButton* button)
{
    if (button != record.get() || services.audioPool == nullptr)
        return;
    // The request is the opposite of the pool's flag, not of the button's state, so a button that
    // lags behind cannot ask for the wrong thing.
    const bool on = !services.audioPool->isRecording();
    // A recording function supplied by the services takes precedence; otherwise the pool is
    // switched directly, with this toolbar passed along as the component.
    if (services.setRecording)
        services.setRecording(on);
    else
        audio::setRecording(on, *services.audioPool, this);
}

void LanesToolbar::pushButtonClicked(mivo::PushButton* button)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (button == settings.get() && services.openRecordingSettings)
        services.openRecordingSettings();
}

void LanesToolbar::broadcasterChanged(Broadcaster& source)
{
    // The pool is tested for null before the comparison, and a pool broadcast matters only when
    // there is a record button to update.
    if (services.audioPool != nullptr && &source == services.audioPool)
    {
        if (record != nullptr)
            record->setToggleState(services.audioPool->isRecording(), false);
    }
    else if (&source == &configuration)
    {
        syncToConfiguration();
    }
    else if (&source == &services.shortcuts)
    {
        updateTooltips();
    }
}
