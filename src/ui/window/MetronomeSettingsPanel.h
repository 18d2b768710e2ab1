#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/controls/AbstractRotary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class ActionHandler;
class FlatSlider;
class MetronomeSettings;

/**
    The "Metronome Settings" popup, 280 × 60: the click volume on a decibel
    slider. The volume follows a drag at once; the drag's end records one undo
    step from the value where it began, none when it ends there. Lives only
    while its hover box is open. Message thread.
*/
class MetronomeSettingsPanel : public juce::Component,
                               public AbstractRotary::Listener,
                               public Broadcaster::Listener
{
public:
    /** Both must outlive the panel. */
    MetronomeSettingsPanel(MetronomeSettings& settings, ActionHandler& actions);
    ~MetronomeSettingsPanel() override;

    FlatSlider& getSlider() noexcept { return *slider; }
    const juce::Label& getTitle() const noexcept { return title; }

    void rotaryDragStarted(AbstractRotary*) override;
    void rotaryValueChanged(AbstractRotary*, double newValue) override;
    void rotaryDragEnded(AbstractRotary*) override;
    void broadcasterChanged(Broadcaster&) override;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    MetronomeSettings& settings;
    ActionHandler& actions;
    juce::Label title;
    std::unique_ptr<juce::Drawable> volumeIcon;
    std::unique_ptr<FlatSlider> slider;
    std::optional<double> valueAtDragStart;

    JUCE_DECLARE_NON_COPYABLE(MetronomeSettingsPanel)
};
