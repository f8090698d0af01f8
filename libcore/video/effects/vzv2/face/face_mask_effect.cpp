#include "libcore/video/effects/vzv2/face/face_mask_effect.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "libcore/misc/leak_check.h"
#include "libcore/misc/thread_context.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/face_mask/face_mesh_geometry.h"
#include "libcore/video/effects/face_mask/grounds_applier.h"
#include "libcore/video/effects/face_mask/opengl_animated_face_texturer.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"
#include "libcore/video/effects/vzv2/face/face_keys.h"

#include <QImage>
#include <QOpenGLContext>

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace core::video::effects::vzv2 {

namespace fm = face_modifications;

namespace {

// Stands in for the OpenGL renderer when it cannot be built: the effect then paints its grounds only.
class FakeFaceTexturer : public fm::FaceTexturerAbstract
{
public:
    bool drawFaceObjects(QImage*, std::vector<fm::FaceObject> const&, std::vector<fm::FaceObject> const&) override
    {
        return false;
    }
};

fm::BorderQuad const unitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

bool inUnitRange(double value)
{
    // Written so that a NaN is out of range too.
    return value >= 0 && value <= 1;
}

} // namespace

struct FaceMaskEffect::Impl
{
    bool initialized = false;
    std::unique_ptr<fm::FaceTexturerAbstract> texturer;
    bool stretchToFrame = false;
    bool extendedRect = false;
    double extendLeft = 0;
    double extendRight = 0;
    double extendTop = 0;
    double extendBottom = 0;
    std::vector<std::uint32_t> personalIndexes;
    bool hasMask = false;
    std::vector<fm::TPoint<double>> pivots;
    QImage maskImage;
    std::unique_ptr<fm::AtlasAnimationDelegateAbstract> animationDelegate;
    bool hasDeformations = false;
    fm::ModificationLines lines;
    fm::PointModifications pointModifications;
    std::unique_ptr<fm::GroundsApplier> grounds;
    std::unique_ptr<metrics::Action> usageMetric;
    misc::ThreadContext* renderThread = nullptr;
    // The renderer holds OpenGL objects (it is not the stand-in).
    bool openGLRenderer = false;
    // A frame whose face cannot be tracked or laid out fails the same way on the next frames: said once.
    bool drawFailureLogged = false;

    void loadMask(Json::Value const& faceMaskData, QString const& path, int pivotsCount);
    void loadDeformations(Json::Value const& faceDeformations, int landmarkCount);
    void buildRenderer(VideoBoxEffectContext* context);
    void drawMask(QImage* image, fm::FaceObject const& face);
    void reportDrawFailure(char const* what);
};

void FaceMaskEffect::Impl::loadMask(Json::Value const& faceMaskData, QString const& path, int pivotsCount)
{
    hasMask = true;
    maskImage = fm::getMaskImage(faceMaskData, path);
    pivots = fm::extractMaskPivots(faceMaskData);
    if (int(pivots.size()) < pivotsCount) {
        VZ_LOG(P7::Debug, vz::log::Channel::Effects)
            << "Too few pivots (" << int(pivots.size()) << ", need " << pivotsCount << ")";
        throw std::runtime_error("Too few pivots");
    }
    for (fm::TPoint<double> const& pivot : pivots)
        if (!inUnitRange(pivot.x) || !inUnitRange(pivot.y))
            throw std::runtime_error("Invalid pivot");
    animationDelegate = fm::extractAtlasAnimationDelegate(faceMaskData);
    // Pivots on one line would divide by zero here ("Pivots have no extent"): such a mask has no outline.
    fm::ExtensionFactors const factors = fm::extensionFactors(pivots);
    extendLeft = factors.extendLeft;
    extendRight = factors.extendRight;
    extendTop = factors.extendTop;
    extendBottom = factors.extendBottom;
    if (extendedRect) {
        // The out-mask triangles address the ring right after the landmarks: pivots beyond the landmarks (which no
        // triangle uses) would shift the ring's texture coordinates away from its vertices.
        pivots.resize(std::size_t(pivotsCount));
        fm::appendBorderPoints(pivots, unitSquare);
    }
}

void FaceMaskEffect::Impl::loadDeformations(Json::Value const& faceDeformations, int landmarkCount)
{
    hasDeformations = true;
    fm::FaceDeformationKeys const keys = fm::extractFaceDeformations(faceDeformations);
    std::map<std::string, std::shared_ptr<fm::ModificationLine>> byName;
    for (fm::DeformationLineKeys const& line : keys.lines) {
        auto made = std::make_shared<fm::ModificationLine>();
        made->first = line.first;
        made->second = line.second;
        byName[line.name] = std::move(made);
    }
    bool unknownLine = false;
    for (fm::PointModificationKeys const& keysOfPoint : keys.modifications) {
        fm::PointModification modification;
        modification.index = keysOfPoint.index;
        modification.x = keysOfPoint.x;
        modification.y = keysOfPoint.y;
        modification.newLength = keysOfPoint.newLength;
        auto const found = byName.find(keysOfPoint.lineName);
        if (found == byName.end())
            unknownLine = true;
        else
            modification.line = found->second;
        pointModifications.push_back(std::move(modification));
    }
    for (auto const& [name, line] : byName)
        lines.push_back(line);
    if (unknownLine)
        throw std::runtime_error("Incorrect line name!");
    // Every line is laid out on every frame, so an index beyond the points the deformation gets would be read out
    // of bounds: refused here rather than failing each frame.
    fm::checkDeformationIndexes(lines, pointModifications, landmarkCount);
}

void FaceMaskEffect::Impl::buildRenderer(VideoBoxEffectContext* context)
{
    fm::ShapePredictorCapsule const* const tuning = FaceEffectContext::shapePredictor();
    std::vector<std::uint32_t> indexes = personalIndexes;
    if (indexes.empty())
        indexes.assign(tuning->getFaceMaskIndexes().begin(), tuning->getFaceMaskIndexes().end());
    if (extendedRect)
        indexes.insert(indexes.end(), tuning->getFaceOutMaskIndexes().begin(), tuning->getFaceOutMaskIndexes().end());
    // A package without a mask has no animation, but the renderer wants one all the same.
    if (!animationDelegate)
        animationDelegate = std::make_unique<fm::AtlasFakeAnimationDelegate>();
    try {
        // The renderer owns the delegate from the call on, also when it throws.
        texturer = std::make_unique<fm::OpenGLAnimatedFaceTexturer>(
            indexes, maskImage, pivots, animationDelegate.release(), hasMask, hasDeformations);
        openGLRenderer = true;
    } catch (...) {
        // No usable OpenGL context (or one that failed while the mask was built): grounds only, as without a face.
        texturer = std::make_unique<FakeFaceTexturer>();
    }
    maskImage = QImage();
    pivots.clear();
    pivots.shrink_to_fit();
    renderThread = context->threadContext();
    initialized = true;
}

void FaceMaskEffect::Impl::drawMask(QImage* image, fm::FaceObject const& face)
{
    std::vector<fm::FaceObject> facesB{face};
    if (extendedRect) {
        facesB.front() = stretchToFrame ? fm::extendFaceToFrame(face)
                                        : fm::extendFaceToMaskQuad({extendLeft, extendRight, extendTop, extendBottom},
                                                                   face, double(image->width()) / image->height());
    }
    std::vector<fm::FaceObject> facesA = facesB;
    if (hasDeformations)
        facesA.front() = fm::deformFace(lines, pointModifications, image->width(), image->height(), facesB.front());
    // False leaves the frame as it was (faces outside it, an OpenGL failure); the renderer says why, once.
    texturer->drawFaceObjects(image, facesA, facesB);
}

void FaceMaskEffect::Impl::reportDrawFailure(char const* what)
{
    if (drawFailureLogged)
        return;
    drawFailureLogged = true;
    VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "A face mask was not drawn on a frame: " << what;
}

FaceMaskEffect::FaceMaskEffect(EffectHash const& hash, QString const& path)
    : AbstractEffect(EffectType::Vzv2FaceMask, EngineType::Face, hash), d(std::make_unique<Impl>())
{
    Json::Value const effect = fm::getEffectDocument(path);
    std::string const name = fm::extractString(effect, "name");
    Json::Value const properties = fm::getEffectPropertiesDocument(path);

    d->extendedRect = fm::extractFlag(properties, "need_extra_rect");
    d->stretchToFrame = fm::extractFlag(properties, "stretch_extra_rect_on_whole_frame");
    d->extendedRect = d->extendedRect || d->stretchToFrame;

    int const pivotsCount = FaceEffectContext::shapePredictor()->needPivotsCount();
    std::vector<unsigned> const personal = fm::extractPersonalIndexes(properties);
    unsigned const largest = personal.empty() ? 0 : *std::max_element(personal.begin(), personal.end());
    if (pivotsCount <= 0 || largest >= unsigned(pivotsCount))
        throw std::runtime_error("Too large index in personal indexes!!!");
    d->personalIndexes.assign(personal.begin(), personal.end());

    Json::Value const faceMaskData = fm::memberOf(properties, "face_mask_data");
    if (faceMaskData.isObject())
        d->loadMask(faceMaskData, path, pivotsCount);

    Json::Value const faceDeformations = fm::memberOf(properties, "face_deformations");
    if (faceDeformations.isObject())
        d->loadDeformations(faceDeformations, d->extendedRect ? pivotsCount + fm::kBorderPointCount : pivotsCount);

    if (!d->hasMask && !d->hasDeformations)
        throw std::runtime_error("Creating effect does not consist a face mask data and a face deformation data!");

    d->grounds = std::make_unique<fm::GroundsApplier>(fm::memberOf(properties, "backgrounds"),
                                                      fm::memberOf(properties, "foregrounds"));

    // Made last: a package that fails to load is no use of the effect, and the metric records on destruction.
    d->usageMetric = std::make_unique<metrics::Action>(
        QString::fromStdString(name), metrics::ActionTrackingType::Duration, QStringLiteral("face_masks"));
}

FaceMaskEffect::~FaceMaskEffect()
{
    if (d->texturer && d->renderThread) {
        // The renderer's OpenGL objects belong to the drawing thread's context. The job holds a plain pointer: if
        // the context drops it unrun, the renderer is left rather than deleted where no context of its is current.
        fm::FaceTexturerAbstract* const texturer = d->texturer.release();
        core::misc::leak_check::leftOnPurpose(texturer);
        d->renderThread->runAsynchronously([texturer] { delete texturer; });
    } else if (d->openGLRenderer && !QOpenGLContext::currentContext()) {
        // Drawn by a thread that gave no thread context, and destroyed where no OpenGL context is current: deleting
        // the OpenGL objects here would call into a context that is gone. Left, as a dropped job leaves it.
        VZ_LOG(P7::Debug, vz::log::Channel::Effects)
            << "A face mask's renderer is left: no OpenGL context to release it on";
        core::misc::leak_check::leftOnPurpose(d->texturer.release());
    }
}

void FaceMaskEffect::draw(QImage* image, VideoBoxEffectContext* context)
{
    if (!image || image->isNull() || image->width() <= 0 || image->height() <= 0 || !context)
        return;
    if (!d->initialized)
        d->buildRenderer(context);

    fm::FaceObject face;
    if (FaceEffectContext* const faces = context->faceEffectContext()) {
        try {
            face = faces->getFaceObjects();
        } catch (std::exception const& error) {
            // A tracking failure must not reach the video thread: the frame counts as one without a face.
            d->reportDrawFailure(error.what());
            face = fm::FaceObject();
        }
    }

    d->grounds->applyBackgrounds(image, face);
    if (!face.points.empty()) {
        try {
            d->drawMask(image, face);
        } catch (std::exception const& error) {
            // A face that cannot be laid out (a box that left the frame, too few landmarks): no mask this frame.
            d->reportDrawFailure(error.what());
        } catch (...) {
            d->reportDrawFailure("unknown failure");
        }
    }
    d->grounds->applyForegrounds(image, face);
}

} // namespace core::video::effects::vzv2
