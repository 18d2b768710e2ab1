#!/usr/bin/python3
"""Offline search for the kernel of the oscillator's correction tables (src/ugen/oscillators/BandLimitedTables.cpp).

Builds the tables the way the program does (a windowed sinc at 64 points per sample, made minimum-phase
through its real cepstrum, integrated and normalised into a step, the ideal edge at the step's centroid
or wherever fits best, the ramp as the step summed up to and including each entry minus the ideal ramp
with its corner at entry 256) for every window,
zero-crossing count and cut-off asked for, and prints the candidates closest to the reference values
below, in units of half the last printed digit (1.0 means every value rounds to what is listed).

With --pin it instead rebuilds the program's pinned step (the plain step plus the cubic B-spline
correction with the least energy above Nyquist that meets every reference value) and prints how far
each table is from its references and how strongly a sawtooth aliases with and without the pinning.

What the search has shown so far:
- Blackman, exact Blackman, Blackman-Harris, Blackman-Nuttall, Nuttall, Hann, Hamming and Kaiser
  windows, 6..48 zero crossings, cut-offs 0.70..1.40, a cepstrum on the kernel's own length or on a
  zero-padded transform, the edge at the centroid, at a free offset or with the step starting at
  entry 44, and a half-length square-root-magnitude minimum phase of 72 crossings: none comes closer
  than about 0.005 to the references.
- A cepstrum on the kernel's own length wraps; the step then ends in a tail of about 1e-4 and a
  5 kHz sawtooth's aliases sit near -88 dB more by luck than by design (-78 dB at worst over 1..12 kHz).
  A zero-padded cepstrum (16384 points) settles below 1e-7 and gives -133 dB at 5 kHz, -122 dB at
  worst over 1..12 kHz (partials above 0.55 of the sample rate).
- With the ramp summed up to but excluding each entry, the step's and the ramp's references disagree:
  no band-limited correction meets both (pinning both costs some 60 dB of aliasing, pinning the step
  alone leaves the ramp up to 0.018 away). The ramp's references are the step summed up to and
  including each entry: from tap 4 on they differ from the exclusive sum by (1 + step) / 64.
- With that sum, a cubic B-spline correction (knots 8 entries apart up to entry 3000) meets every
  reference value and leaves a 5 kHz sawtooth's aliases at about -93 dB, -88 dB at worst over
  1..12 kHz. Piecewise-linear knots leak their images: -86 and -79 dB.

Needs python3-numpy and python3-scipy.  Examples:
    scripts/search-step-kernel.py --windows blackman-harris,kaiser --crossings 20:37
    scripts/search-step-kernel.py --windows nuttall --cepstrum-size 16384 --free-shift
    scripts/search-step-kernel.py --pin
"""
import argparse
import itertools

import numpy as np
from scipy.optimize import minimize, minimize_scalar

PHASES, TAPS, EDGE = 64, 72, 256
SIZE = PHASES * TAPS
FIRST_ENTRY, LAST_STEP_ENTRY = 44, 4576

# (entry, value, half of the last printed digit) for the step's correction and for the ramp's.
STEP_REFERENCE = [(64 * t, v, 0.5e-5) for t, v in enumerate(
    [0, 0, 0.00113, 0.04378, -0.64603, 0.00131, 0.18022, -0.12667, 0.03504, 0.03009])] + [
    (255, 0.3456, 0.5e-4), (256, -0.6460, 0.5e-4)]
RAMP_REFERENCE = [(64 * t, v, 0.5e-5 if t != 7 else 0.5e-4) for t, v in enumerate(
    [0, 0, 0.00021, 0.01399, 0.17936, -0.14299, 0.02203, 0.0342, -0.04349, 0.03252])]
EDGE_SLOPE = (0.008364, 0.5e-6)


def window(name, n, beta):
    f = 2 * np.pi * np.arange(n) / (n - 1)
    cosines = {
        "blackman": [0.42, 0.5, 0.08],
        "exact-blackman": [7938 / 18608, 9240 / 18608, 1430 / 18608],
        "blackman-harris": [0.35875, 0.48829, 0.14128, 0.01168],
        "nuttall": [0.355768, 0.487396, 0.144232, 0.012604],
        "blackman-nuttall": [0.3635819, 0.4891775, 0.1365995, 0.0106411],
        "hann": [0.5, 0.5],
        "hamming": [0.54, 0.46],
    }
    if name == "kaiser":
        return np.kaiser(n, beta)
    return sum((-1) ** k * a * np.cos(k * f) for k, a in enumerate(cosines[name]))


