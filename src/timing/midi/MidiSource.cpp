/*
 * Supplies the MIDI events of one slice at a time, either left to other code to fill or gathered
 * from a hardware port. For a port, the input thread stamps each message and commits it to a ring,
 * and fillBlock() on the audio thread empties the ring into events. The two threads share the ring
 * through its index alone, so a record must be fully written before its commit and fully read
 * before its space is given up.
 */
#include "timing/midi/MidiSource.h"

#include "foundation/queues/FifoIndex.h"
#include "foundation/queues/RingCopy.h"
#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiSourceRegistry.h"

#include <algorithm>
#include <cmath>

MidiSource::MidiSource()
{
    events.ensureSize(8192);
}

MidiSource::~MidiSource() = default;

void MidiSource::release()
{
    // Only the step from 1 to 0 closes the source.
    if (useCount-- == 1)
        close();
}

namespace
{

// Neither clears nor adds events in fillBlock(), so whatever other code has put there stays.
class RawMidiSource : public MidiSource
{
public:
    void fillBlock(const juce::MidiBuffer&, int) override {}
};

/**
    A hardware input. JUCE's input thread queues each message with its arrival
    time in a lock-free ring; the audio thread moves the queued messages into
    events, placed by arrival time within the slice. (A collector with a lock
    would make the audio thread wait for the input thread.)
*/
class PhysicalMidiSource : public MidiSource, public juce::MidiInputCallback
{
public:
    PhysicalMidiSource(const juce::String& name, MidiSourceRegistry& r, MidiDeviceAccess& d)
        : deviceName(name), registry(r), indicators(r.getIndicators()), devices(d)
    {
    }

    ~PhysicalMidiSource() override
    {
        // The input is stopped while the ring its callback writes to still exists.
        if (device != nullptr)
            device->stop();

        device.reset();
    }

    void open()
    {
        if (!devices.getInputNames().contains(deviceName))
            return;

        device = devices.openInput(deviceName, *this);

        if (device != nullptr)
            device->start();
    }

    void prepare(double rate) override
    {
        // Other rates are ignored and the last good one stays, because fillBlock() divides by it.
        if (rate > 0.0)
            sampleRate.store(rate);
    }

    void fillBlock(const juce::MidiBuffer&, int numSamples) override
    {
        // Cleared even when nothing is queued, or the last slice's events would be played again.
        events.clear();

        if (queue.isEmpty())
            return;

        const double rate = sampleRate.load();
        const double now = devices.getMillisecondCounterHiRes();
        // Treats the slice as ending now: 441 samples at 44100 Hz began 10 ms ago. Messages that
        // arrived during it keep their spacing, one slice later.
        const double blockStart = now - numSamples * 1000.0 / rate;
        // Arrival times only grow, so the events come in time order.
        MidiAppender appender(events);

        while (!queue.isEmpty())
        {
            Header header;
            const auto start = queue.getReadPosition();
            ringcopy::read(ring, ringSize, queue.slotOf(start), &header, sizeof(Header));
            ringcopy::read(ring, ringSize, queue.slotOf(start + static_cast<int>(sizeof(Header))), data,
                           header.size);
            // Moves on only after both copies, since the input thread may then reuse the space.
            queue.advanceRead(static_cast<int>(sizeof(Header)) + header.size);

            // At 44100 Hz, a message 4 ms into the slice lands on sample 176. Older ones are
            // clamped to sample 0, and ones that arrive while this loop runs to the last sample.
            const auto position = static_cast<int>(std::floor((header.time - blockStart) * rate / 1000.0));
            appender.add(data, header.size, std::clamp(position, 0, std::max(0, numSamples - 1)));
        }
    }

    void close() override
    {
        if (device != nullptr)
            device->stop();

        registry.remove(this);
    }

    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const int size = message.getRawDataSize();

        // The limit is also the size of data, into which fillBlock() copies without another check.
        if (size > 0 && size <= maxMessage)
        {
            const Header header{devices.getMillisecondCounterHiRes(), size};
            const int total = static_cast<int>(sizeof(Header)) + size;
            const auto start = queue.reserve(total);

            // A message that finds no room is dropped rather than making the input thread wait.
            if (start >= 0)
            {
                ringcopy::write(ring, ringSize, queue.slotOf(start), &header, sizeof(Header));
                ringcopy::write(ring, ringSize, queue.slotOf(start + static_cast<int>(sizeof(Header))),
                                message.getRawData(), size);
                queue.commit(start, total);
            }
        }

        // Signalled for a dropped message too, as the port was active all the same.
        if (indicators != nullptr)
            indicators->signalMidiIn();
    }

    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}

private:
    // Goes through the ring as raw bytes, padding included, so writer and reader must both step by
    // sizeof(Header).
    struct Header
    {
        double time;
        std::int32_t size;
    };

    static constexpr int ringSize = 32768;
    static constexpr int maxMessage = 4096;

    juce::String deviceName;
    MidiSourceRegistry& registry;
    MidiIndicators* indicators;
    MidiDeviceAccess& devices;
    std::unique_ptr<MidiInputDevice> device;
    // The rate used until prepare() brings a positive one.
    std::atomic<double> sampleRate{44100.0};
    FifoIndex queue{ringSize};
    char ring[ringSize] = {};
    std::uint8_t data[maxMessage] = {};
};

} // namespace

std::unique_ptr<MidiSource> makeRawMidiSource()
{
    return std::make_unique<RawMidiSource>();
}

std::unique_ptr<MidiSource> openPhysicalMidiSource(const juce::String& deviceName,
                                                   MidiSourceRegistry& registry, MidiDeviceAccess& devices)
{
    auto source = std::make_unique<PhysicalMidiSource>(deviceName, registry, devices);
    source->open();
    // Returned even if the port is missing or did not open; its slices are then empty.
    return source;
}
