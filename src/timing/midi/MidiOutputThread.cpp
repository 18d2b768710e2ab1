/*
 * Passes MIDI from the audio thread to one output port through a ring of timed records. The caller
 * of queue() stamps each event with its due time and commits it; run() takes the records out in
 * ring order, waits for each one's time and sends it. Notes are counted as they are sent, so
 * stopAndSilence() can end those still sounding. It joins the thread before it touches the device
 * or the counts, which run() uses without a lock.
 */
#include "timing/midi/MidiOutputThread.h"

#include "foundation/queues/RingCopy.h"

#include <cmath>
#include <cstring>

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The output ring stores its records little-endian by copying native values."
#endif

MidiOutputThread::MidiOutputThread(const juce::String& name, MidiIndicators* i, MidiDeviceAccess& d)
    : juce::Thread(name), deviceName(name), indicators(i), devices(d)
{
}

MidiOutputThread::~MidiOutputThread()
{
    // The thread must end here, while the members that run() uses still exist.
    stopAndSilence();
}

void MidiOutputThread::open()
{
    if (devices.getOutputNames().contains(deviceName))
        device = devices.openOutput(deviceName);

    // The thread starts even without a port; records are then taken out and signalled to the
    // indicators but sent nowhere.
    startThread(juce::Thread::Priority::highest);
}

void MidiOutputThread::queue(const juce::MidiBuffer& events, double sampleRate, int delaySamples) noexcept
{
    if (!isThreadRunning() || !(sampleRate > 0.0))
        return;

    const double now = devices.getMillisecondCounterHiRes();

    if (events.isEmpty())
        return;

    // The product is formed in 64 bits, and the delay is cut to whole milliseconds: 1000 samples
    // at 44100 Hz give 22.
    const auto delayMs =
        std::trunc(static_cast<double>(static_cast<std::int64_t>(delaySamples) * 1000) / sampleRate);

    for (const auto metadata : events)
    {
        const std::int32_t size = metadata.numBytes;

        if (size <= 0 || size > maxMessageBytes)
            continue;

        // Position 441 at 44100 Hz falls due 10 ms after the delayed start.
        const double due = delayMs + now + metadata.samplePosition / (sampleRate / 1000.0);
        std::memcpy(staging, &size, 4);
        std::memcpy(staging + 4, &due, 8);
        std::memcpy(staging + headerSize, metadata.data, static_cast<std::size_t>(size));

        const auto start = index.reserve(headerSize + size);

        if (start < 0)
            continue;

        ringcopy::write(ring, ringSize, index.slotOf(start), staging, headerSize + size);
        index.commit(start, headerSize + size);

        // Signals only after the commit, so that a woken run() finds the record in the ring.
        if (waitingForFirstRecord.exchange(false))
            wakeUp.signal();
    }

    wakeUp.signal();
}

void MidiOutputThread::readRecord(int& size, double& due) noexcept
{
    const auto start = index.getReadPosition();
    std::uint8_t header[headerSize];
    ringcopy::read(ring, ringSize, index.slotOf(start), header, headerSize);

    std::int32_t n = 0;
    std::memcpy(&n, header, 4);
    std::memcpy(&due, header + 4, 8);
    // Keeps the copy below within readBuffer.
    size = juce::jlimit(0, static_cast<int>(sizeof(readBuffer)), static_cast<int>(n));

    ringcopy::read(ring, ringSize, index.slotOf(start + headerSize), readBuffer, size);
    index.advanceRead(headerSize + size);
}

void MidiOutputThread::run()
{
    // Waits in steps of 50 ms, so an exit request is noticed even if nothing is ever queued.
    while (waitingForFirstRecord.load() && !threadShouldExit())
        wakeUp.waitFor(50);

    for (;;)
    {
        if (threadShouldExit())
            return;

        double now = devices.getMillisecondCounterHiRes();

        while (!index.isEmpty())
        {
            int size = 0;
            double due = 0.0;
            readRecord(size, due);

            // One-millisecond steps keep the exit check frequent. A record due earlier than the
            // one ahead of it still waits its turn.
            while (due > now || nextFreeTime > now)
            {
                if (threadShouldExit())
                    return;

                wait(1);
                now = devices.getMillisecondCounterHiRes();
            }

            if (threadShouldExit())
                return;

            if (size == 0)
                continue;

            const juce::MidiMessage message(readBuffer, size);

            if (message.isNoteOn())
                heldNotes.noteOn(message.getNoteNumber(), message.getChannel());
            else if (message.isNoteOff())
                heldNotes.noteOff(message.getNoteNumber(), message.getChannel());

            if (device != nullptr)
                device->sendMessageNow(message);

            if (indicators != nullptr)
                indicators->signalMidiOut();

            // The division is between integers: a 3-byte message adds no gap, a 1007-byte one adds
            // 251 ms.
            nextFreeTime = now + size / 4;
        }

        if (!threadShouldExit())
            wakeUp.waitFor(1);
    }
}

void MidiOutputThread::stopAndSilence()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        wakeUp.signal();
        // Waits without a time limit, so that from here on no other thread is sending.
        waitForThreadToExit(-1);
    }

    if (device != nullptr)
    {
        heldNotes.releaseAll(
            [this](int note, int channel)
            { device->sendMessageNow(juce::MidiMessage::noteOff(channel, note, (juce::uint8)0)); });
        device.reset();
    }
}
