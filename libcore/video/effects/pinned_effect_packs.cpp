/*
 * Two sets, pinned pack ids and pinned built-in packs, are mirrored in one settings object.
 * Construction registers the value types, then binds that object and fills the sets from it. Each
 * change goes through the same steps: alter the set under the mutex, write both sets whole,
 * release the mutex, then emit. Queries take the same mutex and answer from memory, so the
 * settings are read only while loading.
 */
#include "libcore/video/effects/pinned_effect_packs.h"

#include "libcore/log/log_wrapper.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <mutex>

namespace core::video::effects {

namespace {

// Every built-in pack that has a persisted name, ascending by value.
EmbeddedEffectPack const kNamedEmbeddedPacks[] = {AllEffects};

// The stream operators let a QVariant holding a QVector<int> be written and read back as bytes.
// The enum is registered under its full name because the signals spell it that way, and queued
// connections look argument types up by name.
void registerPinnedMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaTypeStreamOperators<QVector<int>>("QVector<int>");
        qRegisterMetaType<EmbeddedEffectPack>("core::video::effects::EmbeddedEffectPack");
    });
}

// The stored id list; a list written as plain variants (by an older or another writer) is taken too.
QVector<int> idsOf(QVariant const& value)
{
    // The exact type is tested because value() on any other type could quietly give an empty list.
    // A setting that was never written is an invalid variant, passes neither test and gives an
    // empty list.
    if (value.userType() == qMetaTypeId<QVector<int>>())
        return value.value<QVector<int>>();
    QVector<int> ids;
    if (value.userType() == QMetaType::QVariantList) {
        for (QVariant const& element : value.toList()) {
            // An element that is no number is skipped instead of becoming id 0: the list "7", "x",
            // 9 gives 7 and 9.
            bool ok = false;
            int const id = element.toInt(&ok);
            if (ok)
                ids.append(id);
        }
    }
    return ids;
}

} // namespace

QString const PinnedEffectPacks::setting_names::pinnedEffectPacks = QStringLiteral("pinned_effect_packs");
QString const PinnedEffectPacks::setting_names::pinnedPacksIds = QStringLiteral("pinned_effect_pack_ids");
QString const PinnedEffectPacks::setting_names::pinnedEmbedded = QStringLiteral("pinned_embedded_pack_names");

QString embeddedEffectPackName(EmbeddedEffectPack pack)
{
    // There is no default case, so a compiler can warn when a new enumerator is left out. A new
    // pack needs a case here and an entry in kNamedEmbeddedPacks, or it will not come back after a
    // restart.
    switch (pack) {
    case AllEffects:
        return QStringLiteral("all_effects");
    }
    return QString();
}

PinnedEffectPacks::PinnedEffectPacks()
{
    registerPinnedMetaTypes();
    initFromRoot(setting_names::pinnedEffectPacks);
}

PinnedEffectPacks::~PinnedEffectPacks() = default;

void PinnedEffectPacks::loadFromSettings()
{
    // The set drops duplicates, so a stored 5, 3, 5 becomes 3 and 5. Loading adds to what the sets
    // hold and does not clear them first.
    for (int const id : idsOf(getValue(setting_names::pinnedPacksIds, QVariant())))
        m_ids.insert(id);
    QStringList const names = getValue(setting_names::pinnedEmbedded, QVariant()).toStringList();
    // Going through the known packs instead of the stored names ignores a name no pack has; the
    // next save then leaves it out.
    for (EmbeddedEffectPack const pack : kNamedEmbeddedPacks) {
        if (names.contains(embeddedEffectPackName(pack), Qt::CaseSensitive))
            m_embedded.insert(pack);
    }
}

bool PinnedEffectPacks::saveToSettings(bool save)
{
    if (!save)
        return true;
    QVector<int> ids;
    ids.reserve(static_cast<int>(m_ids.size()));
    for (int const id : m_ids)
        ids.append(id);
    QStringList names;
    for (EmbeddedEffectPack const pack : m_embedded)
        names.append(embeddedEffectPackName(pack));
    // Both are written even when the first fails, so that as much of the state as possible is kept.
    bool const idsWritten = setValue(setting_names::pinnedPacksIds, QVariant::fromValue(ids));
    bool const namesWritten = setValue(setting_names::pinnedEmbedded, names);
    return idsWritten && namesWritten;
}

void PinnedEffectPacks::saveLocked(char const* what)
{
    if (!saveToSettings(true)) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects)
            << "The pinned effect packs could not be stored after " << what
            << "; the change holds until the program ends unless a later change is stored";
    }
}

void PinnedEffectPacks::add(int packID)
{
    {
        // The inner block ends the lock before the signal: a directly connected slot that calls
        // contains() would otherwise wait forever for a mutex its own thread holds.
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (!m_ids.insert(packID).second)
            return;
        saveLocked("pinning a pack");
    }
    emit added(packID);
}

bool PinnedEffectPacks::remove(int packID)
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_ids.erase(packID) == 0)
            return false;
        saveLocked("unpinning a pack");
    }
    emit removed(packID);
    return true;
}

std::set<int> PinnedEffectPacks::packs() const
{
    // The set is copied under the lock, so the caller can go through it while pins change.
    std::lock_guard<std::mutex> const lock(m_mutex);
    return m_ids;
}

bool PinnedEffectPacks::contains(int packID) const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    return m_ids.count(packID) != 0;
}

void PinnedEffectPacks::addEmbedded(EmbeddedEffectPack pack)
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (!m_embedded.insert(pack).second)
            return;
        saveLocked("pinning a built-in pack");
    }
    emit embeddedAdded(pack);
}

bool PinnedEffectPacks::removeEmbedded(EmbeddedEffectPack pack)
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_embedded.erase(pack) == 0)
            return false;
        saveLocked("unpinning a built-in pack");
    }
    emit embeddedRemoved(pack);
    return true;
}

std::set<EmbeddedEffectPack> PinnedEffectPacks::embeddedPacks() const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    return m_embedded;
}

bool PinnedEffectPacks::containsEmbedded(EmbeddedEffectPack pack) const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    return m_embedded.count(pack) != 0;
}

} // namespace core::video::effects

#include "moc_pinned_effect_packs.cpp"
