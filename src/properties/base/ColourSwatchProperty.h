#pragma once

#include "properties/base/ColourSwatch.h"
#include "properties/base/PropertyEditor.h"

/**
    A colour row: a swatch whose picker opens inside the given parent. One use
    of the picker is one edit of the controller: beginColourChange when it
    opens, setColour for each live value, endColourChange (where sheets commit
    one undoable step) when it closes. Destroying the row closes an open picker
    first, so the edit still ends. Message thread.
*/
class ColourSwatchProperty : public PropertyEditor,
                             private ColourSwatch::Listener,
                             private Broadcaster::Listener
{
public:
    /** The model behind a colour row; broadcasts when its colour changes from outside the row. */
    class Controller : public Broadcaster
    {
    public:
        /** Whether the swatch edits alpha too (eight digits instead of six). */
        virtual bool hasAlpha() { return true; }
        virtual void beginColourChange() {}
        /** The live value while the user drags in the picker. */
        virtual void setColour(juce::Colour) {}
        /** The change is over: sheets commit one undoable edit here. */
        virtual void endColourChange() {}
        virtual juce::Colour getColour() const = 0;
    };

    /** Takes ownership of the controller; the picker opens inside pickerParent. */
    ColourSwatchProperty(const juce::String& name, int flags, std::unique_ptr<Controller> controller,
                         juce::Component& pickerParent);
    ~ColourSwatchProperty() override;

    ColourSwatch& getSwatch() const noexcept { return swatch; }
    Controller& getController() const noexcept { return *controller; }

    void resized() override;

private:
    void colourChangeStarted(ColourSwatch&) override { controller->beginColourChange(); }
    void colourChanged(ColourSwatch&, juce::Colour c) override { controller->setColour(c); }
    void colourChangeEnded(ColourSwatch&) override { controller->endColourChange(); }
    void broadcasterChanged(Broadcaster&) override { swatch.showColour(controller->getColour()); }

    std::unique_ptr<Controller> controller;
    ColourSwatch& swatch;
};
