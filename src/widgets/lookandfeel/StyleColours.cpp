#include "widgets/lookandfeel/StyleColours.h"

#include <array>

juce::Colour getStyleColour(StyleColour id)
{
    static const std::array<juce::Colour, 17> palette{
        juce::Colour(0xff22222c),                // 0 dialogs and plug-in windows
        juce::Colour(0xff282a36),                // 1 lists, trees, property sheets
        juce::Colour(0xff44475a),                // 2 icon buttons, check boxes
        juce::Colour(0xff44475a).brighter(0.5f), // 3 page, tab and menu button faces
        juce::Colour(0xff64b5f6),                // 4 accent
        juce::Colour(0xffffffff),                // 5 primary text
        juce::Colour(0xffffffff),                // 6 secondary text of displays
        juce::Colour(0xffa8a8a8),                // 7 grey tab text
        juce::Colour(0xffd0d0d0),                // 8 light grey tab text
        juce::Colour(0xffffffff),                // 9 icons
        juce::Colour(0xffffffff),                // 10 icons hovered or pressed
        juce::Colour(0xff808880),                // 11 icon toggle off
        juce::Colour(0xffa0a0a0),                // 12 icon toggle off, hovered
        juce::Colour(0xffff5555),                // 13 warning red
        juce::Colour(0xffcfd8dc),                // 14 browser icons
        juce::Colour(0xff64b5f6),                // 15 folder icons
        juce::Colour(0xfff1fa8c),                // 16 favourite marks
    };

    if (id < 0 || id >= (int)palette.size())
        return juce::Colour(0xffffa500);

    return palette[(size_t)id];
}
