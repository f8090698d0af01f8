#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/portrait_matting/engine_params.h"

namespace core::video::portrait_matting {

// The engine type and model the program asks for, stored as their names ("engine_type", "model_type"); the video
// core writes back what was last built or chosen, so that the next start asks for it.
//
// Threads: the UI thread.
class Settings : public core::AppSettingsObject
{
public:
    EngineType engineType() const { return m_engineType; }
    // Written at once when it changes (None too, as an empty name).
    void setEngineType(EngineType type);
    ModelType modelType() const { return m_modelType; }
    // Written at once when it changes; None is ignored.
    void setModelType(ModelType type);

    // Names that match no type leave the current values.
    void loadFromSettings() override;
    // Writes the engine type on a full save; the model type is written by its setter only.
    bool saveToSettings(bool full) override;

private:
    EngineType m_engineType = EngineType::Auto;
    ModelType m_modelType = ModelType::Auto;
};

} // namespace core::video::portrait_matting
