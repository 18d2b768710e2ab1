#pragma once

#include "ui/header/ImageCommandButton.h"

#include <memory>

/** The header's image button that runs the UI command of its instance id, with a focus background. */
class SvgCommandButton : public ImageCommandButton
{
public:
    void paint(juce::Graphics&) override;
};

std::unique_ptr<Widget> makeSvgCommandButton();
