#pragma once

#include "widgets/properties/PropertyEditor.h"
#include "widgets/colour/Swatch.h"

/**
    A colour row: the program's Swatch, with its hexadecimal field, whose
    picker opens inside the given parent. One use of the picker is one edit of
    the controller: beginColourChange when it opens, setColour for each live
    value, endColourChange (where sheets commit one undoable step) when it
    closes; a typed colour is one short edit. Destroying the row ends an open
    edit first, unless dropPendingInput() said the model is gone. Message
    thread.
*/
class ColourSwatchProperty : public PropertyEditor, private Swatch::Listener, private Broadcaster::Listener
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

    Swatch& getSwatch() const noexcept { return swatch; }
    Controller& getController() const noexcept { return *controller; }

    void resized() override;
    void dropPendingInput() override;

private:
    void colourChangeStarted(Swatch&) override { controller->beginColourChange(); }
    void colourChanged(Swatch&, juce::Colour c) override { controller->setColour(c); }
    void colourChangeEnded(Swatch&) override { controller->endColourChange(); }
    void broadcasterChanged(Broadcaster&) override;

    std::unique_ptr<Controller> controller;
    Swatch& swatch;
    bool dropped = false;
};
