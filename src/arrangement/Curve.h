#pragma once

#include "arrangement/CurveSegment.h"
#include "foundation/notification/AsyncSubject.h"
#include "foundation/notification/Broadcaster.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace arrange
{

class CurveSinkProvider;

/**
    An automation curve: a named, coloured breakpoint line over time, from tick
    0 through a chain of segments, holding the last segment's value for ever
    after. Its values lie in 0..1.

    Invariant kept by loading and by the editor: at least one segment, and the
    last one has length 0 (its start is the final value). The segment edits
    here do not check it and do not notify: callers broadcast the curve.

    Name and colour changes broadcast on the Broadcaster. The enabled flag is
    the one member any thread may set (a controller mapping on the audio thread
    does): it signals the AsyncSubject, whose observers hear of it on the
    message thread through the butler. Everything else is message thread only.

    Created by AutomationCurves, which owns it; its id never changes.
*/
class Curve : public zu::AsyncSubject, public Broadcaster
{
public:
    /** Registers with the butler, which must outlive the curve. Colour: the palette entry for the id. */
    Curve(zu::AsyncButler& butler, int id, const juce::String& name);

    ~Curve() override;

    int getId() const noexcept { return id; }

    const juce::String& getName() const noexcept { return name; }
    /** Broadcasts when the name differs. */
    void setName(const juce::String& newName);

    juce::Colour getColour() const noexcept { return colour; }
    /** Broadcasts when the colour differs. */
    void setColour(juce::Colour newColour);

    /** Any thread. Not saved: every loaded curve is enabled. */
    bool isEnabled() const noexcept { return enabled.load(std::memory_order_acquire); }
    /** Any thread, lock-free: signals the AsyncSubject when the value changes. */
    void setEnabled(bool shouldBeEnabled) noexcept;

    int getNumSegments() const noexcept { return (int)segments.size(); }
    /** A copy of the segment at an index in range (a default segment outside it). */
    CurveSegment getSegment(int index) const;
    /** Overwrites the segment at an index in range (nothing outside it). */
    void setSegment(int index, double start, double curvature, std::int64_t length);
    /** Inserts before the index; -1 (or any index outside the chain) appends. */
    void insertSegment(int index, double start, double curvature, std::int64_t length);
    /** Erases the segment at the index; -1 erases the last one; nothing for a curve without segments. */
    void removeSegment(int index);

    /**
        The tick at which the segment begins: the sum of the lengths before it
        (0 for index 0 or less). Saturates at the largest tick instead of
        overflowing.
    */
    std::int64_t getSegmentTick(int index) const;

    /**
        The first segment, among all but the last, with begin <= tick < begin +
        length; otherwise the last segment (also for negative ticks and ticks
        past the end); -1 for a curve without segments.
    */
    int findSegment(std::int64_t tick) const;

    /** The next segment's start minus this start; 0 for the last segment. */
    double getDelta(int index) const;
    /** +1, -1 or 0 by the sign of getDelta(). */
    double getDirection(int index) const;

    /** Offers the curve's on/off switch to the controller mappings; owned, made with the curve. */
    CurveSinkProvider& getSinkProvider() noexcept { return *sinkProvider; }

    /** Which groups of the curve's property sheet are open; owned. */
    PropertiesSettings& getPropertiesSettings() noexcept { return propertySettings; }
    const PropertiesSettings& getPropertiesSettings() const noexcept { return propertySettings; }

    /** The colour a curve with the id starts with. Any thread. */
    static juce::Colour defaultColourForId(int id);

private:
    const int id;
    juce::String name;
    juce::Colour colour;
    std::atomic<bool> enabled{true};
    std::vector<CurveSegment> segments;
    std::unique_ptr<CurveSinkProvider> sinkProvider;
    PropertiesSettings propertySettings;

    JUCE_DECLARE_NON_COPYABLE(Curve)
};

} // namespace arrange
