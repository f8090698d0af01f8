/*
 * Keeps a set of ids in memory and writes it out as a string list after an add or remove that
 * alters it. Such a change takes three steps in order: the set is altered and m_version raised
 * under the mutex, storeChanges() writes the list, then the signal goes out. In storeChanges()
 * m_storing lets one writer in at a time, and m_version tells it whether to write again.
 * loadFromSettings() goes the other way and writes nothing itself.
 */
#include "libcore/video/virtual_background/favourite_backgrounds.h"

#include "libcore/log/log_wrapper.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace core::video::virtual_background {

QString const FavouriteBackgrounds::setting_fields::ids = QStringLiteral("background_ids");

namespace {

// A list of strings as stored, or nothing: a value of another type (written by something else, or damaged) must
// not turn into made-up ids, as QVariant's conversions would make of a lone string or a number.
QStringList storedIds(QVariant const& value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    QStringList ids;
    if (value.userType() == QMetaType::QVariantList) {
        for (QVariant const& element : value.toList()) {
            // One element of another type voids the whole list: ("a", 5) reads as no ids, not as
            // "a" alone.
            if (element.userType() != QMetaType::QString)
                return {};
            ids.append(element.toString());
        }
    }
    return ids;
}

} // namespace

FavouriteBackgrounds::FavouriteBackgrounds() = default;

FavouriteBackgrounds::~FavouriteBackgrounds() = default;

void FavouriteBackgrounds::add(QString const& id)
{
    if (id.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (!m_ids.insert(id).second)
            return;
        ++m_version;
    }
    // The result is not looked at: the change stays in memory and its signal is emitted also when
    // the store refused the list.
    storeChanges();
    emit added(id);
}

void FavouriteBackgrounds::remove(QString const& id)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_ids.erase(id) == 0)
            return;
        ++m_version;
    }
    storeChanges();
    emit removed(id);
}

std::set<QString> FavouriteBackgrounds::idSet() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_ids;
}

bool FavouriteBackgrounds::contains(QString const& id) const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_ids.count(id) != 0;
}

void FavouriteBackgrounds::loadFromSettings()
{
    std::set<QString> loaded;
    for (QString const& id : storedIds(getValue(setting_fields::ids, QStringList())))
        if (!id.isEmpty())
            loaded.insert(id);
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_ids.swap(loaded);
        // Raised here too, so that a thread storing the old set at this moment sees the change and
        // writes the loaded one.
        ++m_version;
    }
    emit resetted();
}

bool FavouriteBackgrounds::saveToSettings(bool full)
{
    if (!full)
        return true;
    return storeChanges();
}

bool FavouriteBackgrounds::storeChanges()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // The thread that is storing now goes on until the store holds the latest set, this change included.
        if (m_storing)
            return true;
        m_storing = true;
    }
    for (;;) {
        QStringList list;
        std::uint64_t version = 0;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            list.reserve(int(m_ids.size()));
            for (QString const& id : m_ids)
                list.append(id);
            version = m_version;
        }
        bool const stored = setValue(setting_fields::ids, list);
        if (!stored)
            VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "The favourite backgrounds were not stored.";
        std::lock_guard<std::mutex> locker(m_mutex);
        // With version 5 copied and an add raising it to 6 during the write, the loop runs once
        // more. The comparison and the clearing of m_storing share one lock, so a change is either
        // seen here or finds no writer and stores itself. A refused write is not retried.
        if (!stored || version == m_version) {
            m_storing = false;
            return stored;
        }
    }
}

} // namespace core::video::virtual_background

#include "moc_favourite_backgrounds.cpp"
#include "moc_i_favourite_backgrounds.cpp"
