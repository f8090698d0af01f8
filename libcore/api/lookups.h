#pragma once

#include <QSharedPointer>
#include <QString>

#include <cstdint>

namespace core {
class Core;
}
namespace core::video::box {
class IBox;
}
namespace core::video::layer {
class ILayer;
}

// How a request's preset index and layer number find a box and a layer. The error text is written only on a
// failure; callers start with an empty one and test it afterwards. UI thread.
namespace core::api {

// The box in slot 0 to 199, the global box for -1; null and "bad box index" for anything else, null and
// "internal error" when the engine's video core or box collection is missing.
core::video::box::IBox* getVideoBox(core::Core* core, std::int32_t index, QString& error);
// Whether the number names a layer of the box (which must not be null).
bool checkLayerNumber(core::video::box::IBox* box, std::int32_t number);
// The layer at that position of the box's list, or the box's active layer for a number past the end. The number
// must not be negative.
QSharedPointer<core::video::layer::ILayer> getVideoBoxLayer(core::video::box::IBox* box, std::int32_t number,
                                                            QString& error);

// A preset index, layer number or item id as the commands keep it (the request's 32-bit value widened with its
// sign), back as the lookups take it: the low 32 bits, signed.
std::int32_t low32(std::uint64_t value);
// getVideoBox with a kept index: the box, or null with the error to answer.
core::video::box::IBox* findVideoBox(core::Core* core, std::uint64_t index, QString& error);
// checkLayerNumber and getVideoBoxLayer with a kept layer number: the layer, or null with the error to answer
// ("bad layer number", the lookup's own, or "internal error" for a null entry of the list).
QSharedPointer<core::video::layer::ILayer> findVideoBoxLayer(core::video::box::IBox* box, std::uint64_t number,
                                                             QString& error);

} // namespace core::api
