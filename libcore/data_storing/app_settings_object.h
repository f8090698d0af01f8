#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <map>

namespace core {

namespace data_storing {
class AppSettings;
}

// The program's settings store on misc::settingsPath(), opened on first use (safe when that happens on several
// threads at once) and closed at process exit.
data_storing::AppSettings& settingsStore();

// Base of every object that keeps its state in the settings store. An instance is bound to one store object by
// its identifier (-1 while unbound) and reads and writes the values and child links of that object; the derived
// class says what its state is through loadFromSettings and saveToSettings. Nothing here throws: with a store
// that could not be opened, reads give their defaults and writes fail.
//
// Threads: the store may be used from any thread. Writes of one instance from several threads at once (a layer's
// transform set by the interface while the video thread fits it to its source) bind it to one store object: the
// first thread to make one keeps it, and the object another thread made meanwhile is deleted again.
class AppSettingsObject
{
public:
    // Brackets writes of every thread in one store transaction, rolled back unless committed. Guards nest on
    // the thread of the outermost one: an inner guard is open, its commit keeps its writes for the outer guard
    // to decide on, and its rollback undoes its own writes only. A guard made on another thread while a
    // transaction is open is not open itself, and its writes share that transaction's fate.
    class TransactionGuard
    {
    public:
        TransactionGuard();
        ~TransactionGuard();
        TransactionGuard(TransactionGuard const&) = delete;
        TransactionGuard& operator=(TransactionGuard const&) = delete;

        // False when this guard did not begin the transaction or already committed it. A failed commit keeps
        // the guard open, so that its destruction rolls the transaction back.
        bool commit();
        bool isOpen() const;

    private:
        bool m_open = false;
    };

    AppSettingsObject();
    // A copy is bound to the same store object.
    AppSettingsObject(AppSettingsObject const& other);
    AppSettingsObject& operator=(AppSettingsObject const& other);
    // Leaves the store object in place.
    virtual ~AppSettingsObject();

    virtual void loadFromSettings() = 0;
    // `full` is handed on unchanged to the saves of child objects; classes that heed it write their own values
    // only when it is true and otherwise save only their child objects and links.
    virtual bool saveToSettings(bool full) = 0;

    int ID() const;
    void setID(int id);
    void load(int id);
    // Binds to a new object first when unbound; false without calling saveToSettings when none can be made.
    bool save(bool full);
    void initIntoSettings();
    // Binds to the object linked under `nodeName` below the root (the path of names below the root), creating
    // and linking what is missing, then loads.
    void initFromRoot(QString const& nodeName);
    void initFromRootTree(QStringList const& path);

    QVariant getValue(QString const& name, QVariant const& defaultValue = QVariant(), bool* found = nullptr) const;
    bool setValue(QString const& name, QVariant const& value);
    bool deleteValue(QString const& name);

    // The child at index 0 of the field, -1 when there is none.
    int getObjectID(QString const& field) const;
    // Makes `id` the only element of the field. Without `deleting`, children dropped from a field stay in the
    // store unreferenced (they can still be linked elsewhere) until the next start.
    bool setObjectID(QString const& field, int id, bool deleting);
    // Children by index, -1 for a gap.
    QVector<int> getObjectsID(QString const& field) const;
    bool setObjectsID(QString const& field, QVector<int> const& ids, bool deleting);
    std::map<QString, QVector<int>> getChildrens() const;

    // The bound object with its subtree as JSON; empty when unbound.
    QByteArray exportObject() const;
    // Builds a new, unreferenced copy of an exported tree, binds to it and loads; on failure keeps the binding.
    bool importObject(QByteArray const& json);

    static bool deleteObjects(QVector<int> const& ids);
    // Removes the settings file (an open store goes on with the removed file until the process ends); clears
    // the store instead when the file cannot be removed.
    static bool resetSettings();

private:
    bool isBound() const;
    bool bindNew();

    std::atomic<int> m_id{-1};
};

} // namespace core
