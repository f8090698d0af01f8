#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"

#include "libcore/misc/storage_location.h"

namespace core::video::portrait_matting::mac {

struct MPS::Impl
{};

MPS::MPS(render::IContext*, Model model)
{
    // The network comes with its own change; until then no engine can be built.
    m_failure = Failure::MissingWeights;
    m_failureText = weightsName(model);
}

MPS::~MPS() = default;

bool MPS::isValid() const
{
    return d != nullptr;
}

MPS::Failure MPS::failure() const
{
    return d ? Failure::None : m_failure;
}

QString MPS::failureText() const
{
    return d ? QString() : m_failureText;
}

QString MPS::weightsName(Model model)
{
    return model == Model::Small ? QStringLiteral("matting_weights_112_112") : QStringLiteral("matting_weights_256_144");
}

QString MPS::weightsResource(Model model)
{
    return QStringLiteral(":/mac/") + weightsName(model);
}

QString MPS::weightsFolder()
{
    return misc::mattingWeightsFolder();
}

std::shared_ptr<IMatte> MPS::matte(std::shared_ptr<media::IVideoSample> const&, QRect const&,
                                   std::shared_ptr<IMatte> const&, render::IContext*)
{
    return {};
}

} // namespace core::video::portrait_matting::mac
