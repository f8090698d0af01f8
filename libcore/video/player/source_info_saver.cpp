#include "libcore/video/player/source_info_saver.h"

#include "libcore/settings/types/source_type.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QVariant>

#include <optional>
#include <utility>

namespace core::video::player {
namespace {

namespace info = source::info;
using info::Type;
using info_ptr = QSharedPointer<info::Info>;

namespace keys {
QString const name = QStringLiteral("source_info_name");
QString const duration = QStringLiteral("source_info_duration_secs");
QString const croppedRect = QStringLiteral("source_info_cropped_rect");
QString const blankColor = QStringLiteral("source_info_blank_color");
QString const imagePath = QStringLiteral("source_info_image_path");
QString const moviePath = QStringLiteral("source_info_movie_path");
QString const monitor = QStringLiteral("source_info_monitor");
QString const customArea = QStringLiteral("source_info_custom_area");
QString const windowId = QStringLiteral("source_info_win_id");
QString const capturedByArea = QStringLiteral("source_info_is_captured_by_area");
QString const youtubeUrl = QStringLiteral("source_info_youtube_url");
QString const youtubeQuality = QStringLiteral("source_info_youtube_quality");
QString const guid = QStringLiteral("source_info_guid");
QString const apiVersion = QStringLiteral("source_info_api_version");
QString const ndiName = QStringLiteral("source_info_ndi_source_name");
QString const presentationPath = QStringLiteral("source_info_presentation_path");
QString const pdfPath = QStringLiteral("source_info_pdf_path");
} // namespace keys

// Mirrors one descriptor's values in its store object: the values every kind has here, the kind's own ones in the
// subclasses.
class InfoSettings : public QObject, public core::AppSettingsObject
{
public:
    void loadFromSettings() override
    {
        info_ptr const made = createInfo();
        if (!made) {
            setInfo(nullptr);
            return;
        }
        made->setName(getValue(keys::name).toString());
        if (auto* timed = qobject_cast<info::DurationInfo*>(made.data()))
            timed->setDuration(std::chrono::seconds(readInt64(keys::duration, 0)));
        if (made->hasCropInfo()) {
            QRectF const rect = getValue(keys::croppedRect).toRectF();
            if (rect.width() > 0 && rect.height() > 0)
                made->cropInfo()->setCroppedRect(rect);
        }
        // Connected only now that every value is applied, so that loading writes nothing back.
        setInfo(made);
    }

    bool saveToSettings(bool full) override
    {
        if (!m_info)
            return false;
        if (!setValue(keys::name, m_info->name()))
            return false;
        return saveDuration() && saveCroppedRect() && saveTypeValues(full);
    }

    void setInfo(info_ptr const& newInfo)
    {
        if (m_info) {
            QObject::disconnect(m_info.data(), nullptr, this, nullptr);
            if (auto* crop = m_info->cropInfo())
                QObject::disconnect(crop, nullptr, this, nullptr);
        }
        m_info = newInfo;
        if (!m_info)
            return;
        connectTypeSignals();
        watch(m_info.data(), &info::Info::nameChanged, &InfoSettings::saveName);
        if (auto* timed = qobject_cast<info::DurationInfo*>(m_info.data()))
            watch(timed, &info::DurationInfo::durationChanged, &InfoSettings::saveDuration);
        if (auto* crop = m_info->cropInfo())
            watch(crop, &info::CropInfo::croppedRectChanged, &InfoSettings::saveCroppedRect);
    }

    info_ptr info() const { return m_info; }

protected:
    // A change the descriptor signals is written at once, but only into a store object that exists already:
    // before the item's first save there is none, and the write would make one that nothing links to. The first
    // save writes every value anyway.
    template <class Sender, class Signal, class Settings, class Result>
    void watch(Sender* sender, Signal signal, Result (Settings::*write)())
    {
        connect(sender, signal, this, [this, write] {
            if (ID() >= 0)
                (static_cast<Settings*>(this)->*write)();
        });
    }

    virtual void connectTypeSignals() {}
    virtual info_ptr createInfo() { return nullptr; }
    // Called with `full` false too, which writes nothing of the kind's own.
    virtual bool saveTypeValues(bool full) { return true; }

    template <class T> T* infoAs() const { return qobject_cast<T*>(m_info.data()); }

    // A value of the stored type is taken as it is; anything else goes through the variant's conversion.
    qint64 readInt64(QString const& key, qint64 defaultValue) const
    {
        bool found = false;
        QVariant const value = getValue(key, QVariant(), &found);
        if (!found)
            return defaultValue;
        if (value.userType() == QMetaType::LongLong)
            return value.toLongLong();
        bool ok = false;
        qint64 const converted = value.toLongLong(&ok);
        return ok ? converted : defaultValue;
    }