def step(crossings, cutoff, name, beta=None, cepstrum_size=0):
    """The normalised minimum-phase step; cepstrum_size 0 takes the cepstrum on the kernel's length."""
    n = crossings * 2 * PHASES + 1
    kernel = np.sinc(np.linspace(-crossings, crossings, n) * cutoff) * window(name, n, beta)
    size = max(cepstrum_size, n)
    cepstrum = np.fft.ifft(np.log(np.abs(np.fft.fft(kernel, size)) + 1e-300)).real
    folded = np.zeros(size)
    folded[0] = cepstrum[0]
    folded[1:(size + 1) // 2] = 2 * cepstrum[1:(size + 1) // 2]
    if size % 2 == 0:
        folded[size // 2] = cepstrum[size // 2]
    impulse = np.fft.ifft(np.exp(np.fft.fft(folded))).real
    s = np.cumsum(impulse)
    return s / s[-1], n


def residual(s, n, shift=None):
    """The step's correction at entries 0 .. SIZE, the step's start at entry shift (default: the centroid
    one entry past the edge, so that the ramp, which counts each entry's own step, comes back to 0)."""
    if shift is None:
        shift = EDGE + 1 - np.sum(1 - s[:n])
    k = np.arange(SIZE + 1, dtype=float)
    x = k - shift
    v = np.interp(x, np.arange(len(s)), s, left=0, right=1)
    v[x <= 0] = 0
    return v - (k >= EDGE)


def tables(r):
    value = r[:SIZE].astype(np.float32)
    ramp = ((np.cumsum(r[:SIZE]) + (np.arange(SIZE) >= EDGE)) / PHASES).astype(np.float32)
    return value, float(r[EDGE] + 1 - r[EDGE - 1]), ramp


def deviations(r):
    value, slope, ramp = tables(r)
    d = [(value[e] - v) / h for e, v, h in STEP_REFERENCE]
    d += [(ramp[e] - v) / h for e, v, h in RAMP_REFERENCE]
    d.append((slope - EDGE_SLOPE[0]) / EDGE_SLOPE[1])
    return np.array(d)


def largest_differences(r):
    value, _, ramp = tables(r)
    return (max(abs(value[e] - v) for e, v, _ in STEP_REFERENCE),
            max(abs(ramp[e] - v) for e, v, _ in RAMP_REFERENCE))


def strongest_alias_db(r, frequencies, lowest=0.5, rate=44100.0):
    """Strongest aliasing partial of sawtooths drawn with the step, in dB below the fundamental:
    partial h at f (in cycles per sample, at or above `lowest`) comes out at |step spectrum(f)| / h."""
    k = np.arange(len(r))
    impulse = np.diff(np.concatenate([[0], r + (k >= EDGE), [1]]))
    t = np.arange(len(impulse))
    worst = -np.inf
    for hz in frequencies:
        f0 = hz / rate
        h = np.arange(1, int(20 / f0))
        h = h[h * f0 >= max(lowest, 0.5 + 1e-9)]
        spectrum = np.abs(np.exp(-2j * np.pi * np.outer(h * f0, t) / PHASES) @ impulse) / h
        worst = max(worst, 20 * np.log10(spectrum.max()))
    return worst


def cubic_bspline(x):
    x = np.abs(x)
    return np.where(x < 1, 2 / 3 - x ** 2 + x ** 3 / 2, np.where(x < 2, (2 - x) ** 3 / 6, 0))


def pinned(r, reach=3000, spacing=8, smallness=1e-7, transform_size=16384):
    """The program's pinning: cubic B-spline bumps every `spacing` entries up to `reach`, least weighted
    energy above Nyquist, meeting every reference value and bringing the ramp to 0 where the step ends."""
    r = r.copy()
    r[:FIRST_ENTRY] = 0
    r[LAST_STEP_ENTRY + 1:] = 0
    centres = np.arange(FIRST_ENTRY + 2 * spacing, reach - 2 * spacing + 1, spacing)
    k = np.arange(SIZE + 1)
    bumps = cubic_bspline((k[:, None] - centres[None, :]) / spacing)
    f = np.arange(transform_size // 2 + 1) * PHASES / transform_size
    lag = np.fft.irfft(np.where(f >= 0.5, 1 / np.maximum(f, 1e-9) ** 2, 0), transform_size)
    slopes = np.diff(np.vstack([np.zeros((1, len(centres))), bumps]), axis=0)
    used = np.nonzero(slopes.any(axis=1))[0]
    energy = slopes[used].T @ lag[np.abs(used[:, None] - used[None, :])] @ slopes[used]
    energy += smallness * energy[0, 0] * np.eye(len(centres))
    rows, targets = [], []
    # Taps 1 .. 9 at phase 0, and entry 255 as entry 256 and the edge slope give it.
    for e, v in [(e, v) for e, v, _ in STEP_REFERENCE[1:10]] + [(255, STEP_REFERENCE[4][1] + 1 - EDGE_SLOPE[0])]:
        rows.append((k == e).astype(float))
        targets.append(v)
    for e, v in [(e, v) for e, v, _ in RAMP_REFERENCE[1:]] + [(LAST_STEP_ENTRY, 0.0)]:
        rows.append((k <= e).astype(float))
        targets.append(v * PHASES - (e >= EDGE))
    rows = np.array(rows)
    a = rows @ bumps
    spread = np.linalg.solve(energy, a.T)
    x = spread @ np.linalg.solve(a @ spread, np.array(targets) - rows @ r)
    return r + bumps @ x


def report_pinning(args):
    s, n = step(36, 0.95, "blackman-harris", cepstrum_size=args.cepstrum_size or 16384)
    saws = np.arange(1000, 12001, 50)
    for label, r in (("plain", residual(s, n)), ("pinned", pinned(residual(s, n)))):
        step_diff, ramp_diff = largest_differences(r)
        print(f"{label:7s} step {step_diff:.5f} ramp {ramp_diff:.5f} from the references;"
              f" 5 kHz saw {strongest_alias_db(r[:SIZE], [5000]):.1f} dB,"
              f" 1..12 kHz saws above 0.55 {strongest_alias_db(r[:SIZE], saws, lowest=0.55):.1f} dB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", default="blackman-harris")
    parser.add_argument("--crossings", default="20:37")
    parser.add_argument("--betas", default="4:14")
    parser.add_argument("--cepstrum-size", type=int, default=0,
                        help="transform length of the cepstrum (0: the kernel's own length)")
    parser.add_argument("--free-shift", action="store_true", help="fit the edge position instead of the centroid")
    parser.add_argument("--pin", action="store_true", help="report the program's pinned tables instead")
    parser.add_argument("--best", type=int, default=10)
    args = parser.parse_args()
    if args.pin:
        report_pinning(args)
        return
    low, high = (int(v) for v in args.crossings.split(":"))
    beta_low, beta_high = (float(v) for v in args.betas.split(":"))
    found = []

    for name, crossings in itertools.product(args.windows.split(","), range(low, high)):
        for beta in (np.arange(beta_low, beta_high + 0.01, 1.0) if name == "kaiser" else [None]):
            made = lambda c: step(crossings, c, name, beta, args.cepstrum_size)
            if args.free_shift:
                cost = lambda p: np.sum(deviations(residual(*made(p[0]), shift=p[1])) ** 2)
                fits = [minimize(cost, [c, 42.0], method="Nelder-Mead") for c in np.arange(0.86, 1.0, 0.03)]
                cutoff, shift = min(fits, key=lambda r: r.fun).x
            else:
                cost = lambda c: np.sum(deviations(residual(*made(c))) ** 2)
                cutoff, shift = minimize_scalar(cost, bounds=(0.75, 1.0), method="bounded",
                                                options={"xatol": 1e-5}).x, None
            worst = np.max(np.abs(deviations(residual(*made(cutoff), shift=shift))))
            found.append((worst, name, crossings, beta, cutoff, shift))

    for worst, name, crossings, beta, cutoff, shift in sorted(found, key=lambda f: f[0])[:args.best]:
        print(f"{worst:9.1f}  {name} crossings {crossings} cut-off {cutoff:.4f}" + (f" beta {beta}" if beta else "")
              + (f" step starts at entry {shift:.2f}" if shift is not None else ""))


if __name__ == "__main__":
    main()
