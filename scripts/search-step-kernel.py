#!/usr/bin/python3
"""Offline search for the kernel of the oscillator's correction tables (src/ugen/BandLimitedTables.cpp).

Builds the tables the way the program does (a windowed sinc at 64 points per sample, made minimum-phase
through its real cepstrum, integrated and normalised into a step, the ideal edge at the step's centroid,
the ramp as the running sum of the step's correction) for every window, zero-crossing count and cut-off
asked for, and prints the candidates closest to the reference values below, in units of half the last
printed digit (1.0 means every value rounds to what is listed).

Needs python3-numpy and python3-scipy.  Example:
    scripts/search-step-kernel.py --windows blackman-harris,kaiser --crossings 20:37
"""
import argparse
import itertools

import numpy as np
from scipy.optimize import minimize_scalar

PHASES, TAPS, EDGE = 64, 72, 256
SIZE = PHASES * TAPS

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


def step(crossings, cutoff, name, beta=None):
    n = crossings * 2 * PHASES + 1
    kernel = np.sinc(np.linspace(-crossings, crossings, n) * cutoff) * window(name, n, beta)
    cepstrum = np.fft.ifft(np.log(np.abs(np.fft.fft(kernel)) + 1e-300)).real
    folded = np.zeros(n)
    folded[0] = cepstrum[0]
    folded[1:n // 2 + 1] = 2 * cepstrum[1:n // 2 + 1]
    impulse = np.fft.ifft(np.exp(np.fft.fft(folded))).real
    s = np.cumsum(impulse)
    return s / s[-1]


def tables(s):
    centroid = np.sum(1 - s)
    k = np.arange(SIZE + 1, dtype=float)
    x = k - EDGE + centroid
    v = np.interp(x, np.arange(len(s)), s, left=0, right=1)
    v[x <= 0] = 0
    residual = v - (k >= EDGE)
    value = residual[:SIZE].astype(np.float32)
    ramp = (np.concatenate([[0], np.cumsum(residual[:SIZE])[:-1]]) / PHASES).astype(np.float32)
    return value, float(v[EDGE] - v[EDGE - 1]), ramp


def deviations(s):
    value, slope, ramp = tables(s)
    d = [(value[e] - r) / h for e, r, h in STEP_REFERENCE]
    d += [(ramp[e] - r) / h for e, r, h in RAMP_REFERENCE]
    d.append((slope - EDGE_SLOPE[0]) / EDGE_SLOPE[1])
    return np.array(d)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", default="blackman-harris")
    parser.add_argument("--crossings", default="20:37")
    parser.add_argument("--betas", default="4:14")
    parser.add_argument("--best", type=int, default=10)
    args = parser.parse_args()
    low, high = (int(v) for v in args.crossings.split(":"))
    beta_low, beta_high = (float(v) for v in args.betas.split(":"))
    found = []

    for name, crossings in itertools.product(args.windows.split(","), range(low, high)):
        for beta in (np.arange(beta_low, beta_high + 0.01, 1.0) if name == "kaiser" else [None]):
            cost = lambda c: np.sum(deviations(step(crossings, c, name, beta)) ** 2)
            best = minimize_scalar(cost, bounds=(0.75, 1.0), method="bounded", options={"xatol": 1e-5})
            worst = np.max(np.abs(deviations(step(crossings, best.x, name, beta))))
            found.append((worst, name, crossings, beta, best.x))

    for worst, name, crossings, beta, cutoff in sorted(found, key=lambda f: f[0])[:args.best]:
        print(f"{worst:9.1f}  {name} crossings {crossings} cut-off {cutoff:.4f}" + (f" beta {beta}" if beta else ""))


if __name__ == "__main__":
    main()
