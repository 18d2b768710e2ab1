#pragma once

/** What the editor's meters read of the processor core. Any thread. */
class ProcessCoreCallback
{
public:
    virtual ~ProcessCoreCallback() = default;

    /** The voices the unit-generator engine plays now. */
    virtual int getNumActiveVoices() const = 0;
};
