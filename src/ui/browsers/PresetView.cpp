/*
 * Passes a view's gestures on to its listeners and turns presets into the text and image of a
 * drag. PresetTreeViewItem reads the first line of that text to refuse a drop on the location the
 * presets came from, and gives the whole text to PresetMover, so a change of the format affects
 * them too.
 */
#include "ui/browsers/PresetView.h"

#include "widgets/gfx/TextBadges.h"

void PresetView::sendPresetSelected(PresetDescriptor preset)
{
    listeners.call([&](Listener& l) { l.presetSelected(*this, preset); });
}

void PresetView::sendPresetClicked(PresetDescriptor preset, const juce::MouseEvent& event)
{
    listeners.call([&](Listener& l) { l.presetClicked(*this, preset, event); });
}

void PresetView::sendPresetDoubleClicked(PresetDescriptor preset, const juce::MouseEvent& event)
{
    // Selection goes first, so every listener knows the preset before any is told of the double
    // click.
    listeners.call([&](Listener& l) { l.presetSelected(*this, preset); });
    listeners.call([&](Listener& l) { l.presetDoubleClicked(*this, preset, event); });
}

void PresetView::sendReturnKeyPressed()
{
    listeners.call([&](Listener& l) { l.returnKeyPressed(*this); });
}

void PresetView::sendDeleteKeyPressed()
{
    listeners.call([&](Listener& l) { l.deleteKeyPressed(*this); });
}

juce::String getPresetLabel(const presetfinder::PresetEntry& preset)
{
    if (!preset.inBank)
        return preset.name;
    if (preset.path.startsWith("[UsFb]"))
        return preset.name + " (fxb)";
    if (preset.path.startsWith("[UsBk]"))
        return preset.name + " (xml bank)";
    return preset.name + " (bank)";
}

juce::String makeDragDescription(const std::vector<presetfinder::PresetEntry>& presets)
{
    if (presets.empty())
        return {};

    // The first preset's location stands for all. One movable preset with place P and path Q gives
    // the lines P, Q and "move".
    juce::String text = presets.front().place + "\n";
    for (const auto& preset : presets)
    {
        const bool copy = preset.inBank || preset.kind == presetfinder::PresetEntry::factoryProgram;
        text << preset.path << "\n" << (copy ? "copy" : "move") << "\n";
    }
    return text;
}

juce::Image makePresetDragImage(const std::vector<presetfinder::PresetEntry>& presets, float scale)
{
    if (presets.empty())
        return {};
    return makeBadgeImage(presets.size() == 1 ? presets.front().name : juce::String((int)presets.size()),
                          scale);
}
