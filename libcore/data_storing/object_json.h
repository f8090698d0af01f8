#pragma once

#include <QByteArray>
#include <QStringList>

namespace core::data_storing {

class AppSettings;

// Walks `path` from the object `start`, taking at every step the child at index 0 of the field named by the
// step; a missing child is created and linked there (children already at higher indexes of that field stay
// linked where they are). Returns the last object of the path, `start` for an empty path, -1 when a step can
// neither be found nor created and linked.
int subobjectID(AppSettings& store, int start, QStringList const& path);

// The object `id` with its values and its whole subtree as one compact JSON document:
//     {"subobjects":{"<field>":[<child at 0>, null for a gap, ...]},"values":{"<name>":"<Base64>"}}
// each value being the Base64 text of its QDataStream form, the same bytes the store keeps. Empty members are
// left out, -1 is written as null. Every object is written once: a child that was already written (the root
// lists itself as its own child, and links can be made to form a loop) is written as null, like a gap, so
// exporting the root or a loop terminates.
QByteArray exportAsJson(AppSettings& store, int id);

// Builds a new object tree from a document made by exportAsJson and returns its top object, unreferenced
// until the caller links it, or -1. The whole document is checked before anything is written: text that does
// not parse, a top-level value or list element that is neither an object nor null, "values" or "subobjects"
// that are not objects, a field of "subobjects" that is not an array, and a value that is not a string whose
// Base64 decodes to exactly one QVariant are refused. The import runs in a transaction of its own, committed on
// success and rolled back on failure; when a transaction is already open on the store it runs inside that one
// and leaves the outcome to its owner.
int importFromJson(AppSettings& store, QByteArray const& json);

} // namespace core::data_storing
