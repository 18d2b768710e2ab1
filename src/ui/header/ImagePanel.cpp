/*
 * Keeps two images: the source, which shares its pixels with the client, and a detached copy that
 * is painted.
 */
#include "ui/header/ImagePanel.h"

ImagePanel::ImagePanel()
{
    setInterceptsMouseClicks(false, true);
}

void ImagePanel::setImage(const juce::Image& image)
{
    // Assigning a juce::Image shares the pixels; only createCopy() separates them.
    source = image;
    display = image.createCopy();
    repaint();
}

void ImagePanel::resetToSize()
{
    // At least 1 by 1, so a panel without a size still gets a valid image.
    source = juce::Image(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
    display = source.createCopy();
}

void ImagePanel::refreshDisplay()
{
    display = source.createCopy();
}

void ImagePanel::paint(juce::Graphics& g)
{
    if (display.isValid())
        g.drawImageAt(display, 0, 0);
}

void ScaledImagePanel::paint(juce::Graphics& g)
{
    if (display.isValid())
        g.drawImage(display, getLocalBounds().toFloat());
}

std::unique_ptr<Widget> makeImagePanel()
{
    return std::make_unique<ImagePanel>();
}

std::unique_ptr<Widget> makeScaledImagePanel()
{
    return std::make_unique<ScaledImagePanel>();
}
