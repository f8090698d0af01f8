/*
 * Keeps no copy of values or child links: each instance holds only an identifier, and its calls go
 * straight to the one store of the process under that identifier. Reads test the binding first and
 * give a default when unbound, while setValue, setObjectsID and save run bindNew first, so the
 * first write makes the store object. Loading sets the identifier before it calls the derived
 * class, whose loadFromSettings reads through it.
 */
#include "libcore/data_storing/app_settings_object.h"

#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/object_json.h"
#include "libcore/misc/storage_location.h"

#include <QFile>

namespace core {

data_storing::AppSettings& settingsStore()
{
    // The arguments are evaluated only when the first call constructs the store, so the path is
    // fixed from then on.
    static data_storing::AppSettings store(misc::settingsPath(), vz::log::Channel::Settings);
    return store;
}

AppSettingsObject::TransactionGuard::TransactionGuard() : m_open(settingsStore().beginTransaction()) {}

AppSettingsObject::TransactionGuard::~TransactionGuard()
{
    // After a successful commit, or when the begin failed, nothing of this guard's is left to
    // undo, and a rollback here could hit a transaction begun elsewhere.
    if (m_open)
        settingsStore().rollbackTransaction();
}

bool AppSettingsObject::TransactionGuard::commit()
{
    if (!m_open)
        return false;
    m_open = !settingsStore().commitTransaction();
    return !m_open;
}

bool AppSettingsObject::TransactionGuard::isOpen() const
{
    return m_open;
}

AppSettingsObject::AppSettingsObject() = default;

// An atomic member cannot be copied, so the copy operations are written out: they read the number
// and store it.
AppSettingsObject::AppSettingsObject(AppSettingsObject const& other) : m_id(other.m_id.load()) {}

AppSettingsObject& AppSettingsObject::operator=(AppSettingsObject const& other)
{
    m_id = other.m_id.load();
    return *this;
}

AppSettingsObject::~AppSettingsObject() = default;

int AppSettingsObject::ID() const
{
    return m_id;
}

void AppSettingsObject::setID(int id)
{
    m_id = id;
}

void AppSettingsObject::load(int id)
{
    m_id = id;
    loadFromSettings();
}

bool AppSettingsObject::save(bool full)
{
    if (!bindNew())
        return false;
    return saveToSettings(full);
}

void AppSettingsObject::initIntoSettings()
{
    bindNew();
}

void AppSettingsObject::initFromRoot(QString const& nodeName)
{
    initFromRootTree(QStringList{nodeName});
}

void AppSettingsObject::initFromRootTree(QStringList const& path)
{
    // When the path can be neither followed nor made this is -1: the load still runs, and its
    // reads give their defaults.
    m_id = data_storing::subobjectID(settingsStore(), 0, path);
    loadFromSettings();
}

QVariant AppSettingsObject::getValue(QString const& name, QVariant const& defaultValue, bool* found) const
{
    QVariant value = defaultValue;
    bool const present = isBound() && settingsStore().getValue(m_id, name, value);
    if (found)
        *found = present;
    // Whatever a failed read may have left in `value` is dropped.
    return present ? value : defaultValue;
}

bool AppSettingsObject::setValue(QString const& name, QVariant const& value)
{
    return bindNew() && settingsStore().setValue(m_id, name, value);
}

bool AppSettingsObject::deleteValue(QString const& name)
{
    // Unbound, the store finds nothing to delete under -1; no object is made for that.
    return settingsStore().deleteValue(m_id, name);
}

int AppSettingsObject::getObjectID(QString const& field) const
{
    return isBound() ? settingsStore().getObjectIDAt(m_id, field, 0) : -1;
}

bool AppSettingsObject::setObjectID(QString const& field, int id, bool deleting)
{
    return setObjectsID(field, QVector<int>{id}, deleting);
}

QVector<int> AppSettingsObject::getObjectsID(QString const& field) const
{
    return isBound() ? settingsStore().getObjectsID(m_id, field) : QVector<int>();
}

bool AppSettingsObject::setObjectsID(QString const& field, QVector<int> const& ids, bool deleting)
{
    return bindNew() && settingsStore().setObjectsID(m_id, field, ids, deleting);
}

std::map<QString, QVector<int>> AppSettingsObject::getChildrens() const
{
    return isBound() ? settingsStore().getChildren(m_id) : std::map<QString, QVector<int>>();
}

QByteArray AppSettingsObject::exportObject() const
{
    return isBound() ? data_storing::exportAsJson(settingsStore(), m_id) : QByteArray();
}

bool AppSettingsObject::importObject(QByteArray const& json)
{
    int const id = data_storing::importFromJson(settingsStore(), json);
    if (id == -1)
        return false;
    load(id);
    return true;
}

bool AppSettingsObject::deleteObjects(QVector<int> const& ids)
{
    return settingsStore().deleteObjects(ids);
}

bool AppSettingsObject::resetSettings()
{
    QString const path = misc::settingsPath();
    if (!QFile::exists(path))
        return true;
    if (QFile::remove(path))
        return true;
    return settingsStore().resetSettings();
}

bool AppSettingsObject::isBound() const
{
    return m_id >= 0;
}

bool AppSettingsObject::bindNew()
{
    if (isBound())
        return true;
    int const made = settingsStore().createObject();
    // Another thread may have bound this instance meanwhile, and then the caller can still go on.
    if (made < 0)
        return isBound();
    int unbound = -1;
    // If two threads make 7 and 8 and the first swaps -1 for 7, the second swap fails, 8 is
    // deleted, and both go on with 7.
    if (!m_id.compare_exchange_strong(unbound, made))
        settingsStore().deleteObjects({made});
    return true;
}

} // namespace core
