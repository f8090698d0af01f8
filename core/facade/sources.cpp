/*
 * Lists what a layer can show, turns a chosen entry into a source object and passes engine changes
 * on as the facade's signals. The lists hand out plain values; makeSource() later checks kinds
 * such as windows, displays and NDI senders again, since an entry may have vanished meanwhile, and
 * answers null for a refused choice. Impl holds the engine root and the NDI subscription, which
 * follows the receivers of ndiSourcesChanged() by way of connectNotify(), disconnectNotify() and a
 * queued review. lookUpWebVideo() stands apart: it uses no facade state and blocks on the network.
 */
#include "core/facade/sources.h"

#include "core/core/core.h"
#include "core/facade/sources_p.h"
#include "libcore/im/contact.h"
#include "libcore/im/core.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/desktop/screen_capture.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/media/ndi/find/notifier.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/misc/youtube_stream_config.h"
#include "libcore/network/http.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaMethod>

#include <limits>
#include <stdexcept>

namespace core::facade {

namespace {

namespace sourceinfo = core::video::source::info;
using SourceKind = core::video::source::info::Type;

// The displays are enumerated on each call, and a name's place in the list is the number that
// screens() hands out and makeSource() takes back. A number therefore holds only while the
// displays stay as they were listed.
QStringList monitorNames()
{
    QStringList names;
    for (auto const& monitor : core::misc::monitor::enumerate())
        names << monitor.name;
    return names;
}

// isFile() is false for a folder and for a path that doesn't exist, so both are refused along with
// files the user may not read.
bool isReadableFile(QString const& path)
{
    QFileInfo const file(path);
    return file.isFile() && file.isReadable();
}

core::settings::IPCamera* ipCameraSettings(core::Core& root)
{
    core::settings::Settings* const settings = root.settings();
    return settings ? settings->ipcamera() : nullptr;
}

// A thumbnail of the video service is a JPEG of some hundred KiB at 1280 x 720 at most. The limits keep a broken
// or hostile answer from making the program hold, or decode, far more than that.
constexpr std::size_t kMaxThumbnailBytes = std::size_t(8) << 20;
constexpr int kMaxThumbnailSide = 8192;
// 16,777,216 pixels, about 64 MiB at four bytes each. The side limit alone would let 8192 x 8192
// through, four times as much; with both, 8192 x 2048 just passes and 8192 x 2049 is refused.
constexpr qint64 kMaxThumbnailPixels = qint64(16) << 20;

// Lets a flag set on another thread stop a running transfer: the HTTP code asks isCanceled(),
// which reads the flag afresh each time. The flag is borrowed and must outlive the transfer; a
// null one never cancels. Progress figures are ignored.
class CancelFlag : public core::network::ICurlProgressCallback
{
public:
    explicit CancelFlag(std::atomic<bool> const* flag) : m_flag(flag) {}
    void reportProgress(float, float) override {}
    bool isCanceled() const override { return m_flag && m_flag->load(); }

private:
    std::atomic<bool> const* const m_flag;
};

// Returns a decoded picture or throws; it never returns a null image. lookUpWebVideo() relies on
// that and catches whatever is thrown here.
QImage downloadThumbnail(QString const& address, std::atomic<bool> const* cancelled)
{
    CancelFlag progress(cancelled);
    auto const response = core::network::http::get(address.toStdString(), &progress, kMaxThumbnailBytes);
    if (!response || !response->isOk())
        throw std::runtime_error("Connection error");

    std::vector<char> const& body = response->body();
    // fromRawData() copies nothing: the array, the buffer and the reader all work on the
    // response's own bytes. The response is declared before them and so is destroyed after them.
    // The decoded image doesn't depend on it.
    QByteArray bytes = QByteArray::fromRawData(body.data(), int(body.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size before any pixel is decoded: a small file can still claim an enormous picture.
    QSize const size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide ||
        qint64(size.width()) * size.height() > kMaxThumbnailPixels)
        throw std::runtime_error("Thumbnail of no usable size");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw std::runtime_error("Thumbnail cannot be decoded");
    return image;
}

} // namespace

namespace detail {

// Null means the choice can't be shown now, and the caller must test for it. Each call builds a
// new object from only those fields of the choice that its kind uses.
QSharedPointer<sourceinfo::Info> makeSource(core::Core& root, SourceChoice const& choice)
{
    switch (choice.kind) {
    case SourceKind::Camera:
        // Only an empty ID is refused; unlike an NDI sender, a camera isn't looked up in the list
        // of those present.
        return choice.id.isEmpty() ? nullptr : QSharedPointer<sourceinfo::CameraInfo>::create(choice.id);
    case SourceKind::NDI: {
        auto* const explorer = core::media::ndi::Explorer::instance();
        // The list is refreshed only when the search reports, so a sender may have left a moment ago: a source
        // that is gone would only replace what the layer shows with nothing.
        if (choice.id.isEmpty() || !explorer || !explorer->sources().contains(choice.id))
            return nullptr;
        return QSharedPointer<sourceinfo::NDISourceInfo>::create(choice.id);
    }
    case SourceKind::IpCamera: {
        core::settings::IPCamera* const cameras = ipCameraSettings(root);
        if (!cameras || !cameras->isCameraExists(choice.id))
            return nullptr;
        return QSharedPointer<sourceinfo::IPCameraInfo>::create(choice.id);
    }
    case SourceKind::Image:
        // The file must be readable and also of the kind chosen, so an image's path under the kind
        // Movie gives null. The three file kinds below follow the same rule.
        if (!isReadableFile(choice.id) || !core::misc::isImage(choice.id))
            return nullptr;
        return QSharedPointer<sourceinfo::ImageInfo>::create(choice.id);
    case SourceKind::Movie:
        if (!isReadableFile(choice.id) || !core::misc::isMovie(choice.id))
            return nullptr;
        return QSharedPointer<sourceinfo::MovieInfo>::create(choice.id);
    case SourceKind::Presentation:
        if (!isReadableFile(choice.id) || !core::misc::isPresentation(choice.id))
            return nullptr;
        return QSharedPointer<sourceinfo::PresentationInfo>::create(choice.id);
    case SourceKind::Pdf:
        if (!isReadableFile(choice.id) || !core::misc::isPdf(choice.id))
            return nullptr;
        return QSharedPointer<sourceinfo::PdfInfo>::create(choice.id);
    case SourceKind::Youtube: {
        if (choice.id.isEmpty())
            return nullptr;
        // Keeps the cast below within 0 to 2: a quality of 5 becomes 2 and -1 becomes 0.
        int const quality = qBound(0, choice.quality, 2);
        return QSharedPointer<sourceinfo::YoutubeInfo>::create(choice.id, choice.title,
                                                               static_cast<sourceinfo::YoutubeInfo::Quality>(quality));
    }
    case SourceKind::Screen: {
        QStringList const names = monitorNames();
        // Compared at full width before the cast to int, so a huge number can't wrap round to a
        // valid index. With two displays, 0 and 1 pass and 2 is refused.
        if (choice.number >= std::uint64_t(names.size()))
            return nullptr;
        // The source is made with the display's unique name, not its number, by the same call that
        // gives screens() its names.
        return QSharedPointer<sourceinfo::ScreenInfo>::create(
            core::misc::monitor::uniqueName(names, int(choice.number)));
    }
    case SourceKind::Application:
        // A window closed since it was listed would give a source with nothing to capture.
        if (core::misc::window::caption(choice.number).isNull())
            return nullptr;
        return QSharedPointer<sourceinfo::ApplicationInfo>::create(choice.number, choice.byArea, choice.title);
    case SourceKind::CustomArea: {
        // QRect counts a rectangle as valid only with a width and height above 0, so the default,
        // unset area is refused.
        if (!choice.area.isValid())
            return nullptr;
        auto const area = QSharedPointer<sourceinfo::CustomAreaInfo>::create();
        area->setArea(choice.area);
        return area;
    }
    case SourceKind::Blank:
        return QSharedPointer<sourceinfo::BlankInfo>::create(choice.color);
    case SourceKind::VideoCall: {
        // The contact may have left the list since the menu listed it.
        core::im::Core* const im = root.imCore();
        std::shared_ptr<core::im::Contact> const contact = im ? im->getContact(int(choice.number)) : nullptr;
        if (!contact)
            return nullptr;
        return QSharedPointer<sourceinfo::VideoCallInfo>::create(contact);
    }
    case SourceKind::FullScreen:
        return QSharedPointer<sourceinfo::FullScreenInfo>::create();
    case SourceKind::CursorArea:
        return QSharedPointer<sourceinfo::CursorAreaInfo>::create();
    case SourceKind::PocketStage: {
        // The phone is found on the link by its device ID alone; a version past int would be no version at all.
        if (choice.id.isEmpty())
            return nullptr;
        // 2147483647 is kept as it is; 2147483648 would not fit an int and becomes 0.
        int const version = choice.number <= std::uint64_t(std::numeric_limits<int>::max()) ? int(choice.number) : 0;
        return QSharedPointer<sourceinfo::PocketStageInfo>::create(choice.title, choice.id, version);
    }
    // The kind None ends here, so the choice fileChoice() gives for an unknown file never yields a
    // source.
    default:
        return nullptr;
    }
}

} // namespace detail

class Sources::Impl
{
public:
    Impl(Sources* owner, core::Core& root) : owner(owner), root(root) {}

