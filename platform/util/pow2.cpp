/*
 * Converts between exponents and powers of two, answering 0 for arguments outside the supported
 * range.
 */
#include "platform/util/pow2.h"

uint32_t Log2Pow2(uint32_t v) {
    if (v < 2 || (v & (v - 1))) return 0;
    uint32_t k = 0;
    while (v > 1) {
        v >>= 1;
        ++k;
    }
    return k;
}

uint32_t Pow2(int k) { return (k < 0 || k > 31) ? 0 : (1u << k); }

uint32_t BitMask(int n) { return (n < 0 || n > 31) ? 0 : (1u << n); }
