/*
 * Turns an engine description into a ready engine, or into an error with the text for a user.
 * create() turns away unsupported types before anything is built, then constructs the engine, asks
 * it whether it is usable and translates its own failure into an Error. The weights queries use
 * the same model mapping as create(), so both speak of the same network.
 */
#include "libcore/video/portrait_matting/engine_factory.h"

#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"

#include <exception>

namespace core::video::portrait_matting {

namespace {

// A type without a name shows as empty quotes: None with Speed reads engine "" with the model
// "low_quality".
QString unsupportedParamsText(EngineCreationDesc const& desc)
{
    return QStringLiteral("Portrait matting has no engine \"%1\" with the model \"%2\".")
        .arg(nameOfEngineType(desc.engineType), nameOfModelType(desc.modelType));
}

mac::MPS::Model mpsModelOf(ModelType model)
{
    // Speed alone takes the small network. Auto, Quality and None all end at the large one, so
    // create() has to refuse None itself.
    return model == ModelType::Speed ? mac::MPS::Model::Small : mac::MPS::Model::Large;
}

} // namespace

QString EngineFactory::installedWeights(ModelType model)
{
    return mac::MPS::installedWeights(mpsModelOf(model));
}

QString EngineFactory::missingWeightsText(ModelType model)
{
    return mac::MPS::missingWeightsText(mpsModelOf(model));
}

std::pair<Error, std::shared_ptr<IEngine>> EngineFactory::create(EngineCreationDesc const& desc, QString* errorText)
{
    auto const fail = [errorText](Error error, QString const& text) {
        if (errorText)
            *errorText = text;
        return std::pair<Error, std::shared_ptr<IEngine>>(error, nullptr);
    };
    // The empty name also catches a value outside the enum, which the mapping below would quietly
    // turn into the large model.
    if (desc.modelType == ModelType::None || nameOfModelType(desc.modelType).isEmpty())
        return fail(Error::UnsupportedParams, unsupportedParamsText(desc));
    if (desc.engineType != EngineType::Auto && desc.engineType != EngineType::Mps)
        return fail(Error::UnsupportedParams, unsupportedParamsText(desc));

    mac::MPS::Model const model = mpsModelOf(desc.modelType);
    std::shared_ptr<mac::MPS> engine;
    try {
        engine = std::make_shared<mac::MPS>(desc.context, model);
    } catch (std::exception const&) {
        // The engine promises not to throw; memory running out while it builds is the one exception to that.
        return fail(Error::CreationFailed, QStringLiteral("An unknown error has occurred."));
    }
    // Construction reports trouble through isValid(), not by throwing. On success the text is
    // cleared, so a string reused from an earlier failure does not keep its message.
    if (engine->isValid()) {
        if (errorText)
            errorText->clear();
        return {Error::NoError, engine};
    }
    switch (engine->failure()) {
    case mac::MPS::Failure::MissingWeights:
    case mac::MPS::Failure::UnsupportedDevice:
        // The engine's text names what is missing and, for the model files, the folder they go into.
        return fail(Error::UnsupportedDevice, engine->failureText());
    default:
        return fail(Error::CreationFailed, QStringLiteral("An unknown error has occurred."));
    }
}

} // namespace core::video::portrait_matting
