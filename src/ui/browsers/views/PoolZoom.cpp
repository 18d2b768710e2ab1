/*
 * Builds the row-height slider and translates the zoom shortcuts into moves of it, so keys and
 * mouse share one range and one notification path.
 */
#include "ui/browsers/views/PoolZoom.h"

#include "foundation/settings/Shortcuts.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"

std::unique_ptr<FlatSlider> poolviews::makeZoomSlider(double height, const juce::String& tooltip)
{
    auto slider = component::makeFlatSlider(nullptr, -1);
    slider->setMaximum(400.0, false);
    slider->setMinimum(20.0, false);
    slider->setInterval(1.0, false);
    slider->setDefaultValue(40.0);
    // Set after the limits so that it is held to them: a stored height of 1000 starts at 400.
    // Passing false keeps this first value silent.
    slider->setValue(height, false);
    slider->setValueBoxVisible(false);
    slider->setTooltip(tooltip);
    return slider;
}

bool poolviews::handleZoomKey(keyboard::Shortcuts& keys, const juce::KeyPress& key, FlatSlider& slider)
{
    if (keys.matches("view--zoom-in", key))
        slider.stepUp(20);
    else if (keys.matches("view--zoom-out", key))
        slider.stepDown(20);
    else if (keys.matches("view--zoom-default", key))
        slider.setValue(slider.getResetValue(), true);
    else
        return false;
    return true;
}