    quint64 readUInt64(QString const& key, quint64 defaultValue) const
    {
        bool found = false;
        QVariant const value = getValue(key, QVariant(), &found);
        if (!found)
            return defaultValue;
        if (value.userType() == QMetaType::ULongLong)
            return value.toULongLong();
        bool ok = false;
        quint64 const converted = value.toULongLong(&ok);
        return ok ? converted : defaultValue;
    }

    int readInt(QString const& key, int defaultValue) const
    {
        bool ok = false;
        int const value = getValue(key).toInt(&ok);
        return ok ? value : defaultValue;
    }

    QColor readColor(QString const& key) const
    {
        QVariant const value = getValue(key);
        if (value.userType() == QMetaType::QColor)
            return value.value<QColor>();
        return value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    }

    QString readString(QString const& key) const { return getValue(key).toString(); }

private:
    void saveName()
    {
        if (m_info)
            setValue(keys::name, m_info->name());
    }

    bool saveDuration()
    {
        auto* timed = infoAs<info::DurationInfo>();
        if (!timed)
            return true;
        return setValue(keys::duration, qlonglong(timed->duration().count()));
    }

    bool saveCroppedRect()
    {
        info::CropInfo const* crop = m_info ? std::as_const(*m_info).cropInfo() : nullptr;
        if (!crop)
            return true;
        if (crop->cropEnabled())
            return setValue(keys::croppedRect, crop->croppedRect());
        return deleteValue(keys::croppedRect);
    }

    info_ptr m_info;
};

class BlankInfoSettings : public InfoSettings
{
    void connectTypeSignals() override
    {
        watch(infoAs<info::BlankInfo>(), &info::BlankInfo::colorChanged, &BlankInfoSettings::saveColor);
    }
    info_ptr createInfo() override { return info_ptr(new info::BlankInfo(readColor(keys::blankColor))); }
    bool saveTypeValues(bool full) override { return !full || saveColor(); }

    bool saveColor()
    {
        auto* blank = infoAs<info::BlankInfo>();
        return blank && setValue(keys::blankColor, blank->color());
    }
};

class CameraInfoSettings : public InfoSettings
{
    // A camera is found again by its name alone.
    info_ptr createInfo() override { return info_ptr(new info::CameraInfo(QString())); }
};

class ImageInfoSettings : public InfoSettings
{
    void connectTypeSignals() override
    {
        watch(infoAs<info::ImageInfo>(), &info::ImageInfo::filePathChanged, &ImageInfoSettings::saveFile);
    }
    info_ptr createInfo() override
    {
        QString const path = readString(keys::imagePath);
        return path.isEmpty() ? nullptr : info_ptr(new info::ImageInfo(path));
    }
    bool saveTypeValues(bool full) override { return !full || saveFile(); }

    bool saveFile()
    {
        auto* image = infoAs<info::ImageInfo>();
        return image && setValue(keys::imagePath, image->file());
    }
};

class MovieInfoSettings : public InfoSettings
{
    void connectTypeSignals() override
    {
        watch(infoAs<info::MovieInfo>(), &info::MovieInfo::filePathChanged, &MovieInfoSettings::saveFile);
    }
    info_ptr createInfo() override
    {
        QString const path = readString(keys::moviePath);
        return path.isEmpty() ? nullptr : info_ptr(new info::MovieInfo(path));
    }
    bool saveTypeValues(bool full) override { return !full || saveFile(); }

    bool saveFile()
    {
        auto* movie = infoAs<info::MovieInfo>();
        return movie && setValue(keys::moviePath, movie->file());
    }
};

class FullscreenInfoSettings : public InfoSettings
{
    info_ptr createInfo() override { return info_ptr(new info::FullScreenInfo()); }
};

class ScreenInfoSettings : public InfoSettings
{
    // Written at once like the other kinds' own values: the descriptor renames itself after the monitor, and a
    // stored name that no longer matches the stored monitor would restore a screen under the wrong name.
    void connectTypeSignals() override
    {
        watch(infoAs<info::ScreenInfo>(), &info::ScreenInfo::monitorChanged, &ScreenInfoSettings::saveMonitor);
    }
    info_ptr createInfo() override { return info_ptr(new info::ScreenInfo(readString(keys::monitor))); }
    bool saveTypeValues(bool full) override { return !full || saveMonitor(); }

    bool saveMonitor()
    {
        auto* screen = infoAs<info::ScreenInfo>();
        return screen && setValue(keys::monitor, screen->monitor());
    }
};

class CustomAreaInfoSettings : public InfoSettings
{
    void connectTypeSignals() override
    {
        watch(infoAs<info::CustomAreaInfo>(), &info::CustomAreaInfo::areaChanged, &CustomAreaInfoSettings::saveArea);
    }
    info_ptr createInfo() override
    {
        auto* area = new info::CustomAreaInfo();
        area->setArea(getValue(keys::customArea).toRect());
        return info_ptr(area);
    }
    bool saveTypeValues(bool full) override { return !full || saveArea(); }

