#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginCore;

/**
    The processor core's editor. For now it shows the product name and the
    engine's state; the editor pages join it later.
*/
class UIEditor : public juce::AudioProcessorEditor
{
public:
    explicit UIEditor(PluginCore& core);

    /** True when the editor has taken over a quit request (it then asks about
        unsaved changes and quits or not by itself); false to quit at once.
    */
    bool tryToQuitApplication();

    void paint(juce::Graphics& g) override;

private:
    PluginCore& core;
};
