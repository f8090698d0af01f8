#include "libcore/video/paint/load_manager.h"

#include "libcore/data_storing/app_settings_object.h"

#include <QDataStream>
#include <QFileInfo>
#include <QMap>
#include <QMetaType>
#include <QVariant>

#include <mutex>
#include <utility>

namespace core::video::paint {

namespace {

using Pictures = QMap<int, QString>;

QString const kRootName = QStringLiteral("draw_load_manager");
QString const kPicturesName = QStringLiteral("recently_added_pic");

// The stored value names its type; reading it back needs the type's stream operators registered first.
void registerPicturesType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Pictures>();
        qRegisterMetaTypeStreamOperators<Pictures>();
    });
}

bool isStoredPicture(QString const& path)
{
    QFileInfo const info(path);
    return info.isFile() && info.suffix() == QLatin1String("png");
}

} // namespace

class LoadManager::Impl : public QObject, public AppSettingsObject
{
public:
    explicit Impl(LoadManager* owner) : owner(owner)
    {
        registerPicturesType();
        initFromRoot(kRootName);
    }

    ~Impl() override { save(true); }

    void add(QString const& path)
    {
        int const slot = cursor;
        pictures.insert(slot, path);
        cursor = cursor < lastSlot ? cursor + 1 : 0;
        emit owner->picAdded(slot, path);
    }

    void loadFromSettings() override
    {
        // Without emptying first, every load would add each stored picture once more.
        Pictures const held = std::exchange(pictures, Pictures());
        cursor = 0;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            emit owner->picRemoved(it.key());

        QVariant const value = getValue(kPicturesName);
        if (value.userType() != qMetaTypeId<Pictures>())
            return;
        Pictures const stored = value.value<Pictures>();
        for (QString const& path : stored) {
            if (isStoredPicture(path))
                add(path);
        }
    }

    bool saveToSettings(bool /*full*/) override { return setValue(kPicturesName, QVariant::fromValue(pictures)); }

    LoadManager* const owner;
    Pictures pictures;
    int cursor = 0;
};

LoadManager::LoadManager(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

LoadManager::~LoadManager() = default;

void LoadManager::addPic(QString const& path)
{
    d->add(path);
}

void LoadManager::removePic(int slot)
{
    if (d->pictures.remove(slot) > 0)
        emit picRemoved(slot);
}

QString LoadManager::path(int slot) const
{
    return d->pictures.value(slot);
}

QVector<QString> LoadManager::allOverlay() const
{
    QVector<QString> paths;
    paths.reserve(d->pictures.size());
    for (QString const& path : d->pictures)
        paths.append(path);
    return paths;
}

void LoadManager::loadSettings()
{
    d->loadFromSettings();
}

} // namespace core::video::paint

#include "moc_load_manager.cpp"
