/*
 * Turns the beat clock of the chosen MIDI inputs into commands for a player. refresh() matches the
 * open ports to the sources, from the constructor, on each broadcast and on each timer tick.
 * Messages from the open ports all go to one clock, which reports through the private listener to
 * the player. The message thread never calls the clock while ports are open; it leaves a reset
 * request that the next message carries out.
 */
#include "timing/midi/SyncListener.h"

#include <algorithm>

namespace midi
{

class SyncListener::MidiBeatClockListener : public MidiBeatClock::Listener
{
public:
    explicit MidiBeatClockListener(SyncPlayer* p) : player(p) {}

    void tempoChanged(double bpm) override
    {
        if (player != nullptr)
            player->setTempo(bpm);
    }

    void songPositionChanged(int sixteenths) override
    {
        // The player counts in quarters, four sixteenths each: 6 sixteenths become 1.5.
        if (player != nullptr)
            player->setPosition(sixteenths * 0.25);
    }

    void started() override
    {
        if (player != nullptr)
            player->setPlaying(true);
    }

    void stopped() override
    {
        if (player != nullptr)
            player->setPlaying(false);
    }

private:
    SyncPlayer* player;
};

SyncListener::SyncListener(SyncSources& s, SyncPlayer* player, MidiDeviceAccess& d)
    : sources(s), devices(d), clockListener(std::make_unique<MidiBeatClockListener>(player)),
      clock(std::make_unique<MidiBeatClock>(clockListener.get()))
{
    // The clock must exist by now, as a port opened here can deliver messages at once.
    refresh();
    sources.addListener(this);
    startTimer(5000);
}

SyncListener::~SyncListener()
{
    stopTimer();
    sources.removeListener(this);

    // The ports go first: once they are closed no message can reach the clock that is destroyed next.
    while (!inputs.empty())
    {
        inputs.back().device->stop();
        inputs.pop_back();
    }
}

void SyncListener::setEnabled(bool shouldBeEnabled)
{
    if (enabled.load(std::memory_order_relaxed) == shouldBeEnabled)
        return;

    // The reset request is published before the flag, so the input thread that sees the flag change
    // also sees the request.
    if (!shouldBeEnabled)
        resetPending.store(true, std::memory_order_release);

    enabled.store(shouldBeEnabled, std::memory_order_release);
}

void SyncListener::refresh()
{
    const auto available = devices.getInputNames();

    for (auto it = inputs.begin(); it != inputs.end();)
    {
        // An input stays open only while it is both present and chosen; an unplugged one is
        // dropped here and opened anew once its name is listed again.
        if (available.contains(it->name) && sources.contains(it->name, SyncSources::midiClock))
        {
            ++it;
            continue;
        }

        it->device->stop();
        it = inputs.erase(it);
    }

    for (int i = 0; i < sources.count(); ++i)
    {
        const auto source = sources.getSource(i);
        // The open check also keeps a device that is listed twice in the sources from being opened
        // twice.
        if (source.type != SyncSources::midiClock || isDeviceOpen(source.device) ||
            !available.contains(source.device))
            continue;

        // A null device is not recorded in inputs, so the next refresh tries that port again.
        if (auto device = devices.openInput(source.device, *this))
        {
            device->start();
            inputs.push_back({source.device, std::move(device)});
        }
    }
}

bool SyncListener::isDeviceOpen(const juce::String& name) const
{
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const OpenInput& input) { return input.name == name; });
}

void SyncListener::broadcasterChanged(Broadcaster&)
{
    refresh();
}

void SyncListener::timerCallback()
{
    refresh();
}

void SyncListener::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    // Taken before the enabled test, so a message that arrives while disabled already performs the
    // reset. If none arrives, the request waits for the first message after enabling. The exchange
    // clears it, so one request resets the clock once.
    if (resetPending.exchange(false, std::memory_order_acq_rel))
        clock->reset();

    if (!enabled.load(std::memory_order_acquire))
        return;

    const auto now = devices.getMillisecondCounterHiRes();
    const auto* data = message.getRawData();
    if (message.getRawDataSize() < 1)
        return;

    switch (data[0])
    {
    case 0xf8:
        clock->onClock(now);
        break;
    case 0xfa:
        clock->onStart();
        break;
    case 0xfc:
        clock->onStop();
        break;
    case 0xfb:
        clock->onContinue();
        break;
    case 0xf2:
        // The position comes as two 7-bit bytes, low one first: 16 and 2 give 16 + 2 * 128 = 272.
        // A shorter message is ignored.
        if (message.getRawDataSize() >= 3)
            clock->onSongPosition(data[1] + data[2] * 128);
        break;
    default:
        break;
    }
}

} // namespace midi
