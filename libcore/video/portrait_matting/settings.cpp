/*
 * Holds the wanted engine type and model and mirrors them, as names, in the stored settings, with
 * changes written through by the setters.
 */
#include "libcore/video/portrait_matting/settings.h"

namespace core::video::portrait_matting {

namespace {

QString const engineTypeKey = QStringLiteral("engine_type");
QString const modelTypeKey = QStringLiteral("model_type");

} // namespace

void Settings::setEngineType(EngineType type)
{
    // Compared with the member, not the stored value: on a fresh object, setting Auto writes
    // nothing.
    if (type == m_engineType)
        return;
    m_engineType = type;
    setValue(engineTypeKey, nameOfEngineType(type));
}

void Settings::setModelType(ModelType type)
{
    if (type == ModelType::None || type == m_modelType)
        return;
    m_modelType = type;
    setValue(modelTypeKey, nameOfModelType(type));
}

// Assigns the members directly instead of calling the setters, so loading never writes back.
void Settings::loadFromSettings()
{
    EngineType const engine = engineTypeFromName(getValue(engineTypeKey, QString()).toString());
    if (engine != EngineType::None)
        m_engineType = engine;
    ModelType const model = modelTypeFromName(getValue(modelTypeKey, QString()).toString());
    if (model != ModelType::None)
        m_modelType = model;
}

bool Settings::saveToSettings(bool full)
{
    if (!full)
        return true;
    return setValue(engineTypeKey, nameOfEngineType(m_engineType));
}

} // namespace core::video::portrait_matting
