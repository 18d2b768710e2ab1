#pragma once

#include "ui/header/Widget.h"

#include <memory>

/**
    A header widget that shows an image a client gives it, unscaled at its
    top left; clicks on it reach what lies behind. It shows a private copy,
    so the client's image may change without affecting it until refreshed.
    Message thread.
*/
class ImagePanel : public Widget
{
public:
    ImagePanel();

    void setImage(const juce::Image& image);
    /** A new cleared image of the panel's size. */
    void resetToSize();
    /** Copies the source again after a client drew into it. */
    void refreshDisplay();
    const juce::Image& getImage() const noexcept { return display; }

    void paint(juce::Graphics&) override;

protected:
    juce::Image source;
    juce::Image display;
};

/** The image panel that stretches its image over its whole bounds. */
class ScaledImagePanel : public ImagePanel
{
public:
    void paint(juce::Graphics&) override;
};

std::unique_ptr<Widget> makeImagePanel();
std::unique_ptr<Widget> makeScaledImagePanel();
