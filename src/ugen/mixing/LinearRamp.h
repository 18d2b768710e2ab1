#pragma once

/**
    A value that moves toward its target by a fixed amount per sample and then
    rests exactly on it. Plain value type, used on the audio thread.
*/
struct LinearRamp
{
    enum Direction
    {
        idle = 0,
        rising = 1,
        falling = 2
    };

    void setValue(float v) noexcept
    {
        value = v;
        direction = idle;
    }

    void setTarget(float x) noexcept
    {
        target = x;

        if (x - value <= 0.00004f && value - x <= 0.00004f)
        {
            direction = idle;
            step = 0.0f;
        }
        else if (x > value)
        {
            direction = rising;
            step = rate;
        }
        else
        {
            direction = falling;
            step = -rate;
        }
    }

    void setRate(float r) noexcept
    {
        rate = r;

        if (direction == rising)
            step = r;
        else if (direction == falling)
            step = -r;
    }

    /** The current value; the ramp then moves one step. */
    float next() noexcept
    {
        const float current = value;

        if (direction == idle)
        {
            step = 0.0f;
            return current;
        }

        value += step;

        if ((direction == rising && value >= target) || (direction == falling && value <= target))
        {
            value = target;
            direction = idle;
            step = 0.0f;
        }

        return current;
    }

    bool isIdle() const noexcept { return direction == idle; }

    int direction = idle;
    float value = 0.0f;
    float rate = 1.0f;
    float target = 0.0f;
    float step = 0.0f;
};
