#pragma once

#include <QtGlobal>

#include <cstdint>

class QString;

namespace core::info {
struct PresetInfo;
struct ProjectInfo;
} // namespace core::info

namespace core::data {

// Readers of preset (".vzbox") and project (".vzpro") packages. Tolerant: every member has a default, so older,
// newer and hand-written documents still give a whole record. They only read: nothing of the machine's state (stored
// cameras, camera crops) changes, so any thread may call them (the template discovery does, off the UI thread).
// Failures come back as false with at most one log record; nothing is thrown.
//
// Threads and locks: none of their own, and no state between calls; reads of one package from several threads at
// once are independent. The source descriptors of the records are QObjects made on the calling thread, which
// they belong to: a record read on a worker thread is for looking at there (the template list), not for handing
// its descriptors to the engine's thread.

// A box shows a few layers and some dozens of overlay objects; a document listing more is refused as a whole
// rather than building records the engine would never hold.
constexpr int maxPresetLayers = 200;
// Effect stacks, texts, clock objects, drawings and title objects together.
constexpr int maxPresetObjects = 1000;
// The "preset.json" and "project.json" documents: a box's description takes some kilobytes (pictures and media are
// entries of their own), and a document's parsed tree takes many times its text.
constexpr qint64 maxPackageDocumentBytes = qint64(16) << 20;
// A project holds the 200 box slots and the global box; a document listing more presets is refused.
constexpr int maxProjectPresets = 201;
// The values of one document (each number, text, array and object), counted before it is parsed: the largest box
// a document may describe takes some tens of thousands, and a parsed value about a hundred bytes, so that no
// document's tree takes more than some 40 MB.
constexpr std::uint64_t maxDocumentValues = 400000;
// Pictures of a package (the preview, drawings) larger than this are left out, judged from their header before any
// pixel memory is taken: well above the side and area of any output frame.
constexpr int maxPackagePictureSide = 16384;
constexpr qint64 maxPackagePicturePixels = qint64(7680) * 4320;

// On true every field of out is replaced and its filePath is path; on false out is as it was.
bool loadPreset(QString const& path, core::info::PresetInfo& out);
// Fills out from a project package; presets already in out under other keys stay, so callers pass a fresh record.
bool loadProject(QString const& path, core::info::ProjectInfo& out);

} // namespace core::data
