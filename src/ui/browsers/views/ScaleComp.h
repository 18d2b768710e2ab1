#pragma once

#include "foundation/notification/ListenerList.h"
#include "ui/keyboards/MidiKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <bitset>
#include <memory>

class Paragraph;

namespace scale
{
/** The interval each semitone above the tonic stands for, "U" to "M7". */
extern const std::array<const char*, 12> degreeLabels;

/**
    The form in which the user names a custom scale and picks its degrees on
    a one-octave keyboard whose lowest key, the tonic, is always selected.
    It changes nothing itself: OK (or Return, also in the name) hands the
    index, the name and the mask to its listeners and closes the hover box it
    is shown in; Cancel and Escape close it without a word. A click toggles a
    key; a drag selects (or, started on a selected key or the tonic,
    unselects) every key it crosses. 320 × 320. Message thread.
*/
class ScaleComp : public juce::Component, private juce::Button::Listener, private MidiKeyboard::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user accepted: the mask always holds bit 0. Called at most once per form. */
        virtual void scaleEdited(int index, const juce::String& name, const std::bitset<12>& mask) = 0;
    };

    /** index -1 for a new scale; it is handed back unchanged. The listener (may be null) is not owned. */
    ScaleComp(int index, const juce::String& name, std::bitset<12> mask, Listener* listener);
    ~ScaleComp() override;

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }

    /** Notifies the listeners and closes the box. */
    void accept();
    /** Closes the box, notifying nobody. */
    void cancel();

    /** The mask the form would hand back now. */
    std::bitset<12> currentMask() const;

    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }
    MidiKeyboard& getKeyboard() noexcept { return *keyboard; }
    juce::Button& getOkButton() noexcept { return *okButton; }
    juce::Button& getCancelButton() noexcept { return *cancelButton; }

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

private:
    void pointerDown(MidiKeyboard*, int source, int note) override;
    void keyDown(MidiKeyboard*, int source, int note) override;
    void keyUp(MidiKeyboard*, int, int) override {}
    void pointerUp(MidiKeyboard*, int source) override;
    void buttonClicked(juce::Button*) override;

    void closeBox();

    int index;
    ListenerList<Listener> listeners;
    std::unique_ptr<juce::Label> title, nameLabel, degreesLabel;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<Paragraph> help;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    std::unique_ptr<MidiKeyboard> keyboard;
    bool paintState = false;
    bool finished = false;
    int dragSource = -1;

    JUCE_DECLARE_NON_COPYABLE(ScaleComp)
};
} // namespace scale
