// Arithmetic of the play logic, written once: truncation toward zero, C's
// remainder and shifts on negative values, 8-bit wrap-around, and checked
// table, divide and bit helpers for bytes that come from a stage.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace play {

// Logs a bounded value once per call site kind (debug log).
void LogBounded(const char* what, long long value);

// Truncation toward zero; NaN gives 0 and values past the int range clamp.
inline int Trunc(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// C's remainder (sign of the dividend); a zero divisor gives 0.
inline int CMod(int a, int b) {
    if (b == 0) return 0;
    if (b == -1) return 0;
    return a % b;
}

// C's integer division (toward zero); a zero divisor gives 0 and is logged.
inline int IDiv(int a, int b) {
    if (b == 0) {
        LogBounded("IDiv by zero", a);
        return 0;
    }
    if (b == -1 && a == std::numeric_limits<int>::min()) return a;
    return a / b;
}

// Arithmetic right shift of a signed value (what >> does on the x86 the
// system was written for); the count is held in 0-31.
inline int Shr(int v, int s) {
    if (s < 0) s = 0;
    if (s > 31) s = 31;
    return v >> s;
}
// Left shift done on the unsigned value, so negative values wrap as on x86.
inline int Shl(int v, int s) {
    if (s < 0) s = 0;
    if (s > 31) s = 31;
    return static_cast<int>(static_cast<uint32_t>(v) << s);
}

// The grid cell under a pixel coordinate: trunc(value) >> 5.
inline int CellOf(double v) { return Shr(Trunc(v), 5); }

// Signed 8-bit wrap-around of an int (a byte written back into a record).
inline int8_t Wrap8(int v) { return static_cast<int8_t>(static_cast<uint8_t>(static_cast<unsigned>(v) & 0xFFu)); }

// 1 << (n - 1) for a switch, group or bit number n in 1-32; anything else
// is 0 (logged).
inline uint32_t Bit(int n) {
    if (n < 1 || n > 32) {
        LogBounded("Bit number", n);
        return 0;
    }
    return uint32_t(1) << (n - 1);
}

// A divide by a value from a stage: a zero (or NaN) divisor gives 0.
inline double SafeDiv(double a, double b) {
    if (b == 0.0 || !(b == b)) {
        LogBounded("SafeDiv by zero", 0);
        return 0.0;
    }
    return a / b;
}

// An element of a fixed table by an index from a stage; out of range gives
// the fallback (the table's empty entry) and a log line.
template <class T, size_t N>
inline const T& TableAt(const T (&table)[N], long long i, const T& fallback) {
    if (i < 0 || static_cast<unsigned long long>(i) >= N) {
        LogBounded("TableAt index", i);
        return fallback;
    }
    return table[static_cast<size_t>(i)];
}

// A value held in [lo, hi].
template <class T>
inline T Clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace play
