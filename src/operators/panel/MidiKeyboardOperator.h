#pragma once

#include "foundation/queues/MessageQueue.h"
#include "operators/UiOperator.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>

class AsyncBroadcaster;
class CnAttrInt;
class ParameterManagerImpl;

/**
    "keyboard" (103): a playable piano keyboard on the panel.

    Keys the user plays (pressKey, releaseKey, pushKeyByte on the message
    thread) pass through a lock-free queue of 256 key bytes and leave on the
    next tick as note-ons (with "velocity") and note-offs on the MIDI outlet,
    on "channel". They are queued only while the processor is prepared. Notes
    arriving on the MIDI inlet light their keys on the panel (through the UI
    message queue) and the first 128 held are remembered, so that "read" can
    replay them as note-ons; "clear" forgets them and darkens every key
    without sending note-offs.

    Keys are 0 to 127: a key outside that range is refused, so that no key
    byte can read as another key's press.
*/
class MidiKeyboardOperator final : public UiOperator
{
public:
    static constexpr operators::TypeId typeId = 103;
    static constexpr int maxHeldNotes = 128;
    static constexpr int keyQueueSize = 256;

    /** The panel's lit keys, kept from the operator's messages. Message thread. */
    class UiEventProxy final : public ui::MessageQueue::Listener
    {
    public:
        enum Command : std::uint8_t
        {
            keyReleased = 0,
            keyPressed = 1,
            allReleased = 2
        };

        UiEventProxy(ui::MessageQueue& queue, int serial);
        ~UiEventProxy() override;

        /** Two-byte messages {command, key}; any other length or command is ignored. */
        void handleMessage(int targetId, const void* data, int length) override;
        bool isLit(int key) const noexcept { return key >= 0 && key < 128 && lit[static_cast<size_t>(key)]; }

    private:
        ui::MessageQueue& queue;
        std::bitset<128> lit;
    };

    /**
        `prepared` is the processor's prepared flag (true between preparation and
        release); keys played while it is clear are lost. The parameters are not
        read by the keyboard.
    */
    MidiKeyboardOperator(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common, AsyncBroadcaster* refresh,
                         ParameterManagerImpl* parameters, const std::atomic<bool>* prepared,
                         ui::MessageQueue& queue);
    ~MidiKeyboardOperator() override;

    /** Message thread: queues a press or a release of a key 0 to 127; false when it is refused or lost. */
    bool pressKey(int key);
    bool releaseKey(int key);
    /** Message thread: queues one raw key byte (bit 7 press, bits 0 to 6 the key). */
    bool pushKeyByte(const std::uint8_t* byte);
    /** Message thread: the key's lit mark; false for keys outside 0 to 127. */
    bool isKeyLit(int key) const noexcept { return proxy->isLit(key); }

    CnAttrInt& getChannel() const noexcept { return *channel; }
    CnAttrInt& getVelocity() const noexcept { return *velocity; }
    CnAttrInt& getLowNote() const noexcept { return *lowNote; }
    CnAttrInt& getNumNotes() const noexcept { return *numNotes; }
    int getNumHeldNotes() const noexcept { return numHeld; }

    int accept(OperatorVisitor& visitor) override;
    void onTick(dataflow::CallState& state) override;
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    /** Forgets the held notes and darkens every key. */
    void resetRunState() override;

private:
    struct HeldNote
    {
        std::uint8_t key, channel, velocity;
    };

    bool queueKeyByte(std::uint8_t byte);
    void postKey(UiEventProxy::Command command, int key) noexcept;
    bool replayHeldNotes(dataflow::CallState& state);

    ui::MessageQueue& queue;
    const std::atomic<bool>* prepared;
    CnAttrInt* channel = nullptr;
    CnAttrInt* velocity = nullptr;
    CnAttrInt* lowNote = nullptr;
    CnAttrInt* numNotes = nullptr;

    std::array<std::uint8_t, keyQueueSize> keyBytes{};
    std::atomic<std::uint32_t> keysWritten{0};
    std::atomic<std::uint32_t> keysRead{0};

    std::array<HeldNote, maxHeldNotes> held{};
    int numHeld = 0;
    std::unique_ptr<UiEventProxy> proxy;
};