    bool saveArea()
    {
        auto* area = infoAs<info::CustomAreaInfo>();
        return area && setValue(keys::customArea, area->area());
    }
};

class CursorAreaInfoSettings : public InfoSettings
{
    info_ptr createInfo() override { return info_ptr(new info::CursorAreaInfo()); }
};

class ApplicationInfoSettings : public InfoSettings
{
    void connectTypeSignals() override
    {
        watch(infoAs<info::ApplicationInfo>(), &info::ApplicationInfo::windowChanged,
              &ApplicationInfoSettings::saveWindow);
    }
    info_ptr createInfo() override
    {
        return info_ptr(
            new info::ApplicationInfo(readUInt64(keys::windowId, 0), getValue(keys::capturedByArea, false).toBool()));
    }
    bool saveTypeValues(bool full) override
    {
        if (!full)
            return true;
        auto* application = infoAs<info::ApplicationInfo>();
        return application && setValue(keys::capturedByArea, application->isCapturedByArea()) && saveWindow();
    }

    bool saveWindow()
    {
        auto* application = infoAs<info::ApplicationInfo>();
        return application && setValue(keys::windowId, qulonglong(application->window()));
    }
};

class IPCameraInfoSettings : public InfoSettings
{
    info_ptr createInfo() override { return info_ptr(new info::IPCameraInfo(QString())); }
};

class YoutubeInfoSettings : public InfoSettings
{
    void connectTypeSignals() override
    {
        auto* youtube = infoAs<info::YoutubeInfo>();
        watch(youtube, &info::YoutubeInfo::urlChanged, &YoutubeInfoSettings::saveUrl);
        watch(youtube, &info::YoutubeInfo::qualityChanged, &YoutubeInfoSettings::saveQuality);
    }
    info_ptr createInfo() override
    {
        return info_ptr(new info::YoutubeInfo(readString(keys::youtubeUrl), QString(),
                                              info::YoutubeInfo::Quality(readInt(keys::youtubeQuality, 1))));
    }
    bool saveTypeValues(bool full) override { return !full || (saveUrl() && saveQuality()); }

    bool saveUrl()
    {
        auto* youtube = infoAs<info::YoutubeInfo>();
        return youtube && setValue(keys::youtubeUrl, youtube->url());
    }
    bool saveQuality()
    {
        auto* youtube = infoAs<info::YoutubeInfo>();
        return youtube && setValue(keys::youtubeQuality, int(youtube->quality()));
    }
};

class PocketStageInfoSettings : public InfoSettings
{
    info_ptr createInfo() override
    {
        return info_ptr(new info::PocketStageInfo(QString(), readString(keys::guid), readInt(keys::apiVersion, 0)));
    }
    bool saveTypeValues(bool full) override
    {
        if (!full)
            return true;
        auto* phone = infoAs<info::PocketStageInfo>();
        return phone && setValue(keys::guid, phone->guid()) && setValue(keys::apiVersion, phone->apiVersion());
    }
};

// Kinds that were kept once and can no longer be played: their records load nothing.
class WebSourceInfoSettings : public InfoSettings
{
};

class RTMPSourceInfoSettings : public InfoSettings
{
};

class NdiInfoSettings : public InfoSettings
{
    info_ptr createInfo() override { return info_ptr(new info::NDISourceInfo(readString(keys::ndiName))); }
    bool saveTypeValues(bool full) override
    {
        if (!full)
            return true;
        auto* ndi = infoAs<info::NDISourceInfo>();
        return ndi && setValue(keys::ndiName, ndi->ndiSourceName());
    }
};

class PresentationInfoSettings : public InfoSettings
{
    info_ptr createInfo() override { return info_ptr(new info::PresentationInfo(readString(keys::presentationPath))); }
    bool saveTypeValues(bool full) override
    {
        if (!full)
            return true;
        auto* presentation = infoAs<info::PresentationInfo>();
        return presentation && setValue(keys::presentationPath, presentation->path());
    }
};

class PdfInfoSettings : public InfoSettings
{
    info_ptr createInfo() override { return info_ptr(new info::PdfInfo(readString(keys::pdfPath))); }
    bool saveTypeValues(bool full) override
    {
        if (!full)
            return true;
        auto* pdf = infoAs<info::PdfInfo>();
        return pdf && setValue(keys::pdfPath, pdf->path());
    }
};

// Null for the kinds whose descriptors are never stored.
std::unique_ptr<InfoSettings> createInfoSettings(Type type)
{
    switch (type) {
    case Type::Blank:
        return std::make_unique<BlankInfoSettings>();
    case Type::Camera:
        return std::make_unique<CameraInfoSettings>();
    case Type::Image:
        return std::make_unique<ImageInfoSettings>();
    case Type::Movie:
        return std::make_unique<MovieInfoSettings>();
    case Type::FullScreen:
        return std::make_unique<FullscreenInfoSettings>();
    case Type::Screen:
        return std::make_unique<ScreenInfoSettings>();
    case Type::CustomArea:
        return std::make_unique<CustomAreaInfoSettings>();
    case Type::CursorArea:
        return std::make_unique<CursorAreaInfoSettings>();
    case Type::Application:
        return std::make_unique<ApplicationInfoSettings>();
    case Type::IpCamera:
        return std::make_unique<IPCameraInfoSettings>();
    case Type::Youtube:
        return std::make_unique<YoutubeInfoSettings>();
    case Type::PocketStage:
        return std::make_unique<PocketStageInfoSettings>();
    case Type::WebSource:
        return std::make_unique<WebSourceInfoSettings>();
    case Type::RtmpSource:
        return std::make_unique<RTMPSourceInfoSettings>();
    case Type::NDI:
        return std::make_unique<NdiInfoSettings>();
    case Type::Presentation:
        return std::make_unique<PresentationInfoSettings>();
    case Type::Pdf:
        return std::make_unique<PdfInfoSettings>();
    default:
        return nullptr;
    }
}

} // namespace

struct SourceInfoSaver::Impl : public QObject
{
    struct settings_fields
    {
        static QString typeName() { return QStringLiteral("source_info_type_name"); }
        static QString itemID() { return QStringLiteral("source_info_item_id"); }
        static QString infoSettings() { return QStringLiteral("source_info_settings"); }
    };

