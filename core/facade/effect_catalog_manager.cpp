#include "core/facade/effect_catalog.h"

#include "libcore/misc/urls.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/network_files_downloader.h"
#include "libcore/video/effects/dependency_resolver.h"
#include "libcore/video/effects/explorer.h"

#include <QUrl>

namespace core::facade {

namespace {

using core::network::NetworkFilesDownloader;
using core::video::effects::Explorer;

Explorer* explorer()
{
    return Explorer::isInitialized() ? Explorer::instance() : nullptr;
}

int const moduleMaxRedirects = 5;

QString const moduleDownloaderName = QStringLiteral("vz_face_module_downloader");

// https anywhere the settings point, http only to this machine (the tests' servers): the module is code the effects
// run, and an address in clear could be answered by anyone on the way.
bool acceptedModuleAddress(QUrl const& url)
{
    return core::urls::isSafeServiceAddress(url, QLatin1String("https"), QLatin1String("http"));
}

} // namespace

bool EffectCatalog::addEffectToPack(QString const& path, int packId)
{
    Explorer* catalogue = isAvailable() ? explorer() : nullptr;
    if (!catalogue)
        return false;
    catalogue->addEffect(path, packId);
    return true;
}

EffectCatalog::ModuleDownloadStart EffectCatalog::startFaceModuleDownload(core::video::effects::EffectHash const& hash)
{
    if (isFaceModuleDownloading())
        return ModuleDownloadStart::AlreadyRunning;
    Explorer* catalogue = isAvailable() ? explorer() : nullptr;
    auto* const resolver = catalogue ? catalogue->dependencyResolver() : nullptr;
    if (!resolver || dependencyOf(hash) != EffectDependency::FaceModelMissing)
        return ModuleDownloadStart::NotNeeded;
    if (!acceptedModuleAddress(QUrl(core::misc::urls::shapePredictorZip(), QUrl::StrictMode)))
        return ModuleDownloadStart::AddressRefused;
    if (!resolver->hasEnoughDiskSpace(hash))
        return ModuleDownloadStart::NoDiskSpace;

    // An earlier downloader that ended is still a child until its deletion runs: it is not the running one.
    for (auto* const old : findChildren<NetworkFilesDownloader*>(moduleDownloaderName, Qt::FindDirectChildrenOnly))
        old->setObjectName(QString());
    auto* const downloader = new NetworkFilesDownloader(resolver->downloader(hash));
    downloader->setParent(this);
    downloader->setObjectName(moduleDownloaderName);
    // The module's host may move it about its own site, not hand it to another one.
    downloader->setSameOriginRedirects(moduleMaxRedirects);
    connect(downloader, &NetworkFilesDownloader::downloadingProgressChanged, this,
            &EffectCatalog::faceModuleDownloadProgressChanged);
    auto const finish = [this, downloader](bool success) {
        int const error = success ? 0 : downloader->lastError();
        downloader->setObjectName(QString());
        downloader->deleteLater();
        emit faceModuleDownloadFinished(success, success ? 0 : (error == 0 ? moduleErrorTransfer : error));
    };
    connect(downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully, this, [finish] { finish(true); });
    connect(downloader, &NetworkFilesDownloader::downloadingFinishedIncorrectly, this, [finish] { finish(false); });
    downloader->downloadUnpackAndSave();
    return ModuleDownloadStart::Started;
}

bool EffectCatalog::isFaceModuleDownloading() const
{
    auto* const downloader = findChild<NetworkFilesDownloader*>(moduleDownloaderName, Qt::FindDirectChildrenOnly);
    return downloader && downloader->isRunning();
}

double EffectCatalog::faceModuleDownloadProgress() const
{
    auto* const downloader = findChild<NetworkFilesDownloader*>(moduleDownloaderName, Qt::FindDirectChildrenOnly);
    return downloader && downloader->isRunning() ? downloader->totalProgress() : 0.0;
}

} // namespace core::facade
