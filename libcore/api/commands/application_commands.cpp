#include "libcore/api/commands/application_commands.h"

#include "core/core/core.h"
#include "libcore/api/lookups.h"
#include "libcore/api/results/results.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/misc/files.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/transition/transition.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QVector>

namespace core::api::commands {

namespace {

QString internalError()
{
    return QString::fromLatin1(errors::kInternalError);
}

// Null when the settings root has no video group.
core::settings::Video* videoSettings()
{
    core::settings::Settings* const settings = core::settings::globalSettings();
    return settings ? settings->video() : nullptr;
}

} // namespace

void ExitApplication::execute(core::Core* core)
{
    if (!core) {
        emitResult(internalError());
        return;
    }
    emitResult();
    // Queued, with the root as context: the answer leaves before the quit takes hold, and a root gone by then
    // is not called.
    QMetaObject::invokeMethod(
        core, [core] { core->onExitApplication(); }, Qt::QueuedConnection);
}

void GetApplicationSources::execute(core::Core*)
{
    QVector<QString> captions;
    for (core::misc::window::WindowInfo const& window : core::misc::window::enumerate())
        captions.append(window.caption);
    emitResult(QSharedPointer<results::ApplicationSources>::create(self(), std::move(captions)));
}

void GetAuthorizationState::execute(core::Core* core)
{
    auto* const client = core ? core->webClient() : nullptr;
    int const status = client ? int(client->status()) : int(core::network::web::api::Client::Unauthorized);
    emitResult(QSharedPointer<results::AuthorizationState>::create(self(), status));
}

void GetAvailableWebcams::execute(core::Core*)
{
    QStringList names;
    // instance() throws without an explorer; no explorer means no camera to offer.
    if (core::media::camera::Explorer::isInitialized())
        names = core::media::camera::Explorer::instance()->cameraNames();
    emitResult(QSharedPointer<results::AvailableWebcams>::create(self(), std::move(names)));
}

void GetCurrentResolution::execute(core::Core* core)
{
    core::video::ICore* const video = core ? core->videoCore() : nullptr;
    if (!video) {
        emitResult(internalError());
        return;
    }
    emitResult(QSharedPointer<results::CurrentResolution>::create(self(), video->resolutionType()));
}

void GetUiState::execute(core::Core* core)
{
    if (!core) {
        emitResult(internalError());
        return;
    }
    emitResult(QSharedPointer<results::UiState>::create(self(), !core->isMainWindowVisible()));
}

void GetVideoResolutions::execute(core::Core* core)
{
    core::settings::Video* const settings = core ? videoSettings() : nullptr;
    if (!settings) {
        emitResult(internalError());
        return;
    }
    QVector<core::video::resolution::Type> enabled;
    for (core::video::resolution::Type const type : core::video::resolution::types()) {
        if (settings->isResolutionEnabled(type))
            enabled.append(type);
    }
    emitResult(QSharedPointer<results::VideoResolutions>::create(self(), std::move(enabled)));
}

void HideOrShowUi::execute(core::Core* core)
{
    if (!core) {
        emitResult(internalError());
        return;
    }
    bool const alreadyAsAsked = m_hidden == !core->isMainWindowVisible();
    emitResult();
    if (alreadyAsAsked)
        return;
    // The window toggles in a later turn of the event loop, after the answer is out.
    QMetaObject::invokeMethod(
        core, [core] { emit core->showOrHideUi(); }, Qt::QueuedConnection);
}

void Login::execute(core::Core* core)
{
    using core::network::web::api::Client;
    Client* const client = core ? core->webClient() : nullptr;
    if (!client) {
        emitResult(internalError());
        return;
    }
    if (client->status() == Client::Authorized &&
        client->authorizationType() == core::network::web::api::AuthorizationType::Password &&
        client->lastUsernameUsedToLogin() == m_account) {
        emitResult();
        return;
    }
    auto* const command = new core::network::web::api::LoginCommand(m_account, m_password);
    if (!client->pushCommand(command)) {
        delete command;
        emitResult(internalError());
        return;
    }
    emitResult();
}

void Logout::execute(core::Core* core)
{
    using core::network::web::api::Client;
    Client* const client = core ? core->webClient() : nullptr;
    if (!client) {
        emitResult(internalError());
        return;
    }
    if (client->status() == Client::Unauthorized) {
        emitResult();
        return;
    }
    auto* const command = new core::network::web::api::LogoutCommand(client->accessToken());
    if (!client->pushCommand(command)) {
        delete command;
        emitResult(internalError());
        return;
    }
    emitResult();
}

void SaveImage::execute(core::Core* core)
{
    auto const index = low32(m_index);
    QString error;
    core::video::box::IBox* const box = findVideoBox(core, m_index, error);
    if (!box) {
        emitResult(error);
        return;
    }

    // The folder is the client's, who cannot know this program's working folder: an empty or relative one would
    // land the still wherever the program was started.
    if (m_path.isEmpty() || QDir::isRelativePath(m_path)) {
        emitResult(QString::fromLatin1(errors::kCantSaveImage));
        return;
    }

    QImage image(box->previewSize(), QImage::Format_ARGB32_Premultiplied);
    // A box that has rendered nothing yet gives a null image, which cannot be saved below.
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        box->drawPreview(&painter, QRectF(0, 0, image.width(), image.height()));
    }

    QString const name =
        QStringLiteral("captured_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString const path = core::misc::generateUniquePath(m_path, name, QStringLiteral(".jpg"));
    if (image.isNull() || !image.save(path, "jpg")) {
        emitResult(QString::fromLatin1(errors::kCantSaveImage));
        return;
    }
    emitResult(QSharedPointer<results::SavedImage>::create(self(), index, path));
}

void SetTransitionType::execute(core::Core* core)
{
    core::video::ICore* const video = core ? core->videoCore() : nullptr;
    core::video::box::ICollection* const collection = video ? video->boxCollection() : nullptr;
    core::video::transition::Transition* const transition = collection ? collection->transition() : nullptr;
    if (!transition) {
        emitResult(internalError());
        return;
    }
    // A name the protocol does not know arrives as a type past the table; it becomes the plain cut, so that
    // nothing downstream ever looks such a value up.
    core::video::transition::Type type = m_type;
    if (!core::video::transition::typeList().contains(type))
        type = core::video::transition::Type::Cut;
    transition->setType(type);
    transition->setDuration(m_duration);
    emitResult();
}

void SetVideoResolution::execute(core::Core* core)
{
    core::settings::Video* const settings = core ? videoSettings() : nullptr;
    if (!settings) {
        emitResult(internalError());
        return;
    }
    if (!settings->isResolutionEnabled(m_resolution)) {
        emitResult(QString::fromLatin1(errors::kResolutionIsDisabled));
        return;
    }
    core::video::ICore* const video = core->videoCore();
    // The video core refuses while a consumer of the output cannot take a new frame size; that is no success.
    if (!video || !video->setResolutionType(m_resolution)) {
        emitResult(internalError());
        return;
    }
    emitResult();
}

} // namespace core::api::commands