    // After ~Sources() has already unsubscribed, this finds no notifier and does nothing.
    ~Impl() { unsubscribeNdi(); }

    // Does nothing while a notifier is held, so repeated reviews keep a single subscription. The
    // owner is the connection's context, so the notice is emitted on the facade's thread.
    void subscribeNdi()
    {
        auto* const explorer = core::media::ndi::Explorer::instance();
        if (notifier || !explorer)
            return;
        notifier = explorer->subscribeOnSourcesChanges();
        // Queued: the search notifies from its own thread, holding its lock.
        if (notifier)
            QObject::connect(
                notifier.get(), &core::media::ndi::Notifier::sourceListChanged, owner,
                [this](QStringList const& sources) { emit owner->ndiSourcesChanged(sources); }, Qt::QueuedConnection);
    }

    void unsubscribeNdi()
    {
        if (!notifier)
            return;
        // The notifier is released even when the explorer no longer exists, so a later
        // subscribeNdi() can start afresh.
        if (auto* const explorer = core::media::ndi::Explorer::instance())
            explorer->unsubscribeFromSourcesChanges(notifier);
        notifier.reset();
    }

    // Qt tells of a connection made or gone with its own connection mutexes held (the sender's or the receiver's,
    // while a dying receiver's connection is still listed), and on whatever thread made the change: nothing may be
    // asked of Qt's connections there, nor the search started or stopped. A queued look on the facade's thread
    // decides, once, after any number of changes.
    void reviewNdiLater()
    {
        // The first change sets the flag and queues a review; those that follow see it set and
        // return. Three connections made in a row thus cost one review.
        if (reviewPending.exchange(true))
            return;
        // The owner is the context object, so Qt drops a review still queued when the facade is
        // destroyed, and the captured pointer isn't used after that.
        QMetaObject::invokeMethod(
            owner, [this] { reviewNdi(); }, Qt::QueuedConnection);
    }

