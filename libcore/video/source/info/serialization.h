#pragma once

#include "libcore/settings/types/source_type.h"

#include <cstdint>

class QDataStream;

// The stream form of one descriptor (its body), as playlist files keep it. The kind is not part of the body: the
// container writes it in front and passes it back when reading. Values use QDataStream's encodings on the
// caller's stream.
namespace core::video::source::info {

class Info;

// The version of the container that holds the body; every version reads the body the same way.
enum class VersionStream : std::int32_t
{
    Version1 = 1,
    Version2 = 2,
};

// Writes the body of the descriptor. Throws std::runtime_error, before anything is written, for a stream without
// a writable device, for a kind that has no body (None, Game, 12, WebSource, RtmpSource, above 20) and for a
// window identifier of 2^32 or more, which the body cannot hold.
void serialize(QDataStream& stream, Info const* info);

// Reads a body of the kind and returns a new descriptor, which the caller wraps into an info_ptr; null for None,
// which has no body and reads nothing. A body may end before its optional parts (a phone's link version, the crop
// rectangle), which then keep their defaults, so give each body a stream of its own that ends with it. Throws
// std::runtime_error for a stream without a readable device or already failed, for a kind that cannot be read
// (None aside: Game, 12, WebSource, RtmpSource, VideoCall, above 20), and for a body that is cut short or holds
// impossible values; no descriptor is returned then.
Info* deserialize(QDataStream& stream, Type type, VersionStream version);

} // namespace core::video::source::info
