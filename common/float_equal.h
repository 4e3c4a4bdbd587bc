// Comparison and rounding of the single-precision reals of the model. Reals are judged after
// rounding, so values that print alike never count as different.
#pragma once

// True when a and b agree to about six significant digits of the larger: with
// n = 5 - trunc(log10(max(|a|, |b|))) and step = 10^-n, floor(x / step + 0.5) is the same for
// both, computed in single precision (log10, 10^n and floor in double, each rounded to float).
// Two zeros are equal; an infinity equals only itself; a NaN equals only a NaN. Magnitudes
// below about 1e-33, whose step underflows, equal each other when they have the same sign
// and equal zero.
bool float_equal(float a, float b);

// floor(value / step + 0.5) * step, computed in double precision and returned as a float.
float round_to_step(float value, float step);

// The value's place on the five-decimal grid the checks compare on: floor(x / 10^-5 + 0.5),
// all in single precision.
float five_decimal_grid(float x);
