#pragma once

/**
    The curves that map a host parameter's normalised value n (0..1) to an
    attribute's plain range and back. A host parameter names its curve: "null"
    (none), "linear", "squared", "squareroot", "cubed", "cuberoot" or "enum".
    All in single precision, no clamping; stateless, any thread.
*/
namespace parameterCurve
{

float linearToPlain(float n, float start, float end);
float squareToPlain(float n, float start, float end);
float sqrtToPlain(float n, float start, float end);
float cubeToPlain(float n, float start, float end);
float cbrtToPlain(float n, float start, float end);

/** The inverses, with p = (plain - start) / (end - start) (0 when start equals end). */
float plainToLinear(float plain, float start, float end);
float plainToSquare(float plain, float start, float end);
float plainToSqrt(float plain, float start, float end);
float plainToCube(float plain, float start, float end);
float plainToCbrt(float plain, float start, float end);

/** The "enum" curve: min (steps, int ((steps + 1) × n)). */
int normalisedToStep(float n, int steps);

/** True when normalisedToStep is above 0. */
bool normalisedToBool(float n, int steps);

/** index / count, the inverse of the "enum" curve; 0 when count is 0 or less. */
double indexToNormalised(int index, int count);

} // namespace parameterCurve
