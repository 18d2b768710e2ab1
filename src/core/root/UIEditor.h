#pragma once

#include "core/PluginCore.h"

/**
    The processor core's editor. For now it shows the product name and the
    engine's state; the editor pages join it later.
*/
class UIEditor : public juce::AudioProcessorEditor, public PluginCore::CommandEditor
{
public:
    explicit UIEditor(PluginCore& core);

    /** True when the editor has taken over a quit request (it then asks about
        unsaved changes and quits or not by itself); false to quit at once.
    */
    bool tryToQuitApplication();

    void paint(juce::Graphics& g) override;

    /** The editor carries out none of the numeric commands yet: false. */
    bool handleCommand(int commandId, int argument) override;
    /** The main content is all there is to show. */
    void showMainContent() override {}
    /** Dismisses the modal components inside this editor, leaving other windows' alone. */
    void cancelAllModalComponents() override;

private:
    PluginCore& core;
};
