#include "libcore/video/effects/face/classic_face_detector.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/effects/face/classic_face_cascades.h"
#include "libcore/video/effects/face/face_description.h"

#include <QImage>
#include <QPointF>
#include <QSize>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace core::video::effects {

namespace {

// All detection and tracking runs on a copy of this width.
constexpr int SmallWidth = 320;
// A frame so narrow and tall that its copy would need more rows than this is not a camera picture; refusing it
// keeps the copy's memory bounded whatever a source delivers.
constexpr int MaxSmallHeight = 2048;

constexpr int MaxCorners = 10;
constexpr double DriftLimit = 2.5;

struct EyePair
{
    cv::Point2d left;
    cv::Point2d right;
};

// The angle of (dx, dy) measured so that a vector pointing up in the image (negative y) has a positive angle.
double signedAngle(cv::Point2d const& v)
{
    double const length = std::hypot(v.x, v.y);
    if (length == 0.0)
        return 0.0;
    double const angle = std::acos(std::clamp(v.x / length, -1.0, 1.0));
    return v.y > 0.0 ? -angle : angle;
}

double distance(cv::Point2d const& a, cv::Point2d const& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

cv::Point2d toDouble(cv::Point2f const& p)
{
    return {p.x, p.y};
}

// The centroids of the upper half of the points (the first n/2 of a list sorted by y) and of the rest.
std::pair<cv::Point2d, cv::Point2d> groupCentroids(std::vector<cv::Point2f> const& points)
{
    std::size_t const upper = points.size() / 2;
    cv::Point2d m1;
    cv::Point2d m2;
    for (std::size_t i = 0; i < points.size(); ++i)
        (i < upper ? m1 : m2) += toDouble(points[i]);
    m1 *= 1.0 / static_cast<double>(upper);
    m2 *= 1.0 / static_cast<double>(points.size() - upper);
    return {m1, m2};
}

// For each point, its distance to the centroid of all the other points.
std::vector<double> distancesToOthers(std::vector<cv::Point2f> const& points)
{
    std::vector<double> result;
    if (points.size() < 2)
        return std::vector<double>(points.size(), 0.0);
    cv::Point2d sum;
    for (auto const& p : points)
        sum += toDouble(p);
    double const others = static_cast<double>(points.size() - 1);
    result.reserve(points.size());
    for (auto const& p : points)
        result.push_back(distance(toDouble(p), (sum - toDouble(p)) * (1.0 / others)));
    return result;
}

bool loadCascade(cv::CascadeClassifier& cascade, QString const& path)
{
    try {
        return cascade.load(path.toUtf8().toStdString()) && !cascade.empty();
    } catch (cv::Exception const&) {
        // A damaged file makes OpenCV's parser throw; to the caller it is as missing as an absent one.
        return false;
    }
}

} // namespace

struct FaceDetector::Impl
{
    double scale = 1.0;
    cv::CascadeClassifier faceCascade;
    cv::CascadeClassifier eyeCascade;

    QSize frameSize{0, 0};
    cv::Mat small;
    cv::Mat grey;
    cv::Mat previousGrey;
    std::vector<cv::Mat> previousPyramid;
    std::vector<cv::Mat> currentPyramid;

    std::vector<cv::Point2f> previousPoints;
    std::vector<cv::Point2f> currentPoints;

    bool needDetection = true;
    // The previous pyramid was built by the last tracking step and can be used as it is.
    bool previousPyramidReady = false;

    // Per eye: its distance from the upper centroid relative to the centroids' distance, and its direction seen
    // from the upper centroid relative to the axis between the centroids.
    double ratio[2] = {0.0, 0.0};
    double angleOffset[2] = {0.0, 0.0};
    std::vector<double> referenceDistances;

