#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The panel colour theme: nineteen colour slots, beside the fixed style
    palette, that editor pages read when they paint (backdrops, tool bars,
    lanes, rulers, sequencer grids, focus and selection marks, reticles).
    Slots 8, 9 and 10 are the default edge, odd and even colours of the
    sequencer grids and the table display.

    One instance per process, created on first use of getInstance() under a
    global mutex; deleted at shutdown. Message thread, apart from the guarded
    creation.
*/
class Theme : public juce::DeletedAtShutdown
{
public:
    static constexpr int numColours = 19;

    /** The process-wide instance, created on first call. */
    static Theme* getInstance();

    Theme();
    ~Theme() override;

    /** The colour of a slot 0 to 18; transparent black for any other slot. */
    juce::Colour getColour(int slot) const noexcept;

    /** Stores a slot's colour and broadcasts only when it changed; other slots
        are ignored.
    */
    void setColour(int slot, juce::Colour colour);

    /** 0xff303030 on a light background, 0xffe0e0e0 on a dark one. */
    static juce::Colour contrastingTextColour(juce::Colour background);

    /** The colour darkened by amount when it is light, else brightened by it. */
    static juce::Colour shadeForContrast(juce::Colour colour, float amount);

    /** shadeForContrast by 0.1: the shade of a hovered item. */
    static juce::Colour hoverShade(juce::Colour colour);

    /** Perceived brightness strictly above 0.45. */
    static bool isLight(juce::Colour colour);

    /** The play-position marker: a downward triangle as wide as the area with a
        1 px stem down to its height, at the graphics origin (callers translate).
    */
    static void drawTriangleMarker(juce::Graphics&, const juce::Rectangle<float>& area);

    /** The loop bar: the area as a capsule. */
    static void fillCapsule(juce::Graphics&, const juce::Rectangle<float>& area);

    /** Insert points and reticles: the area in slot 13. */
    void fillReticle(juce::Graphics&, const juce::Rectangle<int>& area) const;

    /** A 1 px outline in slot 11 just outside the area. */
    void drawFocusOutline(juce::Graphics&, const juce::Rectangle<float>& area) const;

    /** A round handle: a light disc outlined in slot 11. */
    void drawSelectionBox(juce::Graphics&, const juce::Rectangle<int>& area) const;

    /** A transparency checkerboard with a grey outline. */
    static void drawShadowedBox(juce::Graphics&, const juce::Rectangle<int>& area);

    /** Tells of every changed slot. */
    Broadcaster& getBroadcaster() noexcept { return broadcaster; }

private:
    std::array<juce::Colour, numColours> colours{};
    Broadcaster broadcaster;

    JUCE_DECLARE_NON_COPYABLE(Theme)
};
