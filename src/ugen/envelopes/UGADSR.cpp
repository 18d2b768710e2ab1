/*
 * Turns gate events into a level that moves through attack, decay, sustain and release. Events
 * change the stage and the settings; prepare() then converts times to sample counts, tells the
 * engine about releases and endings, and aims the smoother. render() runs the stage against a
 * sample counter and can cross from one stage to the next inside a chunk. The smoother's value and
 * its square root are kept in step, so that a stage can take over from the level the last one
 * reached.
 */
#include "ugen/envelopes/UGADSR.h"

#include "ugen/engine/UgEngineImpl.h"

#include <algorithm>
#include <cmath>

void UGADSR::EnvelopeSmoother::updateCoefficient() noexcept
{
    if (timeMs > 0.0f)
    {
        const float d = std::abs(value - target);
        // At the base rate a stage spans five time constants: 100 ms at 44100 Hz is 4410 samples
        // with a coefficient of 5000 / 100 / 44100, about 0.00113. Closer than 0.05 the rate
        // climbs, for example to 15000 at a distance of 0.025. The distance is taken when this is
        // called, so the coefficient then holds until the next call.
        const float rate = d > 0.0f && d < 0.05f ? 5000.0f + 20000.0f * (1.0f - 20.0f * d) : 5000.0f;
        // The cap at 1 makes a very short time land on the target in one step instead of
        // overshooting it.
        coefficient = std::min(1.0f, rate / timeMs / sampleRate);
    }
    else
    {
        coefficient = 1.0f;
    }
}

UGADSR::UGADSR()
{
    numOutputs = 1;
}

std::unique_ptr<Module> UGADSR::create()
{
    return std::make_unique<UGADSR>();
}

void UGADSR::declarePorts()
{
    outputs.bind(0, &out);
}

void UGADSR::handleEvent(const UgEvent& event)
{
    switch (event.getType())
    {
    case UgEvent::canFinish:
        canFinishFlag = event.getBool();
        break;

    case UgEvent::gate:
        // Kept so that prepare() can see which stage the gate interrupted.
        previousStage = stage;

        if (event.getBool())
        {
            finished = false;

            // In legato mode a gate that arrives while the previous one is still held leaves stage
            // and counter alone; the first gate after a release starts an attack.
            if (!legato || released)
            {
                counter = 0;
                stage = attack;
                released = legato ? false : released;
            }

            if (restartFromZero)
            {
                smoother.value = smoother.root = 0.0f;
                smoother.updateCoefficient();
                level = 0.0f;
            }
        }
        else
        {
            released = true;
            counter = 0;
            // With the level already at 0 there is nothing to fade, so the envelope goes idle at
            // once and prepare() can report the end.
            stage = level > 0.0f ? releaseStage : idle;
        }
        break;

    case UgEvent::attackTime:
        attackMs = event.getFloat();
        break;
    case UgEvent::decayTime:
        decayMs = event.getFloat();
        break;

    case UgEvent::sustainLevel:
        // A negative level has no square root for the attack to start from: clamp it.
        sustainLevel = std::max(0.0f, event.getFloat());

        // A held note moves to its new level over glideMs rather than jumping. The counter is
        // already 0 here, because endStage() clears it on the way into sustain. A new level of 0
        // ends the envelope instead.
        if (stage == sustain)
            stage = sustainLevel > 0.0f ? glide : idle;
        break;

    case UgEvent::releaseTime:
        releaseMs = event.getFloat();
        break;
    case UgEvent::restartFromZero:
        restartFromZero = event.getBool();
        break;

    case UgEvent::legato:
        legato = event.getBool();
        // Lets the next gate start an attack, whatever was held before the mode changed.
        released = true;
        break;

    default:
        break;
    }
}

void UGADSR::reset()
{
    stage = idle;
    finished = true;
    previousStage = idle;
    smoother.value = smoother.root = 0.0f;
    smoother.updateCoefficient();
    level = 0.0f;
}

void UGADSR::aim(float target, float timeMs) noexcept
{
    smoother.target = target;
    smoother.timeMs = timeMs;
    smoother.updateCoefficient();
}

