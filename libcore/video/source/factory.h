#pragma once

#include <QSharedPointer>

namespace core::video {
class ICore;
}

namespace core::video::source::info {
class Info;
}

namespace core::video::source {

class Source;

// Makes the source kind that the descriptor's type names, with the video core and the id the source keeps. Never
// returns an empty pointer: a type without a kind, and a missing descriptor, give the None source, which makes its
// own descriptor. The kinds connect to their back-ends themselves; nothing here catches what they throw.
QSharedPointer<Source> create(ICore* core, QSharedPointer<info::Info> info, int id);

} // namespace core::video::source
