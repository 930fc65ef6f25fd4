// The stage files' byte streams are the codec's little-endian reader and
// writer; the stage library names them as its own.
#pragma once

#include "host/codec/bytes.h"

namespace stage {

using host::codec::ByteReader;
using host::codec::ByteWriter;

} // namespace stage
