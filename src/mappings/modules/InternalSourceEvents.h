#pragma once

namespace controller
{

/**
    Where internal mapper operators post their events: the controller
    mappings, which turn them into mapping events for every enabled mapping
    whose source is that operator. Audio thread; never allocates, locks
    beyond a short spin or blocks.
*/
class InternalSourceEvents
{
public:
    virtual ~InternalSourceEvents() = default;

    virtual void handleInternalValue(int sourceId, double value) noexcept = 0;
    virtual void handleInternalBoolean(int sourceId, bool value) noexcept = 0;
    virtual void handleInternalTrigger(int sourceId) noexcept = 0;
};

} // namespace controller
