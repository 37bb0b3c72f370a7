// Sine and cosine that give the same bits on every build of the games module.
//
// Why a replay agrees bit for bit between builds (MinGW and native, any
// optimisation level):
//  - All simulation arithmetic is IEEE-754 binary64 on SSE2, where every +, -,
//    x and / is correctly rounded, so one expression has exactly one result.
//  - arcade_core is compiled with nuvoma_strict_fp: no contraction into fused
//    multiply-add, no fast-math reassociation, no x87 excess precision. Each
//    expression is written in the order in which it has to be evaluated.
//  - The only functions the rules call are these two (and exact operations
//    such as fabs, min and max). The C library's sin and cos differ between
//    glibc and MinGW in the last bit; these are made of +, -, x and compares
//    only, so they round the same everywhere.
//  - Floating-point code lives in the core's .cpp files, never inline in a
//    header, so the strict flags govern all of it whoever includes the headers.
//  - Integers have spelled-out widths; unsigned wrap-around is the only
//    overflow the rules rely on.
//  - The floating-point environment is the default one: round to nearest.
//    (Flush-to-zero would not matter: the simulation produces no subnormals.)
//
// Accuracy: within 1 ulp of the exact result for |x| < 2^20 x pi/2 (about
// 1.6e6; the physics stays below a few hundred). Larger finite arguments are
// reduced the same way with a growing error, still identically on every build;
// from 2^62 on, and for infinities and NaN, the result is NaN.
#pragma once

namespace bwk::arcade {

double portableSin(double x);
double portableCos(double x);

// Both at once, sharing the argument reduction; same bits as the two above.
void portableSinCos(double x, double& sine, double& cosine);

} // namespace bwk::arcade
