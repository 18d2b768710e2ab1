#pragma once

/**
    How edits change the host parameters: implemented by the processor core.
    Message thread; none of the operations reports failure.
*/
class ParameterChanger
{
public:
    virtual ~ParameterChanger() = default;

    /** Sets the parameter to a normalised value and tells the host. */
    virtual void setParameterNotifyingHost(int index, float value) = 0;

    /** Begins a host change gesture on the parameter. */
    virtual void beginParameterChangeGesture(int index) = 0;

    /** Ends the host change gesture on the parameter. */
    virtual void endParameterChangeGesture(int index) = 0;

    /** Sets the parameter at a sample position of the current block. */
    virtual void changeParameter(int index, int samplePosition, float value) = 0;
};
