#pragma once

#include <cstdint>

/**
    A detached, owned copy of a row's steps in the row's storage kind, for
    editors, transforms and saving.

    Storage kinds: 0 (and any number other than 1 to 3) one bit a step, bit
    (step mod 8) of byte (step / 8); 1 a signed 8-bit integer; 2 an unsigned
    8-bit integer; 3 a 64-bit float. Reading gives a double (1.0 or 0.0 for
    bits). Writing: the 8-bit kinds store the value truncated toward zero and
    cut to its low 8 bits (a NaN stores 0); kind 3 stores it unchanged; the bit
    kinds set the bit for anything but 0 (a NaN sets it).

    The buffer is 16-byte aligned. Copying copies it; moving takes it. Steps are
    not bounds-checked: callers stay below getNumSteps().
*/
class StepValues
{
public:
    StepValues() noexcept = default;

    /** Allocates and fills; throws std::bad_alloc when the memory cannot be had. */
    StepValues(int kind, double fill, int numSteps);

    StepValues(const StepValues& other);
    StepValues& operator=(const StepValues& other);
    StepValues(StepValues&& other) noexcept;
    StepValues& operator=(StepValues&& other) noexcept;
    ~StepValues();

    /** Replaces the contents by `numSteps` steps of `fill` in the given kind (negative counts give none). */
    void init(int kind, double fill, int numSteps);

    double get(int step) const noexcept { return readStep(data, kind, step); }
    void set(int step, double value) noexcept { writeStep(data, kind, step, value); }

    /** Every step in [first, end) equal as a double in both (a NaN on either side is a difference). */
    bool equalRange(const StepValues& other, int first, int end) const noexcept;

    int getKind() const noexcept { return kind; }
    int getNumSteps() const noexcept { return numSteps; }
    int getBufferSize() const noexcept { return bufferSize; }
    std::uint8_t* getData() noexcept { return data; }
    const std::uint8_t* getData() const noexcept { return data; }

    /** Bytes that hold `numSteps` steps of the kind: steps / 8 rounded up for bits, steps, or 8 × steps. */
    static int bytesFor(int kind, int numSteps) noexcept;

    /** The byte range [first, end) of storage that holds steps [firstStep, endStep). */
    static void byteRangeFor(int kind, int firstStep, int endStep, int& first, int& end) noexcept;

    /** Raw access to storage of the kind, shared with the audio thread's caches. No allocation. */
    static double readStep(const std::uint8_t* storage, int kind, int step) noexcept;
    static void writeStep(std::uint8_t* storage, int kind, int step, double value) noexcept;

private:
    void allocate(int bytes);
    void release() noexcept;

    int kind = 0;
    int numSteps = 0;
    int bufferSize = 0;
    std::uint8_t* data = nullptr;
};