    void rebuildImages(QSize const& size);
    bool findFace(cv::Rect& face, EyePair& eyes);
    bool findEye(cv::Rect const& region, cv::Point2d& eye);
    bool setUpFeatures(cv::Rect const& face, EyePair const& eyes);
    EyePair track();
    bool trackingHolds() const;
};

void FaceDetector::Impl::rebuildImages(QSize const& size)
{
    scale = static_cast<double>(static_cast<float>(size.width()) / static_cast<float>(SmallWidth));
    int const smallHeight = static_cast<int>(size.height() / scale);
    frameSize = size;
    small.create(smallHeight, SmallWidth, CV_8UC4);
    // New images start black rather than with whatever the memory held.
    grey = cv::Mat::zeros(smallHeight, SmallWidth, CV_8UC1);
    previousGrey = cv::Mat::zeros(smallHeight, SmallWidth, CV_8UC1);
    previousPyramid.clear();
    currentPyramid.clear();
    previousPyramidReady = false;
    // Points found on a copy of another height would be followed on the wrong rows: start over with a detection.
    previousPoints.clear();
    currentPoints.clear();
    referenceDistances.clear();
    needDetection = true;
}

bool FaceDetector::Impl::findEye(cv::Rect const& region, cv::Point2d& eye)
{
    std::vector<cv::Rect> found;
    eyeCascade.detectMultiScale(grey(region), found, 2.0, 0, 0, cv::Size(8, 8), cv::Size());
    if (found.empty())
        return false;
    // The lowest eye of the region: an eyebrow or a fold of the lid above the eye is found too.
    auto const lowest = std::max_element(found.begin(), found.end(), [](cv::Rect const& a, cv::Rect const& b) {
        return a.y + a.height / 2 < b.y + b.height / 2;
    });
    eye = cv::Point2d(region.x + lowest->x + lowest->width / 2, region.y + lowest->y + lowest->height / 2);
    return true;
}

bool FaceDetector::Impl::findFace(cv::Rect& face, EyePair& eyes)
{
    std::vector<cv::Rect> faces;
    faceCascade.detectMultiScale(grey, faces, 1.5, 0, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(32, 48), cv::Size());
    cv::Rect const bounds(0, 0, grey.cols, grey.rows);
    for (auto const& candidate : faces) {
        int const x = candidate.x;
        int const y = candidate.y;
        int const w = candidate.width;
        int const h = candidate.height;
        cv::Rect const leftRegion = cv::Rect(x, y + h / 4, w / 2, h / 3) & bounds;
        cv::Rect const rightRegion = cv::Rect(x + w / 2, y + h / 4, w / 2, h / 3) & bounds;
        if (leftRegion.empty() || rightRegion.empty())
            continue;
        EyePair pair;
        if (findEye(leftRegion, pair.left) && findEye(rightRegion, pair.right)) {
            face = candidate;
            eyes = pair;
            return true;
        }
    }
    return false;
}

bool FaceDetector::Impl::setUpFeatures(cv::Rect const& face, EyePair const& eyes)
{
    cv::Rect const region = cv::Rect(face.x + face.width / 4, face.y, face.width - 2 * (face.width / 4), face.height) &
                            cv::Rect(0, 0, grey.cols, grey.rows);
    if (region.width < 3 || region.height < 3)
        return false;

    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(grey(region), corners, MaxCorners, 0.05, 10.0, cv::noArray(), 3, false, 0.04);
    for (auto& corner : corners)
        corner += cv::Point2f(static_cast<float>(region.x), static_cast<float>(region.y));
    // The corners are refined on the whole picture: OpenCV wants 35 pixels each way around a 15-pixel search
    // window, more than the middle of a small face is wide.
    cv::Size const window(15, 15);
    if (!corners.empty() && grey.cols >= 2 * window.width + 5 && grey.rows >= 2 * window.height + 5) {
        cv::cornerSubPix(
            grey, corners, window, cv::Size(-1, -1),
            cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, static_cast<double>(0.03f)));
    }

    std::vector<cv::Point2f> points;
    for (auto const& corner : corners) {
        bool const known = std::any_of(points.begin(), points.end(), [&](cv::Point2f const& p) {
            return static_cast<int>(p.x) == static_cast<int>(corner.x) &&
                   static_cast<int>(p.y) == static_cast<int>(corner.y);
        });
        if (!known)
            points.push_back(corner);
    }
    if (points.size() < 3)
        return false;
    std::stable_sort(points.begin(), points.end(),
                     [](cv::Point2f const& a, cv::Point2f const& b) { return a.y < b.y; });

    auto const [m1, m2] = groupCentroids(points);
    double const axisAngle = signedAngle(m1 - m2);
    double const axisLength = distance(m1, m2);
    if (axisLength == 0.0)
        return false;
    cv::Point2d const eyePoints[2] = {eyes.left, eyes.right};
    for (int e = 0; e < 2; ++e) {
        ratio[e] = distance(eyePoints[e], m1) / axisLength;
        angleOffset[e] = signedAngle(m1 - eyePoints[e]) - axisAngle;
    }

    // The first tracking step runs against a blank previous picture, in which nothing can be followed, so every
    // feature keeps its place and the eyes stay where the detection put them.
    previousGrey.setTo(0);
    previousPyramid.clear();
    currentPyramid.clear();
    previousPyramidReady = false;
    previousPoints = points;
    currentPoints = points;
    referenceDistances = distancesToOthers(points);
    return true;
}

