/*
 * Finds boxes and their layers by number for API requests, reporting failure as a null pointer
 * plus a text in `error`. The find functions take 64-bit numbers, cut them to 32 bits and hand
 * them to the get functions. `error` is written only on failure and never cleared, so it must be
 * empty on entry.
 */
#include "libcore/api/lookups.h"

#include "core/core/core.h"
#include "libcore/api/results/general_result.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"

namespace core::api {

core::video::box::IBox* getVideoBox(core::Core* core, std::int32_t index, QString& error)
{
    core::video::ICore* video = core ? core->videoCore() : nullptr;
    core::video::box::ICollection* collection = video ? video->boxCollection() : nullptr;
    if (!collection) {
        error = QString::fromLatin1(errors::kInternalError);
        return nullptr;
    }
    // Widened with its sign: -1 is the global box's index, other negative numbers find nothing.
    auto const slot = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
    core::video::box::IBox* box = collection->boxAtIndex(static_cast<std::size_t>(slot));
    if (!box)
        error = QString::fromLatin1(errors::kBadBoxIndex);
    return box;
}

// The box must not be null. With three layers 0 to 2 pass; with none, no number does.
bool checkLayerNumber(core::video::box::IBox* box, std::int32_t number)
{
    return number >= 0 && number < box->layerCount();
}

QSharedPointer<core::video::layer::ILayer> getVideoBoxLayer(core::video::box::IBox* box, std::int32_t number,
                                                            QString& error)
{
    if (!box) {
        error = QString::fromLatin1(errors::kBadBoxIndex);
        return {};
    }
    // A number out of range is no error here: with three layers, both 5 and -1 give the active
    // layer.
    if (number >= box->layerCount())
        return box->activeLayer();
    auto const layers = box->layers();
    if (number < 0 || number >= layers.size())
        return box->activeLayer();
    return layers.at(number);
}

// Drops the upper half and reads the rest as signed: 0xffffffff becomes -1, and 0x100000002
// becomes 2.
std::int32_t low32(std::uint64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xffffffffu));
}

core::video::box::IBox* findVideoBox(core::Core* core, std::uint64_t index, QString& error)
{
    core::video::box::IBox* const box = getVideoBox(core, low32(index), error);
    if (!box && error.isEmpty())
        error = QString::fromLatin1(errors::kBadBoxIndex);
    return box;
}

QSharedPointer<core::video::layer::ILayer> findVideoBoxLayer(core::video::box::IBox* box, std::uint64_t number,
                                                             QString& error)
{
    std::int32_t const layerNumber = low32(number);
    // Checked first because getVideoBoxLayer would quietly answer a bad number with the active
    // layer.
    if (!checkLayerNumber(box, layerNumber)) {
        error = QString::fromLatin1(errors::kBadLayerNumber);
        return {};
    }
    auto layer = getVideoBoxLayer(box, layerNumber, error);
    if (!error.isEmpty())
        return {};
    // The number was in range, so an empty layer pointer is reported as an internal error.
    if (!layer)
        error = QString::fromLatin1(errors::kInternalError);
    return layer;
}

} // namespace core::api
