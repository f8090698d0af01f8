#include "libcore/video/effects/dependency_resolver.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/vzv2/info.h"
#ifdef VZ_RESOLVER_HAVE_VZV1
#include "libcore/video/effects/vzv1/info.h"
#endif
#ifdef VZ_RESOLVER_HAVE_VZE
#include "libcore/video/effects/vze/info.h"
#endif

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QStorageInfo>
#include <QStringList>
#include <QUrl>

#include <exception>

namespace core::video::effects {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Effects;
// Where Debian's libdlib-data puts the landmark model.
QString const defaultSystemModelPath = QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
int const maxGroupDepth = GroupEffectFile::kMaxDepth;

// The kind the first package reader that accepts the file gives it; None when none does.
EngineType kindOf(QString const& path)
{
    if (path.isEmpty())
        return EngineType::None;
    // The thumbnail plays no part in the kind, so it is not decoded.
    try {
        return vzv2::generateInfoByEffectPath(path, true).type;
    } catch (std::exception const&) {
    }
#ifdef VZ_RESOLVER_HAVE_VZV1
    try {
        return vzv1::generateInfoByEffectPath(path, true).type;
    } catch (std::exception const&) {
    }
#endif
#ifdef VZ_RESOLVER_HAVE_VZE
    try {
        return vze::generateInfoByEffectPath(path, true).type;
    } catch (std::exception const&) {
    }
#endif
    return EngineType::None;
}

QVector<GroupEffectFile::InitItem> groupMembers(QString const& path)
{
    try {
        return GroupEffectFile::extractFromEffectData(path);
    } catch (std::exception const& e) {
        VZ_LOG(P7::Debug, logModule) << "Group effect " << path << " lists no members: " << e.what();
    }
    return {};
}

} // namespace

struct DepedencyResolver::Impl
{
    QSurfaceFormat format;
    Explorer* explorer = nullptr;
    QString systemModelPath = defaultSystemModelPath;

    QString pathOf(EffectHash const& hash) const { return explorer ? explorer->effectPath(hash) : QString(); }

    // Whether the file, or for a group any of its members, is a face-modification effect.
    bool needsModel(QString const& path, int depth) const
    {
        switch (kindOf(path)) {
        case EngineType::FaceModifications:
            return true;
        case EngineType::Group:
            if (depth >= maxGroupDepth)
                return false;
            for (auto const& member : groupMembers(path)) {
                if (needsModel(pathOf(member.hash), depth + 1))
                    return true;
            }
            return false;
        default:
            return false;
        }
    }

    // A record of the Groups category may carry its members' paths joined by ";" rather than one file.
    bool needsModel(Info const& info) const
    {
        QStringList const pieces = info.category == Groups ? info.path.split(QLatin1Char(';')) : QStringList{info.path};
        for (auto const& piece : pieces) {
            if (needsModel(piece, 0))
                return true;
        }
        return false;
    }

    Info infoOf(EffectHash const& hash) const { return explorer ? explorer->info(hash, false) : Info(); }
};

DepedencyResolver::DepedencyResolver(Explorer* explorer, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->explorer = explorer;
    // Without a graphical application (a command-line tool, a test without one) there is no OpenGL to probe.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        VZ_LOG(P7::Warning, logModule) << "No graphical application; face-modification effects cannot run";
        return;
    }
    QOpenGLContext context;
    QSurfaceFormat requested;
    requested.setVersion(3, 3);
    requested.setProfile(QSurfaceFormat::CoreProfile);
    context.setFormat(requested);
    if (context.create())
        d->format = context.format();
    else
        VZ_LOG(P7::Warning, logModule) << "No OpenGL context could be made; face-modification effects cannot run";
}

DepedencyResolver::~DepedencyResolver() = default;

int DepedencyResolver::checkDependecies(QString const& path) const
{
    return check(path, 0);
}

int DepedencyResolver::checkDependecies(EffectHash const& hash) const
{
    return check(d->pathOf(hash), 0);
}

int DepedencyResolver::check(QString const& path, int depth) const
{
    switch (kindOf(path)) {
    case EngineType::FaceModifications:
        return faceCheck();
    case EngineType::Group:
        if (depth >= maxGroupDepth)
            return nothingMissing;
        for (auto const& member : groupMembers(path)) {
            int const code = check(d->pathOf(member.hash), depth + 1);
            if (code != nothingMissing)
                return code;
        }
        return nothingMissing;
    default:
        return nothingMissing;
    }
}

int DepedencyResolver::faceCheck() const
{
    if (d->format.renderableType() == QSurfaceFormat::OpenGLES) {
        VZ_LOG(P7::Debug, logModule) << "Using OpenGL ES";
    } else if (d->format.majorVersion() < 3 || (d->format.majorVersion() == 3 && d->format.minorVersion() < 3)) {
        VZ_LOG(P7::Debug, logModule)
            << "Face Effect can not be created because opengl version is earlier than opengl 3.3";
        return openGlTooOld;
    }
    // The face tracker loads the system's model when the effect folder has none, so either will do.
    if (QFileInfo(getShapePredictorPath()).isFile() || QFileInfo(d->systemModelPath).isFile())
        return nothingMissing;
    return modelMissing;
}

network::NetworkFilesDownloader DepedencyResolver::downloader(Info const& info) const
{
    network::NetworkFilesDownloader files(nullptr);
    if (!d->needsModel(info))
        return files;
    QString const address = misc::urls::shapePredictorZip();
    // The archive is unpacked flat into the effect folder; the downloader refuses entry names that would leave it.
    if (!files.PushToDownload(QUrl(address, QUrl::TolerantMode), misc::effectFolder(), network::ArchiveType::Zip))
        VZ_LOG(P7::Warning, logModule) << "The landmark model cannot be downloaded from \"" << address << "\"";
    return files;
}

network::NetworkFilesDownloader DepedencyResolver::downloader(EffectHash const& hash) const
{
    return downloader(d->infoOf(hash));
}

bool DepedencyResolver::hasEnoughDiskSpace(Info const& info) const
{
    qint64 const needed = d->needsModel(info) ? modelDiskSpace : 0;
    // A folder that does not exist gives an invalid storage with no bytes available (-1).
    qint64 const available = QStorageInfo(misc::effectFolder()).bytesAvailable();
    return needed < available;
}

bool DepedencyResolver::hasEnoughDiskSpace(EffectHash const& hash) const
{
    return hasEnoughDiskSpace(d->infoOf(hash));
}

QString DepedencyResolver::getShapePredictorPath() const
{
    return misc::effectFolder() + QStringLiteral("shape_predictor.dat");
}

QString DepedencyResolver::systemModelPath() const
{
    return d->systemModelPath;
}

void DepedencyResolver::setSystemModelPath(QString const& path)
{
    d->systemModelPath = path;
}

QSurfaceFormat DepedencyResolver::openGlFormat() const
{
    return d->format;
}

} // namespace core::video::effects

#include "moc_dependency_resolver.cpp"