EyePair FaceDetector::Impl::track()
{
    cv::Size const window(20, 20);
    int const maxLevel = 2;
    if (!previousPyramidReady)
        cv::buildOpticalFlowPyramid(previousGrey, previousPyramid, window, maxLevel, true);
    cv::buildOpticalFlowPyramid(grey, currentPyramid, window, maxLevel, true);

    std::vector<unsigned char> status;
    cv::calcOpticalFlowPyrLK(
        previousPyramid, currentPyramid, previousPoints, currentPoints, status, cv::noArray(), window, maxLevel,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 260, static_cast<double>(0.001f)), 0);
    previousPyramidReady = true;
    for (std::size_t i = 0; i < currentPoints.size(); ++i) {
        if (i >= status.size() || status[i] == 0)
            currentPoints[i] = previousPoints[i];
    }

    auto const [m1, m2] = groupCentroids(currentPoints);
    double const axisAngle = signedAngle(m1 - m2);
    double const axisLength = distance(m1, m2);
    EyePair eyes;
    cv::Point2d* const eyePoints[2] = {&eyes.left, &eyes.right};
    for (int e = 0; e < 2; ++e) {
        double const theta = angleOffset[e] + axisAngle;
        *eyePoints[e] = m1 + cv::Point2d(-std::cos(theta), std::sin(theta)) * (ratio[e] * axisLength);
    }

    // The current picture, pyramid and points become the previous ones of the next frame; the old previous
    // buffers are reused for the next frame's current ones.
    cv::swap(previousGrey, grey);
    std::swap(previousPyramid, currentPyramid);
    std::swap(previousPoints, currentPoints);
    return eyes;
}

bool FaceDetector::Impl::trackingHolds() const
{
    if (previousPoints.empty() || previousPoints.size() != referenceDistances.size())
        return previousPoints.empty();
    auto const current = distancesToOthers(previousPoints);
    double smallest = std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (std::size_t i = 0; i < current.size(); ++i) {
        double ratioToReference;
        if (referenceDistances[i] > 0.0)
            ratioToReference = current[i] / referenceDistances[i];
        else
            // A point that sat exactly on the centroid of the others has no spread of its own to compare with.
            ratioToReference = current[i] == 0.0 ? 1.0 : std::numeric_limits<double>::infinity();
        smallest = std::min(smallest, ratioToReference);
        largest = std::max(largest, ratioToReference);
    }
    return !(largest > DriftLimit * smallest);
}

FaceDetector::FaceDetector()
    : FaceDetector(core::misc::openCvCascadesFolder() + QStringLiteral("face.xml"),
                   core::misc::openCvCascadesFolder() + QStringLiteral("eye.xml"))
{}

FaceDetector::FaceDetector(QString const& faceCascadePath, QString const& eyeCascadePath) : d(std::make_unique<Impl>())
{
    if (!loadCascade(d->faceCascade, faceCascadePath) || !loadCascade(d->eyeCascade, eyeCascadePath))
        throw std::runtime_error("OpenCv cascades are missing.");
}

FaceDetector::~FaceDetector() = default;

FaceDescription FaceDetector::detect(QImage const* frame)
{
    FaceDescription description;
    if (frame == nullptr || frame->isNull())
        return description;
    QSize const size = frame->size();
    double const scale = static_cast<double>(static_cast<float>(size.width()) / static_cast<float>(SmallWidth));
    double const smallHeight = size.height() / scale;
    if (!(smallHeight >= 1.0) || smallHeight > MaxSmallHeight)
        return description;

    try {
        QImage converted;
        QImage const* pixels = frame;
        auto const format = frame->format();
        if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32 &&
            format != QImage::Format_ARGB32_Premultiplied) {
            converted = frame->convertToFormat(QImage::Format_ARGB32);
            if (converted.isNull())
                return description;
            pixels = &converted;
        }

        if (size != d->frameSize)
            d->rebuildImages(size);

        // The frame's pixels are only read, so OpenCV looks at them in place.
        cv::Mat const header(size.height(), size.width(), CV_8UC4, const_cast<uchar*>(pixels->constBits()),
                             static_cast<std::size_t>(pixels->bytesPerLine()));
        cv::resize(header, d->small, d->small.size(), 0, 0, cv::INTER_AREA);
        cv::cvtColor(d->small, d->grey, cv::COLOR_BGRA2GRAY);
        cv::equalizeHist(d->grey, d->grey);

        EyePair eyes;
        if (d->needDetection) {
            cv::Rect face;
            EyePair found;
            if (d->findFace(face, found) && d->setUpFeatures(face, found))
                d->needDetection = false;
        }
        if (!d->needDetection)
            eyes = d->track();

        description.leftEye = QPointF(eyes.left.x * d->scale, eyes.left.y * d->scale);
        description.rightEye = QPointF(eyes.right.x * d->scale, eyes.right.y * d->scale);
        description.featurePoints.reserve(static_cast<int>(d->previousPoints.size()));
        for (auto const& p : d->previousPoints)
            description.featurePoints.append(QPointF(p.x * d->scale, p.y * d->scale));

        if (!d->trackingHolds())
            d->needDetection = true;
    } catch (std::exception const& error) {
        // The video thread must go on drawing: an OpenCV failure on one frame costs that frame's face only.
        VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Classic face detection failed: " << error.what();
        d->needDetection = true;
        return FaceDescription();
    }
    return description;
}

} // namespace core::video::effects
