#pragma once

#include "widgets/header/CommandButtonBase.h"

#include <memory>

/** A command button drawn with one of three drawables: normal, pressed or mouse-over. */
class SvgCommandButton : public CommandButtonBase
{
public:
    SvgCommandButton();

    /** Takes the three drawables (any may be null), replacing the old ones. */
    void setImages(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> pressed,
                   std::unique_ptr<juce::Drawable> over);

    /** The drawable the button shows in its present state, or null. */
    juce::Drawable* getShownImage() const;

    void paint(juce::Graphics&) override;

private:
    std::unique_ptr<juce::Drawable> normalImage, pressedImage, overImage;
};

/** Chooses among the three drawables of a command button; shared by the partset buttons. */
juce::Drawable* chooseCommandImage(bool pressed, bool hover, juce::Drawable* normal, juce::Drawable* pressedImage,
                                   juce::Drawable* over);

std::unique_ptr<Widget> makeSvgCommandButton();
