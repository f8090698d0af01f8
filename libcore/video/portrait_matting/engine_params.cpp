/*
 * Compares engine keys and translates engine and model types to and from their stored names. The
 * names stand only in the two switches; the reverse lookups walk the type lists and compare
 * against them, so a type can be read back only when it is in both its switch and its list.
 */
#include "libcore/video/portrait_matting/engine_params.h"

#include <tuple>

namespace core::video::portrait_matting {

bool operator==(EngineParams const& a, EngineParams const& b)
{
    return a.engineType == b.engineType && a.modelType == b.modelType;
}

bool operator!=(EngineParams const& a, EngineParams const& b)
{
    return !(a == b);
}

bool operator<(EngineParams const& a, EngineParams const& b)
{
    // The model counts only between equal engine types: Auto (1) sorts before Mps (6) whatever
    // their models. Both fields take part, as in operator==, so keys are equivalent in a sorted
    // container exactly when they are equal.
    return std::make_tuple(int(a.engineType), int(a.modelType)) < std::make_tuple(int(b.engineType), int(b.modelType));
}

QString nameOfEngineType(EngineType type)
{
    switch (type) {
    case EngineType::Auto:
        return QStringLiteral("auto");
    case EngineType::IieGpu:
        return QStringLiteral("iie_gpu");
    case EngineType::IieCpu:
        return QStringLiteral("iie_cpu");
    case EngineType::WinmlDirectX:
        return QStringLiteral("winml_directx");
    case EngineType::WinmlCpu:
        return QStringLiteral("winml_cpu");
    case EngineType::Mps:
        return QStringLiteral("mps");
    case EngineType::None:
        break;
    }
    // Reached by None and by values outside the enum; there is no default label, so a compiler
    // that checks enum switches can point out a forgotten type.
    return QString();
}

QString nameOfModelType(ModelType type)
{
    // Not the names a preset stores for the same values: these are the engine settings' own.
    switch (type) {
    case ModelType::Auto:
        return QStringLiteral("auto");
    case ModelType::Quality:
        return QStringLiteral("high_quality");
    case ModelType::Speed:
        return QStringLiteral("low_quality");
    case ModelType::None:
        break;
    }
    // EngineFactory::create() relies on this empty name to refuse an unknown model.
    return QString();
}

QVector<EngineType> engineTypes()
{
    return {EngineType::Auto,         EngineType::IieGpu,   EngineType::IieCpu,
            EngineType::WinmlDirectX, EngineType::WinmlCpu, EngineType::Mps};
}

std::vector<ModelType> modelTypes()
{
    return {ModelType::Auto, ModelType::Quality, ModelType::Speed};
}

EngineType engineTypeFromName(QString const& name)
{
    for (EngineType const type : engineTypes()) {
        // An empty text matches nothing, because every listed type has a name, and so gives None.
        if (nameOfEngineType(type) == name)
            return type;
    }
    return EngineType::None;
}

ModelType modelTypeFromName(QString const& name)
{
    for (ModelType const type : modelTypes()) {
        if (nameOfModelType(type) == name)
            return type;
    }
    return ModelType::None;
}

void registerMetaTypes()
{
    // Queued connections look argument types up by name, hence the fully qualified spelling.
    qRegisterMetaType<EngineParams>("core::video::portrait_matting::EngineParams");
    qRegisterMetaType<EngineType>("core::video::portrait_matting::EngineType");
    qRegisterMetaType<Error>("core::video::portrait_matting::Error");
}

} // namespace core::video::portrait_matting
