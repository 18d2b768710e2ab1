#pragma once

#include "values/heap/MidiBuilder.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

class ObjectFactory;

/** Makes each message with the object factory and remembers the last one.
    Serves one message on the audio thread; the values are adopted, not pinned.
    Every call may throw rt::AllocError. */
class ObjectMidiBuilder final : public MidiBuilder
{
public:
    ObjectMidiBuilder(ObjectFactory& factory, rt::MemoryPool& pool) noexcept : factory(factory), pool(pool) {}

    const Object* noteOn(int key, int velocity, int channel, bool uncoupled) override;
    const Object* noteOff(int key, int velocity, int channel, bool uncoupled) override;
    const Object* programChange(int program, int channel) override;
    const Object* controlChange(int controller, int value, int channel) override;
    const Object* pitchBend(int value, int channel) override;
    const Object* channelPressure(int pressure, int channel) override;
    const Object* polyPressure(int key, int pressure, int channel) override;
    const Object* clock() override;
    const Object* start() override;
    const Object* stop() override;
    const Object* continueMessage() override;
    const Object* songPosition(int position) override;
    const Object* sysex(int length, const std::uint8_t* bytes) override;

    /** The last value built, or null. */
    const Object* getResult() const noexcept { return last; }

private:
    const Object* remember(const Object* value) noexcept { return last = value; }

    ObjectFactory& factory;
    rt::MemoryPool& pool;
    const Object* last = nullptr;
};

} // namespace vm
