/*
 * Builds events through chained calls: a factory fills in the type and value words, then targeting
 * and setting calls change a few words each and return the same event. Until a target is set the
 * chain word addresses nobody, which suits types the engine handles before it looks at the target.
 * Calls that write the same word override each other, so the last one counts.
 */
#include "ugen/engine/UgEvent.h"

UgEvent::UgEvent(int t) noexcept : type(t) {}

UgEvent UgEvent::makeFloat(int t, float value) noexcept
{
    UgEvent e(t);
    e.floatValue = value;
    return e;
}

UgEvent UgEvent::makeInt(int t, int value) noexcept
{
    UgEvent e(t);
    e.intValue = value;
    return e;
}

// Shares the int word, so getBool and getInt read the same value.
UgEvent UgEvent::makeBool(int t, bool value) noexcept
{
    return makeInt(t, value ? 1 : 0);
}

// The arguments carry the source and the input; the target chain and module come from a targeting
// call afterwards.
UgEvent UgEvent::makeRewire(int sourceChain, int sourceModule, int sourcePort, int targetInput) noexcept
{
    UgEvent e(rewire);
    e.arg1 = sourceChain;
    e.arg2 = sourceModule;
    e.arg3 = sourcePort;
    e.arg4 = targetInput;
    return e;
}

UgEvent UgEvent::makeAllocate(int value, int k) noexcept
{
    UgEvent e(allocateVoices);
    e.intValue = value;
    e.key = k;
    return e;
}

UgEvent UgEvent::makeAllocate(int value, int k, int first, int end) noexcept
{
    UgEvent e = makeAllocate(value, k);
    e.firstChain = first;
    e.endChain = end;
    return e;
}

UgEvent UgEvent::makeMarkAll() noexcept
{
    return UgEvent(markAll);
}

UgEvent& UgEvent::targetInputChainModule(int id) noexcept
{
    chain = inputChain;
    module = id;
    return *this;
}

UgEvent& UgEvent::targetOutputChainModule(int id) noexcept
{
    chain = outputChain;
    module = id;
    return *this;
}

// Voice 3 becomes the range 3 to 4, and voice 0 needs no special case.
UgEvent& UgEvent::targetVoiceModule(int voice, int id) noexcept
{
    return targetVoiceRangeModule(voice, voice + 1, id);
}

// 9999 serves as an open end: dispatch stops after the last existing voice chain.
UgEvent& UgEvent::targetAllVoicesModule(int id) noexcept
{
    return targetVoiceRangeModule(0, 9999, id);
}

UgEvent& UgEvent::targetVoiceRangeModule(int first, int end, int id) noexcept
{
    chain = rangeOfChains;
    firstChain = first;
    endChain = end;
    module = id;
    return *this;
}

// Leaves the range words alone, so a range set earlier still limits which of the key's voices
// receive the event.
UgEvent& UgEvent::targetKeyVoicesModule(int k, int id) noexcept
{
    chain = keyVoices;
    key = k;
    module = id;
    return *this;
}

UgEvent& UgEvent::targetKeyVoiceRangeModule(int k, int first, int end, int id) noexcept
{
    targetKeyVoicesModule(k, id);
    firstChain = first;
    endChain = end;
    return *this;
}

UgEvent& UgEvent::setTargetChain(int c) noexcept
{
    chain = c;
    return *this;
}

UgEvent& UgEvent::setChainRange(int first, int end) noexcept
{
    firstChain = first;
    endChain = end;
    return *this;
}

UgEvent& UgEvent::setKey(int k) noexcept
{
    key = k;
    return *this;
}

UgEvent& UgEvent::setTime(int t) noexcept
{
    time = t;
    return *this;
}

UgEvent& UgEvent::setFloat(float v) noexcept
{
    floatValue = v;
    return *this;
}

UgEvent& UgEvent::setInt(int v) noexcept
{
    intValue = v;
    return *this;
}

UgEvent& UgEvent::setArg1(int v) noexcept
{
    arg1 = v;
    return *this;
}

UgEvent& UgEvent::setArg2(int v) noexcept
{
    arg2 = v;
    return *this;
}

UgEvent& UgEvent::setArg3(int v) noexcept
{
    arg3 = v;
    return *this;
}

UgEvent& UgEvent::setArg4(int v) noexcept
{
    arg4 = v;
    return *this;
}
