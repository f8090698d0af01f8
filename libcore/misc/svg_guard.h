#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace core::misc {

// SVG documents reach the renderer from title packages, stamps, clock skins and effect pictures, all of which a
// user may have been given by anyone. Qt's renderer opens every file such a document names (style sheets, pictures,
// documents used), so every SVG that does not come from the program's own resources goes through safeSvgData
// before it is rendered.
//
// A picture embedded as a data: URI is decoded whole by the renderer: more pixels than this (64 MB of ARGB) are no
// background or stamp, and a few hundred bytes of PNG can declare them.
constexpr qint64 maxEmbeddedImagePixels = qint64(4096) * 4096;
// The renderer keeps every embedded picture of a document decoded for as long as the document lives. One document
// may hold pictures of as many pixels in all as one picture may have: a title or stamp drawn over the whole frame
// needs no more, while forty pictures at the bound would hold 2.6 GB for a file of a few kilobytes.
constexpr qint64 maxEmbeddedImagePixelsPerDocument = maxEmbeddedImagePixels;

// The renderer builds a node per element and draws the tree recursively: editors nest groups a few dozen deep and
// draw backgrounds of some thousand elements, while a document of nested groups would exhaust the stack and one of
// millions of elements the memory.
constexpr int maxSvgElementDepth = 256;
constexpr int maxSvgElements = 200000;

// The SVG as it may be rendered, with everything by which the renderer would read another file taken out:
// - processing instructions (an "xml-stylesheet" one makes the renderer open the file it names; the XML
//   declaration is no processing instruction and stays),
// - the DOCTYPE (its external subset names another file, and the renderer needs no DTD),
// - "href" and "xlink:href" attributes that are neither a data: URI nor, outside <image>, a reference "#id" into
//   the document itself,
// - embedded pictures beyond maxEmbeddedImagePixels, and, in document order, those beyond
//   maxEmbeddedImagePixelsPerDocument in all: their references are dropped as a reference to a file is.
// Bytes that need no change come back unchanged. Nothing for bytes that are no well-formed XML, that declare
// entities in a DOCTYPE or refer to one (entities expand without bound) or that pass the bounds on elements above;
// why then says why.
//
// Threads: any thread; holds no state.
std::optional<QByteArray> safeSvgData(QByteArray const& svg, QString* why = nullptr);

} // namespace core::misc