    void reviewNdi()
    {
        // Cleared before the receivers are counted: a connection that changes during the count
        // queues another review. Cleared afterwards, such a change could be missed and the search
        // left in the wrong state.
        reviewPending = false;
        // The count is taken now, not when the change happened: a menu that connected and
        // disconnected before the review ran leaves 0, and no search starts.
        if (owner->receivers(SIGNAL(ndiSourcesChanged(QStringList))) > 0)
            subscribeNdi();
        else
            unsubscribeNdi();
    }

    // Runs once, from the constructor. Each engine part may be absent, and its signal is then left
    // unconnected without affecting the others. The owner as context ends these connections
    // together with the facade.
    void connectEngine()
    {
        if (core::settings::IPCamera* const cameras = ipCameraSettings(root))
            QObject::connect(cameras, &core::settings::IPCamera::camerasListChanged, owner,
                             [this] { emit owner->ipCamerasChanged(); });
        if (core::settings::Settings* const settings = root.settings())
            if (core::settings::Desktop* const desktop = settings->desktop())
                QObject::connect(desktop, &core::settings::Desktop::cursorCaptureEnabledChanged, owner,
                                 [this](bool enabled) { emit owner->cursorCaptureChanged(enabled); });
        if (core::video::ICore* const video = root.videoCore())
            if (auto* const explorer = video->presentationExplorer())
                QObject::connect(
                    explorer, &core::video::presentation::PresentationExplorer::errorOccurred, owner,
                    [this](QString const& path, core::video::presentation::Error error) {
                        emit owner->presentationFailed(path, int(error));
                    },
                    Qt::QueuedConnection);
    }

    core::settings::Desktop* desktop() const
    {
        core::settings::Settings* const settings = root.settings();
        return settings ? settings->desktop() : nullptr;
    }

