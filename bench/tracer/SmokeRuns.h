#pragma once

#include <cstdlib>

// How many runs a tracer benchmark row makes: n, or one when
// ZK_BENCH_SMOKE is set (scripts/bench-smoke: each row once, so that a
// broken benchmark fails the tests instead of waiting for a hand run).
inline int benchRuns(int n)
{
    return std::getenv("ZK_BENCH_SMOKE") ? 1 : n;
}
