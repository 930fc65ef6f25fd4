// Result codes of the software video device: 0 success, negative failure.
#pragma once

#include <cstdint>

namespace host::video {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrGeneric = -1;
constexpr Result kErrInvalid = -2;           // bad argument or rectangle
constexpr Result kErrSurfaceLost = -3;
constexpr Result kErrOutOfVideoMemory = -4;
constexpr Result kErrOutOfMemory = -5;
constexpr Result kErrDeviceLost = -6;        // lost, cannot be reset yet
constexpr Result kErrDeviceNotReset = -7;    // lost, can be reset now
constexpr Result kErrNotAvailable = -8;
constexpr Result kErrUnsupportedMode = -9;

} // namespace host::video
