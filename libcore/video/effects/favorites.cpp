#include "libcore/video/effects/favorites.h"

#include "libcore/log/log_wrapper.h"

#include <QSettings>
#include <QVariant>
#include <QVector>

#include <mutex>

namespace core::video::effects {

namespace {

QString const kArrayName = QStringLiteral("vz/effects/favourites/");
QString const kHashKey = QStringLiteral("hash");

void registerFavoriteMetaTypes()
{
    registerEffectHashMetaTypes();
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<QVector<EffectHash>>();
        qRegisterMetaTypeStreamOperators<QVector<EffectHash>>();
    });
}

EffectHash hashOf(QVariant value)
{
    int const type = qMetaTypeId<EffectHash>();
    if (value.userType() == type)
        return value.value<EffectHash>();
    if (value.canConvert(type) && value.convert(type))
        return value.value<EffectHash>();
    return EffectHash();
}

QList<EffectHash> readStored(QSettings& settings)
{
    QList<EffectHash> list;
    int const size = settings.beginReadArray(kArrayName);
    list.reserve(qMax(size, 0));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        list.append(hashOf(settings.value(kHashKey)));
    }
    settings.endArray();
    return list;
}

void writeStored(QSettings& settings, QList<EffectHash> const& list, char const* what)
{
    settings.beginWriteArray(kArrayName);
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kHashKey, QVariant::fromValue(list[i]));
    }
    settings.endArray();
    settings.sync();
    // The platform settings keep a change in memory when the file cannot be written; without this the favourite
    // would silently be gone at the next start.
    if (!settings.isWritable() || settings.status() != QSettings::NoError) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects)
            << "The favourite effects could not be stored after " << what << " (" << settings.fileName() << ")";
    }
}

} // namespace

Favorites::Favorites(QObject* parent) : QObject(parent)
{
    registerFavoriteMetaTypes();
    load();
}

Favorites::~Favorites() = default;

void Favorites::load()
{
    QSettings settings;
    m_list = readStored(settings);
}

void Favorites::addEffect(EffectHash const& hash)
{
    if (m_list.contains(hash))
        return;
    int const index = m_list.size();
    m_list.append(hash);

    QSettings settings;
    QList<EffectHash> stored = readStored(settings);
    stored.append(hash);
    writeStored(settings, stored, "adding a favourite");
    emit itemAdded(hash, index);
}

bool Favorites::isEffectContaints(EffectHash const& hash) const
{
    return m_list.contains(hash);
}

int Favorites::count() const
{
    return m_list.size();
}

void Favorites::removeEffectByIndex(int index)
{
    if (!isValidIndex(index))
        return;
    EffectHash const hash = m_list.takeAt(index);

    QSettings settings;
    QList<EffectHash> stored = readStored(settings);
    stored.removeAll(hash);
    writeStored(settings, stored, "removing a favourite");
    emit itemRemoved(hash, index);
}

bool Favorites::isValidIndex(int index) const
{
    return index >= 0 && index < m_list.size();
}

EffectHash Favorites::effect(int index) const
{
    return m_list.at(index);
}

int Favorites::findIndex(EffectHash const& hash) const
{
    return m_list.indexOf(hash);
}

} // namespace core::video::effects

#include "moc_favorites.cpp"
