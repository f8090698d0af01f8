#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <string>

namespace core::data {

// What a JSON text holds, counted without building it: its values in all (each scalar, array and object once)
// and the length of each array that is a member of the root object, by member name. A parsed tree costs about a
// hundred bytes a value, so a document's cost is known, and bounded, before the reader builds anything.
struct JsonShape
{
    std::uint64_t values = 0;
    std::map<std::string, std::uint64_t> rootArrays;
};

// Counts the text as the document reader reads it, comments included. A text that is no well-formed JSON gives
// what was counted up to where it stops being so; the reader refuses it afterwards. Member names longer than 64
// bytes are cut there.
JsonShape jsonShapeOf(QByteArray const& text);

} // namespace core::data
