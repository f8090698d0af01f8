#pragma once

#include "libcore/video/portrait_matting/engine_params.h"

#include <QString>

#include <memory>
#include <utility>

namespace core::video::render {
class IContext;
}

namespace core::video::portrait_matting {

class IEngine;

// What an engine is built for: the parameters and the render context it will be used with (not owned).
struct EngineCreationDesc
{
    EngineType engineType = EngineType::None;
    ModelType modelType = ModelType::None;
    render::IContext* context = nullptr;
};

// Builds engines. "auto" and "mps" are this program's one engine, which runs on every back-end; every other type
// is refused.
class EngineFactory
{
public:
    // Synchronous, on the calling thread (expensive: the model files are read and the network built); never
    // throws. The engine is empty unless the error is NoError; for a failure, errorText (when given) receives what
    // a user is told: for an engine that cannot run here, the model files and the folder they go into.
    static std::pair<Error, std::shared_ptr<IEngine>> create(EngineCreationDesc const& desc,
                                                             QString* errorText = nullptr);

    // The weights file the engine of a model would read (None reads as "auto"); empty when it is installed
    // nowhere. Cheap: it only looks whether the files exist.
    static QString installedWeights(ModelType model);
    // What a user is told when the weights of the model are installed nowhere (as create tells it).
    static QString missingWeightsText(ModelType model);
};

} // namespace core::video::portrait_matting
