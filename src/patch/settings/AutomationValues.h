#pragma once

/**
    The automation curve values of the current tick, as the "automation"
    operator reads them. The core's automation evaluator implements it; the
    values are those of the tick's last evaluation. Audio thread: a lookup
    takes no lock and allocates nothing.
*/
class AutomationValues
{
public:
    virtual ~AutomationValues() = default;

    /** The value of the curve with that id at the tick; false when no enabled curve has the id. */
    virtual bool findCurveValue(int curveId, double& value) const noexcept = 0;
};
