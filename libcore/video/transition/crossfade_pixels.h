#pragma once

class QColor;
class QImage;

namespace core::video::helpers {
class BandPool;
}

namespace core::video::transition {

// The crossfade's whole frame in one pass over its rows, shared out between the pool's threads on large frames:
// target filled with the background, the outgoing picture drawn over it, then the incoming one at that opacity, the
// very pixels QPainter gives for the three steps one after the other (source-over, premultiplied arithmetic). Only
// for premultiplied 32-bit pictures of the target's size and format; returns false, having changed nothing, for
// anything else. A null pool works on the calling thread alone.
bool crossfadeInOnePass(QImage& target, QColor const& background, QImage const& outgoing, QImage const& incoming,
                        double incomingOpacity, helpers::BandPool* pool);

} // namespace core::video::transition