    Sources* const owner;
    // Held by reference, so the engine root must outlive the facade.
    core::Core& root;
    // Set exactly while the facade is subscribed; subscribeNdi() and unsubscribeNdi() use it as
    // their state.
    std::shared_ptr<core::media::ndi::Notifier> notifier;
    // Atomic because connections may be made or dropped on any thread, while the review runs on
    // the facade's.
    std::atomic<bool> reviewPending{false};
};

Sources::Sources(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this, root))
{
    // Registered so that a SourceChoice can be an argument of a queued connection.
    qRegisterMetaType<core::facade::SourceChoice>();
    d->connectEngine();
    connectOnvifSearch();
}

core::Core& Sources::engineRoot() const
{
    return d->root;
}

Sources::~Sources()
{
    d->unsubscribeNdi();
    // Leaves d null, which is the state disconnectNotify() tests for before it asks for a review.
    d.reset();
}

QList<CameraSource> Sources::cameras() const
{
    QList<CameraSource> cameras;
    // The explorer is asked for only once it has been initialised; until then the list is empty,
    // not an error.
    if (!core::media::camera::Explorer::isInitialized())
        return cameras;
    for (QString const& name : core::media::camera::Explorer::instance()->cameraNames())
        cameras << CameraSource{name, name};
    return cameras;
}

QList<ScreenSource> Sources::screens() const
{
    QList<ScreenSource> screens;
    QStringList const names = monitorNames();
    for (int i = 0; i < names.size(); ++i)
        screens << ScreenSource{i, core::misc::monitor::uniqueName(names, i)};
    return screens;
}

QList<WindowSource> Sources::windows() const
{
    QList<WindowSource> windows;
    for (auto const& window : core::misc::window::enumerate())
        windows << WindowSource{window.number, window.caption, window.icon};
    return windows;
}

QStringList Sources::ndiSources() const
{
    auto* const explorer = core::media::ndi::Explorer::instance();
    return explorer ? explorer->sources() : QStringList();
}

QList<IpCameraSource> Sources::ipCameras() const
{
    QList<IpCameraSource> cameras;
    if (core::settings::IPCamera* const settings = ipCameraSettings(d->root))
        for (QString const& name : settings->cameraNames())
            cameras << IpCameraSource{name};
    return cameras;
}

QList<ContactSource> Sources::callableContacts() const
{
    QList<ContactSource> contacts;
    core::im::Core* const im = d->root.imCore();
    if (!im)
        return contacts;
    for (int const id : im->getContactIds()) {
        std::shared_ptr<core::im::Contact> const contact = im->getContact(id);
        // A contact may be gone between the list of IDs and this lookup, so null is skipped. The
        // ID returned here goes into SourceChoice::number, and makeSource() looks it up again.
        if (contact && contact->isOnline() && contact->status() == core::im::ContactLinked)
            contacts << ContactSource{id, contact->name()};
    }
    return contacts;
}

bool Sources::cursorCapture() const
{
    core::settings::Desktop* const desktop = d->desktop();
    return desktop && desktop->isCursorCaptureEnabled();
}

void Sources::setCursorCapture(bool enabled)
{
    if (core::settings::Desktop* const desktop = d->desktop())
        desktop->enableCursorCapture(enabled);
}

// Builds the source and throws it away, so the answer follows the very rules that make one. For a
// display or a file this means enumerating the monitors or touching the disk on each call.
bool Sources::isOnOffer(SourceChoice const& choice) const
{
    return !detail::makeSource(d->root, choice).isNull();
}

// The first matching test wins, so the order decides for a path that more than one would accept.
// Whether the file can be read is left to makeSource().
SourceChoice Sources::fileChoice(QString const& path)
{
    SourceChoice choice;
    choice.id = path;
    if (core::misc::isImage(path))
        choice.kind = SourceKind::Image;
    else if (core::misc::isMovie(path))
        choice.kind = SourceKind::Movie;
    else if (core::misc::isPresentation(path))
        choice.kind = SourceKind::Presentation;
    else if (core::misc::isPdf(path))
        choice.kind = SourceKind::Pdf;
    return choice;
}

QRect Sources::desktopArea()
{
    return core::video::helpers::screenRect();
}

QImage Sources::desktopSnapshot()
{
    return core::video::helpers::snapshot(false);
}

void Sources::connectNotify(QMetaMethod const& signal)
{
    if (d && signal == QMetaMethod::fromSignal(&Sources::ndiSourcesChanged))
        d->reviewNdiLater();
}

void Sources::disconnectNotify(QMetaMethod const& signal)
{
    // A disconnection from everything comes with an invalid method. Nothing is left to stop while the facade goes.
    if (!d)
        return;
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&Sources::ndiSourcesChanged))
        d->reviewNdiLater();
}

// The steps depend on each other: the thumbnail's address comes from the resolved configuration.
// The flag goes to both, so setting it can end either one.
WebVideoDetails Sources::lookUpWebVideo(QString const& url, std::atomic<bool> const* cancelled)
{
    WebVideoDetails details;
    details.url = url;
    try {
        core::misc::YoutubeStreamConfig const config = core::misc::generateYoutubeStreamConfigByUrl(url, cancelled);
        QImage const thumbnail = downloadThumbnail(config.thumbnailUrl, cancelled);
        // The results are gathered in a copy, so an exception on the way can't leave the object
        // returned at the end half filled.
        WebVideoDetails found = details;
        // The resolver says -1 for a length it does not know: that is no length, as 0 is.
        found.duration = config.duration > 0 ? config.duration : 0;
        // A result with duration 0 still carries its title and picture, though isValid() is false
        // for it.
        found.title = config.title;
        found.description = config.description;
        found.thumbnail = thumbnail;
        return found;
    } catch (...) {
        // Whatever went wrong, the address alone comes back.
    }
    return details;
}

} // namespace core::facade

#include "moc_sources.cpp"