bool UGADSR::prepare()
{
    const float sr = engine->getSampleRate();
    // Fractions of a sample are cut off: 1 ms at 44100 Hz gives 44 samples.
    attackLength = static_cast<int>(attackMs * sr * 0.001f);
    decayLength = static_cast<int>(decayMs * sr * 0.001f);
    releaseLength = static_cast<int>(releaseMs * sr * 0.001f);
    glideLength = static_cast<int>(glideMs * sr * 0.001f);

    if (canFinishFlag)
    {
        const bool wasSounding = previousStage == attack || previousStage == decay ||
                                 previousStage == sustain || previousStage == glide;

        if (wasSounding && stage == releaseStage)
            engine->markVoiceReleasing(chainIndex);

        // A release that ran out during the last render() is noticed here, one chunk later,
        // because previousStage still holds the stage that chunk began with.
        if (previousStage != idle && stage == idle)
        {
            finished = true;
            engine->releaseVoiceIfFinished(chainIndex);
        }
    }

    if (stage == sustain)
        outputs.markConstant(0);
    else if (stage == idle)
        outputs.markSilent(0);

    // Must follow the comparisons above, which need the stage from before.
    previousStage = stage;
    // Must be set before aim(), which divides by it.
    smoother.sampleRate = sr;

    switch (stage)
    {
    case attack:
        aim(1.0f, attackMs);
        break;
    case decay:
        aim(sustainLevel, decayMs);
        break;
    case sustain:
        level = sustainLevel;
        break;
    case releaseStage:
        aim(0.0f, releaseMs);
        break;
    case glide:
        aim(sustainLevel, glideMs);
        break;
    default:
        level = 0.0f;
        break;
    }

    return true;
}

void UGADSR::renderApproach(int& done, int n, int length, bool onRoot) noexcept
{
    // Stops at the end of the chunk or of the stage, whichever is nearer: with length 441, counter
    // 400 and 64 samples left, k is 41. The inner limit of 0 covers a stage time shortened below
    // what has already been played.
    const int k = std::min(n - done, std::max(0, length - counter));

    // The smoother and the cursor in locals: through the members every store to the output could alias
    // the smoother's target and coefficient, which forces their loads every sample.
    const EnvelopeSmoother s = smoother;
    float* y = out;

    if (onRoot)
    {
        float root = smoother.root;

        for (int i = 0; i < k; ++i)
        {
            // The attack smooths the root and outputs its square, so the rise starts gently from
            // zero.
            root = s.step(root);
            y[i] = root * root;
        }

        smoother.root = root;
        smoother.value = root * root;
    }
    else
    {
        float value = smoother.value;

        for (int i = 0; i < k; ++i)
        {
            value = s.step(value);
            y[i] = value;
        }

        smoother.value = value;
        // Keeps the root matched to the level, so a new attack during a decay or release continues
        // from there without a jump. The clamp keeps a negative value out of the square root.
        smoother.root = std::sqrt(std::max(0.0f, value));
    }

    out = y + k;
    level = smoother.value;
    counter += k;
    done += k;
}

// Sets the exact final level, which the one-pole approach only comes near, and fills the rest of
// the chunk with it. A final level of 0 leads to idle, so a decay to a zero sustain ends the
// envelope just as a release does.
void UGADSR::endStage(int& done, int n, float finalLevel) noexcept
{
    level = smoother.value = finalLevel;
    smoother.root = std::sqrt(finalLevel);
    counter = 0;
    smoother.updateCoefficient();
    stage = finalLevel > 0.0f ? sustain : idle;
    std::fill(out, out + (n - done), finalLevel);
    out += n - done;
    done = n;
}

void UGADSR::render(int n)
{
    // prepare() marked this output constant, so one sample stands for the chunk. A chunk that
    // reaches sustain partway was not marked and is filled in full.
    if (stage == sustain)
    {
        *out++ = level;
        return;
    }

    if (stage == idle)
    {
        ++out;
        return;
    }

    int done = 0;

    while (done < n)
    {
        switch (stage)
        {
        case attack:
            renderApproach(done, n, attackLength, true);

            // The attack is still running, which means the chunk is full.
            if (counter < attackLength)
                return;

            // The decay takes over within the same chunk.
            aim(sustainLevel, decayMs);
            stage = decay;
            // Each stage counts from its own start. The level is not set to 1 here: the decay goes
            // on from the value the attack reached.
            counter = 0;
            break;

        case decay:
            renderApproach(done, n, decayLength, false);

            if (counter >= decayLength)
                endStage(done, n, sustainLevel);
            break;

        case glide:
            renderApproach(done, n, glideLength, false);

            if (counter >= glideLength)
                endStage(done, n, sustainLevel);
            break;

        case releaseStage:
            renderApproach(done, n, releaseLength, false);

            if (counter >= releaseLength)
                endStage(done, n, 0.0f);
            break;

        default:
            // Sustain or idle reached inside the chunk: endStage has filled it.
            std::fill(out, out + (n - done), level);
            out += n - done;
            done = n;
            break;
        }
    }
}
