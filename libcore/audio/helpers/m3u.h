#pragma once

#include "libcore/audio/player/source_info.h"

#include <QSharedPointer>
#include <QTextStream>

#include <vector>

// The playlist in extended M3U text: a "#EXTM3U" header, then per item an "#EXTINF:<seconds>,<title>" line and a
// line with the path or URL. The same text is the playlist file the user saves and the stored copy of the list.
namespace core::audio::helpers {

using InfoList = std::vector<QSharedPointer<source::Info>>;

// Writes the header and every item; the stream is flushed after each line.
void saveAsM3u(InfoList const& items, QTextStream& stream);
// The items in file order. Never fails: lines that name neither an audio file nor a URL are skipped. A text
// without the header is read the same way from its first line on, as a plain list of paths and links is.
InfoList loadM3u(QTextStream& stream);

} // namespace core::audio::helpers

// Next to the item types, so that argument-dependent lookup finds them for a QSharedPointer of an item.
namespace core::audio::source {

// One item's two lines; nothing for an item that is neither a file nor a radio item.
QTextStream& operator<<(QTextStream& stream, QSharedPointer<Info> const& item);
// One entry; the pointer is left as it is when the entry gives no item.
QTextStream& operator>>(QTextStream& stream, QSharedPointer<Info>& item);

} // namespace core::audio::source
