// Powers of two.
#pragma once

#include <cstdint>

// k for v = 2^k (k 1..31); 0 for 1 and for anything not a power of two.
uint32_t Log2Pow2(uint32_t v);
// 2^k for k 0..31 (2^31 as the top bit alone); 0 outside.
uint32_t Pow2(int k);
// 1 << n for n 0..31; 0 outside.
uint32_t BitMask(int n);
