#pragma once

#include "widgets/buttons/RadioButton.h"

#include <map>
#include <memory>
#include <utility>

namespace mivo
{

/** A radio button drawn with an image and a background per visual state and selection. */
class SvgRadioButton : public RadioButton
{
public:
    SvgRadioButton(int groupId, int buttonId);

    /** Replaces the entry for that state (the image may be null) and repaints. */
    void setImage(bool selected, int visualState, std::unique_ptr<juce::Drawable> image,
                  juce::Colour background);
    void setInset(float inset);

    void paint(juce::Graphics&) override;

private:
    struct Entry
    {
        std::unique_ptr<juce::Drawable> image;
        juce::Colour background;
    };

    std::map<std::pair<int, bool>, Entry> entries;
    float inset = 0.0f;
};

} // namespace mivo
