#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_core/juce_core.h>

namespace arrange
{

/**
    One row of the arrangement timeline: the clips of a step sequencer (type
    0, id = the operator's id) or an automation curve (type 1, id = the curve's
    id), with its own height. Identified by (type, id), which never change.

    Broadcasts when its height changes. Message thread.
*/
class Lane : public Broadcaster
{
public:
    enum Type
    {
        sequencerLane = 0,
        automationLane = 1
    };

    static constexpr double minHeight = 20.0;
    static constexpr double maxHeight = 500.0;
    static constexpr double defaultHeight = 40.0;

    /** The height is clamped to 20..500; any type value is accepted. */
    Lane(int type, int id, double height = defaultHeight);

    int getType() const noexcept { return type; }
    int getId() const noexcept { return id; }
    double getHeight() const noexcept { return height; }

    /** Clamps to 20..500 and broadcasts when the height changed; NaN changes nothing. */
    void setHeight(double newHeight);

    /** 20..500; NaN gives the default height. */
    static double clampHeight(double value);

private:
    const int type;
    const int id;
    double height;

    JUCE_DECLARE_NON_COPYABLE(Lane)
};

} // namespace arrange