    Impl(SourceInfoSaver* owner, info_ptr const& descriptor, int item, bool outer)
        : saver(owner), info(descriptor), itemId(item), inOuterTransaction(outer)
    {}

    SourceInfoSaver* saver;
    std::unique_ptr<InfoSettings> settings;
    info_ptr info;
    int itemId;
    bool inOuterTransaction;
};

SourceInfoSaver::SourceInfoSaver(QSharedPointer<source::info::Info> const& info, int itemId, bool inOuterTransaction)
    : d(std::make_unique<Impl>(this, info, itemId, inOuterTransaction))
{
    if (!info)
        return;
    d->settings = createInfoSettings(info->type());
    if (d->settings)
        d->settings->setInfo(info);
}

SourceInfoSaver::~SourceInfoSaver() = default;

int SourceInfoSaver::itemID() const
{
    return d->itemId;
}

QSharedPointer<source::info::Info> SourceInfoSaver::info() const
{
    return d->info;
}

bool SourceInfoSaver::isSaveAble() const
{
    return d->settings != nullptr;
}

void SourceInfoSaver::loadFromSettings()
{
    QString const storedType = getValue(Impl::settings_fields::typeName(), QString()).toString();
    if (storedType.isEmpty())
        return;
    bool ok = false;
    int const storedId = getValue(Impl::settings_fields::itemID(), -1).toInt(&ok);
    d->itemId = ok ? storedId : -1;

    d->settings.reset();
    d->info.reset();
    for (Type const type : info::allTypes()) {
        if (info::typeName(type) == storedType) {
            d->settings = createInfoSettings(type);
            break;
        }
    }
    if (!d->settings)
        return;
    d->settings->load(getObjectID(Impl::settings_fields::infoSettings()));
    d->info = d->settings->info();
    if (!d->info)
        d->settings.reset();
}

bool SourceInfoSaver::saveToSettings(bool full)
{
    if (!d->settings)
        return true;
    std::optional<TransactionGuard> guard;
    if (!d->inOuterTransaction) {
        guard.emplace();
        if (!guard->isOpen())
            return false;
    }
    // A store object the settings object gets inside the transaction vanishes with a rollback; its identifier
    // must not outlive it, or the change-driven writes that follow would go nowhere (or into whichever object
    // the store hands that identifier to next).
    int const settingsIdBefore = d->settings->ID();
    bool saved = setValue(Impl::settings_fields::typeName(), info::typeName(d->info->type())) &&
                 setValue(Impl::settings_fields::itemID(), d->itemId) && d->settings->save(full) &&
                 setObjectID(Impl::settings_fields::infoSettings(), d->settings->ID(), false);
    if (saved && guard)
        saved = guard->commit();
    if (!saved) {
        guard.reset();
        d->settings->setID(settingsIdBefore);
    }
    return saved;
}

} // namespace core::video::player
