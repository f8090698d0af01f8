#pragma once

#include "libcore/video/portrait_matting/model_type.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <vector>

namespace core::video::portrait_matting {

// The kinds of matting engine a user may pick; the names are what the settings store. Only "auto" and "mps" are
// built (as the one engine of this program, on every back-end); the others name engines of other systems and fail.
enum class EngineType : int
{
    None = 0,
    Auto = 1,
    IieGpu = 2,
    IieCpu = 3,
    WinmlDirectX = 4,
    WinmlCpu = 5,
    Mps = 6,
};

// The outcome of one engine creation.
enum class Error : int
{
    NoError = 0,
    // The provider went while requesters were still waiting.
    Cancelled = 1,
    // No model, or an engine type this program does not build.
    UnsupportedParams = 2,
    // The engine cannot run here: its model files are missing, or the network cannot run on this machine.
    UnsupportedDevice = 3,
    // The engine was built and reported itself unusable (damaged model files).
    CreationFailed = 4,
};

// The key of an engine: {None, None} stands for no parameters.
struct EngineParams
{
    EngineType engineType = EngineType::None;
    ModelType modelType = ModelType::None;

    bool isValid() const { return engineType != EngineType::None && modelType != ModelType::None; }
};

bool operator==(EngineParams const& a, EngineParams const& b);
bool operator!=(EngineParams const& a, EngineParams const& b);
// Engine type first, then model type.
bool operator<(EngineParams const& a, EngineParams const& b);

// The stored names: empty for None and for any value outside the tables.
QString nameOfEngineType(EngineType type);
QString nameOfModelType(ModelType type);
// Every type but None, in the order of their values.
QVector<EngineType> engineTypes();
std::vector<ModelType> modelTypes();
// The type whose name equals the text exactly (case matters); None when none does.
EngineType engineTypeFromName(QString const& name);
ModelType modelTypeFromName(QString const& name);

// Registers EngineParams, EngineType and Error for queued signals; may be called any number of times.
void registerMetaTypes();

} // namespace core::video::portrait_matting

Q_DECLARE_METATYPE(core::video::portrait_matting::EngineParams)
Q_DECLARE_METATYPE(core::video::portrait_matting::EngineType)
Q_DECLARE_METATYPE(core::video::portrait_matting::Error)
