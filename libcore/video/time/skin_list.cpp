/*
 * Supplies the built-in clock skins with thumbnails, taken from the settings store or drawn one
 * after another on a pool thread. The constructor queues the built-in paths; startNext() drops
 * those already in the map and has the first one left drawn. When that ends,
 * onThumbnailGenerated() fills the map, writes the record, announces the path and calls
 * startNext() again. The head of the queue stays in place while its drawing runs.
 */
#include "libcore/video/time/skin_list.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/video/time/digital_skin.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <map>
#include <stdexcept>

namespace core::video::time {

namespace {

// These keys are stored data: records written under one name are not found under another.
QString const kSkinListField = QStringLiteral("color_skin_list");
QString const kSkinFile = QStringLiteral("skin_file");
QString const kSkinColor = QStringLiteral("skin_color");
QString const kThumbnail = QStringLiteral("thumbnail");

struct BuiltInSkin
{
    char const* path;
    char const* color;
};

// The colour serves the thumbnail alone; skins() hands out just the paths, in this order.
BuiltInSkin const builtInSkins[] = {
    {":plugins/clocks/clock1.svg", "#FFFFFF"}, {":plugins/clocks/clock2.svg", "#FFFFFF"},
    {":plugins/clocks/clock3.svg", "#363636"}, {":plugins/clocks/clock4.svg", "#24FF00"},
    {":plugins/clocks/clock5.svg", "#FFFFFF"}, {":plugins/clocks/clock6.svg", "#FF00B8"},
    {":plugins/clocks/clock7.svg", "#FF0000"},
};

// One cached thumbnail in the store.
class SkinThumbnailRecord : public AppSettingsObject
{
public:
    QString skinFile;
    QColor skinColor;
    QImage thumbnail;

    void loadFromSettings() override
    {
        skinFile = getValue(kSkinFile).toString();
        skinColor = getValue(kSkinColor).value<QColor>();
        thumbnail = getValue(kThumbnail).value<QImage>();
    }

    bool saveToSettings(bool) override
    {
        // Records are only written when a thumbnail was made, so every save writes all three values.
        return setValue(kSkinFile, skinFile) && setValue(kSkinColor, skinColor) && setValue(kThumbnail, thumbnail);
    }
};

} // namespace

QImage makeSkinThumbnail(QString const& skin, QColor const& color)
{
    try {
        QSharedPointer<ISkin const> const built = createSkin(skin, color);
        QString const text = QStringLiteral("12:43");
        QSizeF const measured = built->size(text);
        QImage image(114, 78, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // A text measured as 200 by 50 becomes 114 by 28.5: the width is the tighter limit.
        // Centred on (57, 39), it starts at y = 24.75, and the rows above and below stay
        // transparent.
        QSizeF const fitted = measured.scaled(QSizeF(image.size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(QRectF(image.rect()).center());
        QPainter painter(&image);
        built->draw(&painter, target, text);
        painter.end();
        return image;
    } catch (std::runtime_error const& error) {
        VZ_LOG(P7::Warning, vz::log::Channel::Video)
            << "No thumbnail of the clock skin " << skin << ": " << error.what();
        return {};
    }
}

struct SkinList::Impl : private AppSettingsObject
{
    QStringList skins;
    QStringList pendingSkins;
    QStringList pendingColors;
    std::map<QString, QImage> thumbnails;
    QFutureWatcher<QImage> watcher;

    Impl() { initFromRootTree({QStringLiteral("video"), QStringLiteral("time")}); }

    void loadFromSettings() override
    {
        for (int const id : getObjectsID(kSkinListField)) {
            if (id < 0)
                continue;
            SkinThumbnailRecord record;
            record.load(id);
            // If two records name the same path, the later one wins.
            thumbnails[record.skinFile] = record.thumbnail;
        }
    }

    // The list as a whole has nothing of its own to write; records are written one by one as they are made.
    bool saveToSettings(bool) override { return true; }

    void startNext()
    {
        // count() asks whether the path is known, not whether its image is usable. The two pending
        // lists run in parallel, so an entry has to leave both together.
        while (!pendingSkins.isEmpty() && thumbnails.count(pendingSkins.front()) > 0) {
            pendingSkins.removeFirst();
            pendingColors.removeFirst();
        }
        if (pendingSkins.isEmpty())
            return;
        QString const skin = pendingSkins.front();
        QColor const color(pendingColors.front());
        // The lambda holds copies, so the worker thread touches neither the queue nor the map.
        watcher.setFuture(QtConcurrent::run([skin, color] { return makeSkinThumbnail(skin, color); }));
    }

    // Rewrites the whole id list: the stored records are loaded again, and the first one for this
    // path takes the new image; if there is none, a new record goes at the end.
    void persist(QString const& skin, QColor const& color, QImage const& image)
    {
        std::vector<std::unique_ptr<SkinThumbnailRecord>> records;
        bool found = false;
        for (int const id : getObjectsID(kSkinListField)) {
            if (id < 0)
                continue;
            auto record = std::make_unique<SkinThumbnailRecord>();
            record->load(id);
            if (!found && record->skinFile == skin) {
                record->skinColor = color;
                record->thumbnail = image;
                found = true;
            }
            records.push_back(std::move(record));
        }
        if (!found) {
            auto record = std::make_unique<SkinThumbnailRecord>();
            record->skinFile = skin;
            record->skinColor = color;
            record->thumbnail = image;
            records.push_back(std::move(record));
        }

        TransactionGuard guard;
        QVector<int> ids;
        for (auto const& record : records) {
            if (!record->save(true))
                return; // the guard rolls back; the thumbnail stays in memory for this run
            // The id is read after the save, since a record made above has not been in the store
            // before.
            ids.append(record->ID());
        }
        // The list is linked only after its records are saved. Without a level of its own the
        // guard has nothing to commit, and the surrounding transaction decides.
        if (setObjectsID(kSkinListField, ids, false) && guard.isOpen())
            guard.commit();
    }
};

SkinList::SkinList(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    for (auto const& skin : builtInSkins) {
        d->skins.append(QString::fromLatin1(skin.path));
        d->pendingSkins.append(QString::fromLatin1(skin.path));
        d->pendingColors.append(QString::fromLatin1(skin.color));
    }
    // Connected before startNext() sets the first future, so that its end cannot go unheard.
    connect(&d->watcher, &QFutureWatcher<QImage>::finished, this, &SkinList::onThumbnailGenerated);
    d->startNext();
}

SkinList::~SkinList() = default;

QStringList SkinList::skins() const
{
    return d->skins;
}

QImage SkinList::thumbnail(QString const& skin) const
{
    auto const found = d->thumbnails.find(skin);
    return found == d->thumbnails.end() ? QImage() : found->second;
}

void SkinList::onThumbnailGenerated()
{
    // The slot is public; a call with nothing queued has no result to fetch.
    if (d->pendingSkins.isEmpty())
        return;
    QImage const image = d->watcher.result();
    QString const skin = d->pendingSkins.takeFirst();
    QColor const color(d->pendingColors.takeFirst());
    // The image goes into the map before the write and the signal: a listener can fetch it at
    // once, even if the write failed, and startNext() sees the path as done.
    d->thumbnails[skin] = image;
    d->persist(skin, color, image);
    emit thumbnailChanged(skin);
    d->startNext();
}

} // namespace core::video::time

#include "moc_skin_list.cpp"
