#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace panel
{

/**
    The panel's checkbox: a tick box drawn from the checked or unchecked
    vector image in the largest square centred in its bounds. A left click
    whose press and release both lie in that square flips it and tells the
    listeners. Message thread.
*/
class CheckboxComp : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void checkboxChanged(CheckboxComp&, bool checked) = 0;
    };

    struct Colours
    {
        juce::Colour onBackground;
        juce::Colour offBackground;
        juce::Colour onTick;
    };

    CheckboxComp();

    /** Stores, rebuilds the image and repaints when it changed; tells nobody. */
    void setChecked(bool checked);
    bool isChecked() const noexcept { return checked; }
    void setColours(const Colours& colours);

    juce::Rectangle<float> getTickArea() const noexcept { return tickArea; }
    const juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    void rebuild();

    juce::Rectangle<float> tickArea;
    bool checked = false;
    Colours colours;
    ListenerList<Listener> listeners;
    std::unique_ptr<juce::Drawable> drawable;
};

} // namespace panel
