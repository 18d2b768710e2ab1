#pragma once

#include "foundation/notification/ListenerList.h"
#include "library/PresetEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A view of the found presets (the list or the grid), reporting the user's
    gestures to its listeners; what a gesture means is the listener's
    business. Senders pass the view first and a copy of the preset, since a
    listener may change what the view shows. Message thread (and the finder's
    thread while it holds the message-manager lock).
*/
class PresetView : public juce::Component
{
public:
    using PresetDescriptor = presetfinder::PresetEntry;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetSelected(PresetView&, const PresetDescriptor&) = 0;
        virtual void presetClicked(PresetView&, const PresetDescriptor&, const juce::MouseEvent&) = 0;
        virtual void presetDoubleClicked(PresetView&, const PresetDescriptor&, const juce::MouseEvent&) = 0;
        virtual void returnKeyPressed(PresetView&) = 0;
        virtual void deleteKeyPressed(PresetView&) = 0;
    };

    virtual int getNumSelected() const = 0;
    /** The i-th selected preset, 0 <= i < getNumSelected(), in the order the view shows them. */
    virtual const PresetDescriptor& getSelectedPreset(int i) const = 0;
    /** Empties the selection, telling nobody. */
    virtual void deselectAll() = 0;
    /** The selection becomes exactly the presets with these paths, telling nobody. */
    virtual void selectPresets(const std::vector<juce::String>& paths) = 0;
    /** Repaints what shows the preset with that path, if anything does. */
    virtual void repaintPreset(const PresetDescriptor& preset) = 0;
    /** Scrolls the preset at that position of the found presets into view. */
    virtual void scrollToPreset(int foundIndex) = 0;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

protected:
    void sendPresetSelected(PresetDescriptor preset);
    void sendPresetClicked(PresetDescriptor preset, const juce::MouseEvent& event);
    /** Two passes: presetSelected to every listener, then presetDoubleClicked. */
    void sendPresetDoubleClicked(PresetDescriptor preset, const juce::MouseEvent& event);
    void sendReturnKeyPressed();
    void sendDeleteKeyPressed();

private:
    ListenerList<Listener> listeners;
};

/** The name, with " (fxb)", " (xml bank)" or " (bank)" for an entry inside a bank. */
juce::String getPresetLabel(const presetfinder::PresetEntry& preset);

/**
    What a drag of presets onto the tree carries: lines each ending in "\n",
    the first preset's location, then per preset its path and "copy" (bank
    entries and factory presets) or "move". Empty for no presets.
*/
juce::String makeDragDescription(const std::vector<presetfinder::PresetEntry>& presets);

/** The badge dragged along: the one preset's name, or the number of presets. */
juce::Image makePresetDragImage(const std::vector<presetfinder::PresetEntry>& presets, float scale);
