/*
 * Forwards the public engine interface to Impl, so that users of the header depend on neither the
 * chains nor the modules behind it. The calls pass straight through with no check or lock here;
 * ranges, missing modules and threading rules are dealt with by Impl or left to the caller. The
 * one piece of real work is fastExp2, a pitch-to-frequency approximation that stands apart from
 * the engine object.
 */
#include "ugen/engine/UgEngine.h"

#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngineImpl.h"

#include <cstring>

UgEngine::UgEngine() : impl(std::make_unique<Impl>()) {}

// Defaulted here rather than in the header because unique_ptr can only delete Impl where its full
// definition is known.
UgEngine::~UgEngine() = default;

std::unique_ptr<UgEngine> UgEngine::create()
{
    return std::make_unique<UgEngine>();
}

void UgEngine::registerModuleType(int typeId, ModuleFactory factory)
{
    impl->registerModuleType(typeId, std::move(factory));
}

int UgEngine::createModule(int typeId, int chain, int moduleId)
{
    return impl->createModule(typeId, chain, moduleId);
}

Module* UgEngine::findModule(int chain, int moduleId) const noexcept
{
    return impl->findModule(chain, moduleId);
}

void* UgEngine::getModuleValue(int chain, int moduleId) const noexcept
{
    return impl->getModuleValue(chain, moduleId);
}

void UgEngine::connect(int sourceChain, int sourceModule, int sourcePort, int targetChain, int targetModule,
                       int targetInput)
{
    impl->connect(sourceChain, sourceModule, sourcePort, targetChain, targetModule, targetInput);
}

void UgEngine::setModuleParameter(int chain, int moduleId, const ModuleParameter& parameter)
{
    impl->setModuleParameter(chain, moduleId, parameter);
}

void UgEngine::linkChains(int chain, int linkedChain)
{
    impl->linkChains(chain, linkedChain);
}

void UgEngine::addPrivateBuffer(int moduleId, int port)
{
    impl->addPrivateBuffer(moduleId, port);
}

void UgEngine::setVoiceManager(VoiceManager* manager)
{
    impl->setVoiceManager(manager);
}

int UgEngine::getNumActiveVoices() const noexcept
{
    return impl->getNumActiveVoices();
}

void UgEngine::requestReleaseAllVoices() noexcept
{
    impl->requestReleaseAllVoices();
}

bool UgEngine::setNumInputs(int n)
{
    return impl->setNumInputs(n);
}

bool UgEngine::setNumOutputs(int n)
{
    return impl->setNumOutputs(n);
}

int UgEngine::getNumInputs() const noexcept
{
    return impl->getNumInputs();
}

int UgEngine::getNumOutputs() const noexcept
{
    return impl->getNumOutputs();
}

void UgEngine::setInputMapping(int index, int moduleId, int port) noexcept
{
    impl->setInputMapping(index, moduleId, port);
}

void UgEngine::setOutputMapping(int index, int moduleId, int port) noexcept
{
    impl->setOutputMapping(index, moduleId, port);
}

void UgEngine::setInputEnabled(int index, bool enabled) noexcept
{
    impl->setInputEnabled(index, enabled);
}

void UgEngine::setOutputEnabled(int index, bool enabled) noexcept
{
    impl->setOutputEnabled(index, enabled);
}

void UgEngine::setSampleRate(float hz)
{
    impl->setSampleRate(hz);
}

void UgEngine::setTempo(float bpm) noexcept
{
    impl->setTempo(bpm);
}

void UgEngine::setTimeSignature(int numerator, int denominator) noexcept
{
    impl->setTimeSignature(numerator, denominator);
}

void UgEngine::setTransportState(bool playing, bool recording) noexcept
{
    impl->setTransportState(playing, recording);
}

void UgEngine::setPpqPosition(double quarterNotes) noexcept
{
    impl->setPpqPosition(quarterNotes);
}

void UgEngine::setLoop(bool looping, double start, double end) noexcept
{
    impl->setLoop(looping, start, end);
}

void UgEngine::setChunkListener(ChunkListener* listener) noexcept
{
    impl->setChunkListener(listener);
}

void UgEngine::setExp2Function(float (*function)(float)) noexcept
{
    impl->setExp2Function(function);
}

void UgEngine::enable() noexcept
{
    impl->enable();
}

void UgEngine::disable() noexcept
{
    impl->disable();
}

void UgEngine::resetAll() noexcept
{
    impl->resetAll();
}

void UgEngine::process(const float* const* inputs, float* const* outputs, int numSamples,
                       const std::vector<UgEvent>& events, bool addToOutputs)
{
    impl->process(inputs, outputs, numSamples, events, addToOutputs);
}

float fastExp2(float x) noexcept
{
    // The octave count relative to 440 Hz: 5.3333335 is 64 / 12 and 0.41666666 is 5 / 12.
    const float a = x * 5.3333335f - 0.41666666f;
    const float magic = 12582912.0f;
    // Near 1.5 * 2^23 neighbouring floats are exactly 1 apart, so the addition rounds a - 0.5 to a
    // whole number, for negative values too. The bracket must stay: regrouping the constants, as
    // relaxed floating-point modes may do, would lose the rounding.
    const float rounded = (a - 0.5f) + magic;

    std::int32_t roundedBits = 0, magicBits = 0;
    std::memcpy(&roundedBits, &rounded, sizeof(float));
    std::memcpy(&magicBits, &magic, sizeof(float));
    // Both floats share one exponent, so the difference of their bits is that whole number. For x
    // = 0, a is -0.41666666, a - 0.5 is about -0.917 and i becomes -1.
    const std::int32_t i = roundedBits - magicBits;

    const float f = a - static_cast<float>(i);
    // A cubic for 2^f with f from 0 to 1. It gives 1 at f = 0 and almost exactly 2 at f = 1, so it
    // does not matter which side an exact whole a falls on.
    float p = ((0.079440236f * f + 0.22449434f) * f + 0.69606566f) * f + 1.0f;

    std::int32_t pBits = 0;
    std::memcpy(&pBits, &p, sizeof(float));
    // Adding i to the exponent bits multiplies p by 2^i; the shift is done unsigned because i may
    // be negative. Nothing clamps the exponent, so i has to stay within the normal float range.
    // For x = 0, f is about 0.583, p about 1.498, halved to 0.749, which gives about 329.6 Hz.
    pBits += static_cast<std::int32_t>(static_cast<std::uint32_t>(i) << 23);
    std::memcpy(&p, &pBits, sizeof(float));
    return p * 440.0f;
}
