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

    /** Tells of every changed slot. */
    Broadcaster& getBroadcaster() noexcept { return broadcaster; }

private:
    std::array<juce::Colour, numColours> colours{};
    Broadcaster broadcaster;

    JUCE_DECLARE_NON_COPYABLE(Theme)
};
