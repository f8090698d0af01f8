/*
 * Loads the mask tuning from an embedded JSON resource while constructing, and the landmark model
 * later on a background worker. The tuning is checked as it is read and does not change
 * afterwards, so the getters hand out references without a lock. The atomic state is what ties the
 * threads together: initAsync() claims the loading state, the worker fills the model and then
 * stores the outcome. predictFace() passes straight to that model, so a caller has to have seen
 * isInited() first.
 */
#include "libcore/video/effects/face/shape_predictor_capsule.h"

#include "libcore/video/effects/face/background_task.h"
#include "libcore/video/effects/face/face_detection.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

// The tuning lives in a static library, whose resources the linker would drop unless something refers to them.
static void initFaceResources()
{
    // The macro declares a function at the scope where it is used, so it has to stand outside
    // every namespace; hence this global helper.
    Q_INIT_RESOURCE(face);
}

namespace core::video::effects::face_modifications {

namespace {

enum State : int
{
    NotInited = 0,
    Initializing = 1,
    Inited = 2,
    Error = 3
};

// The flag chooses which type is demanded, a list or a number. The result refers into root, so it
// must not outlive the parsed document. Membership is tested before the key is read, so an absent
// field gets the named error.
Json::Value const& field(Json::Value const& root, char const* key, bool array)
{
    if (!root.isObject() || !root.isMember(key) || (array ? !root[key].isArray() : !root[key].isNumeric()))
        throw std::runtime_error(std::string("Error with extracting field with name \"") + key + "\" is occurred!");
    return root[key];
}

std::vector<unsigned int> readIndexes(Json::Value const& root, char const* key)
{
    Json::Value const& array = field(root, key, true);
    std::vector<unsigned int> indexes;
    indexes.reserve(array.size());
    for (Json::Value const& value : array) {
        // Refuses negative numbers, fractions and values too large for an unsigned int, so the
        // conversion below cannot change the value.
        if (!value.isIntegral() || !value.isUInt())
            throw std::runtime_error("Invalid type");
        indexes.push_back(value.asUInt());
    }
    return indexes;
}

std::vector<ShapePredictorCapsule::IndexRange> readRanges(Json::Value const& root, char const* key)
{
    Json::Value const& array = field(root, key, true);
    std::vector<ShapePredictorCapsule::IndexRange> ranges;
    for (Json::Value const& value : array) {
        // Exactly two ints are required: [27, 36] becomes the pair (27, 36), which stands for
        // points 27 to 35.
        if (!value.isArray() || value.size() != 2 || !value[0].isInt() || !value[1].isInt())
            throw std::runtime_error("Invalid type");
        ranges.emplace_back(value[0].asInt(), value[1].asInt());
    }
    return ranges;
}

} // namespace

struct ShapePredictorCapsule::Impl
{
    face_detection::ShapePredictor model;
    // Guards the model above: other threads may use it only after reading Inited here.
    std::atomic<int> state{NotInited};
    std::vector<IndexRange> quicklyRanges;
    std::vector<IndexRange> slowRanges;
    double quicklyEdge = 0;
    double slowEdge = 0;
    // These four landmark indexes are fixed here; the constructor does not read them from the
    // JSON.
    unsigned int leftTemple = 0;
    unsigned int rightTemple = 16;
    unsigned int leftEdge = 36;
    unsigned int rightEdge = 45;
    std::vector<unsigned int> maskIndexes;
    std::vector<unsigned int> outMaskIndexes;
    // One more than the greatest mask index, so a point list of this size covers the whole mask.
    int pivotsCount = 0;
    QString modelPath;
};

ShapePredictorCapsule::ShapePredictorCapsule(QString const& modelPath) : d(std::make_shared<Impl>())
{
    d->modelPath = modelPath;
    // Has to run before the file is opened, because the ":/" path exists only once the resource is
    // registered.
    initFaceResources();
    QFile file(QStringLiteral(":/shape_predictor.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("File not open");
    QByteArray const text = file.readAll();
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(text.constData(), text.constData() + text.size(), root, false))
        throw std::runtime_error("File not parsed");

    d->maskIndexes = readIndexes(root, "mask_indexes");
    d->outMaskIndexes = readIndexes(root, "face_out_mask_indexes");
    d->quicklyEdge = field(root, "quickly_noise_dec_edge", false).asDouble();
    d->slowEdge = field(root, "slow_noise_dec_edge", false).asDouble();
    d->quicklyRanges = readRanges(root, "quickly_noize_dec_ranges");
    d->slowRanges = readRanges(root, "slow_noize_dec_ranges");
    if (d->maskIndexes.empty())
        throw std::runtime_error("Invalid type");
    // max_element on an empty list returns the end iterator, which must not be dereferenced, so
    // the empty check comes first. A greatest index of 102 gives 103.
    d->pivotsCount = int(*std::max_element(d->maskIndexes.begin(), d->maskIndexes.end())) + 1;
}

ShapePredictorCapsule::~ShapePredictorCapsule() = default;

void ShapePredictorCapsule::initAsync()
{
    initAsync(d->modelPath);
}

void ShapePredictorCapsule::initAsync(QString const& path)
{
    // The boxes share the capsule and may ask from several render threads at once: the step into the loading state
    // is taken by one of them only, so the model is never read by two workers at a time.
    int state = d->state.load();
    // When two threads both read NotInited, one exchange succeeds; the other fails, reloads
    // Initializing into the local variable and returns on the next pass. The weak form may also
    // fail for no reason, which the loop absorbs. Error and Inited pass as well, so a later call
    // loads again.
    do {
        if (state == Initializing)
            return;
    } while (!d->state.compare_exchange_weak(state, Initializing));
    if (!QFileInfo(path).isFile()) {
        d->state.store(Error);
        return;
    }
    // The task keeps the record alive, so a capsule destroyed at exit while the model loads is no danger.
    std::shared_ptr<Impl> impl = d;
    // Both captures are copies, since the caller's path may be gone by the time the worker runs.
    runInBackground([impl, path] {
        bool ok = false;
        // An exception counts as a failed load. If it escaped, the state would stay Initializing
        // and later calls would return without trying again.
        try {
            ok = impl->model.initialize(path);
        } catch (...) {
        }
        // Must remain the last step: this store makes the finished model visible to a thread that
        // then reads Inited.
        impl->state.store(ok ? Inited : Error);
    });
}

bool ShapePredictorCapsule::isNotInited() const
{
    return d->state.load() == NotInited;
}

bool ShapePredictorCapsule::isInitializing() const
{
    return d->state.load() == Initializing;
}

bool ShapePredictorCapsule::isInited() const
{
    return d->state.load() == Inited;
}

bool ShapePredictorCapsule::errorOccurred() const
{
    return d->state.load() == Error;
}

std::vector<unsigned int> const& ShapePredictorCapsule::getFaceMaskIndexes() const
{
    return d->maskIndexes;
}

std::vector<unsigned int> const& ShapePredictorCapsule::getFaceOutMaskIndexes() const
{
    return d->outMaskIndexes;
}

std::vector<ShapePredictorCapsule::IndexRange> const& ShapePredictorCapsule::quicklyNoiseDecrements() const
{
    return d->quicklyRanges;
}

std::vector<ShapePredictorCapsule::IndexRange> const& ShapePredictorCapsule::slowNoiseDecrements() const
{
    return d->slowRanges;
}

double ShapePredictorCapsule::quicklyNoiseDecEdge() const
{
    return d->quicklyEdge;
}

double ShapePredictorCapsule::slowNoiseDecEdge() const
{
    return d->slowEdge;
}

int ShapePredictorCapsule::needPivotsCount() const
{
    return d->pivotsCount;
}

unsigned int ShapePredictorCapsule::leftTempleIndex() const
{
    return d->leftTemple;
}

unsigned int ShapePredictorCapsule::rightTempleIndex() const
{
    return d->rightTemple;
}

unsigned int ShapePredictorCapsule::leftEdgeIndex() const
{
    return d->leftEdge;
}

unsigned int ShapePredictorCapsule::rightEdgeIndex() const
{
    return d->rightEdge;
}

std::vector<QPoint> ShapePredictorCapsule::predictFace(QImage const& image, QRect const& rect) const
{
    return d->model.predictShape(image, rect);
}

} // namespace core::video::effects::face_modifications
