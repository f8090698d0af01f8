#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

namespace core::data_storing {
class AppSettings;
}

namespace core::metrics {

// The usage-metrics store: a settings store of its own on misc::metricsPath(), opened on first use (on any thread)
// and closed at process exit.
data_storing::AppSettings& metricsStore();

// One object of the metrics store, by its identifier; every operation goes to the store. An identifier below 0
// stands for no object: reads give nothing and writes fail.
class StorageObject
{
public:
    explicit StorageObject(int id = -1);

    int id() const { return m_id; }
    bool isValid() const { return m_id >= 0; }

    // Invalid when absent.
    QVariant getValue(QString const& name) const;
    bool setValue(QString const& name, QVariant const& value);
    // A new child appended to the field; -1 when none could be made.
    int emplaceObjectOnArray(QString const& field);
    // The object reached by following the fields from this one (the first child of each), missing ones created on
    // the way; -1 when that fails.
    int subObject(QStringList const& path);
    // Per field, in name order, the children in list order; a gap in a list is an invalid object.
    std::map<QString, QList<StorageObject>> subobjects() const;
    std::map<QString, QVariant> values() const;
    // This object with its values and its whole subtree.
    bool deleteFromStorage();

    // "metrics" under the root and its "application", made when missing.
    static StorageObject metricsObject();
    static StorageObject applicationObject();
    // Deletes the metrics file; when that fails, empties the open store instead and answers how that went.
    static bool resetSettings();

private:
    int m_id;
};

} // namespace core::metrics
