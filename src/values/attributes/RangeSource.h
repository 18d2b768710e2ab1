#pragma once

/**
    What rows and other ranged data need of a controller range: its minimum,
    maximum and interval, copied out consistently. The controller mappings'
    persistable range attribute implements it; values code depends only on this.
*/
namespace controller
{

struct RangeValues
{
    double minimum = 0.0;
    double maximum = 1.0;
    double interval = 0.0;
};

class RangeSource
{
public:
    virtual ~RangeSource() = default;

    /** Any thread, lock-free or under a short spin lock. */
    virtual RangeValues getRange() const = 0;
};

} // namespace controller
