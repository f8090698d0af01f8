/*
 * Keeps usage actions in a tree of kind, category and action name, and turns that tree into the
 * JSON of the report. The recording calls look up the category object, read what is there and
 * write back the new state, while generateJson walks the same tree with one writer per kind. One
 * mutex covers recording, reporting and deleting.
 */
#include "libcore/metrics/action_storage.h"

#include "libcore/metrics/storage_object.h"

#include "libcore/data_storing/app_settings.h"

#include <json/value.h>

#include <QStringList>

#include <array>
#include <mutex>

namespace core::metrics {

namespace {

QString const kActions = QStringLiteral("actions");
QString const kInvokes = QStringLiteral("invokes");
QString const kMaximum = QStringLiteral("maximum");
QString const kDuration = QStringLiteral("duration");
QString const kTime = QStringLiteral("time");
// Same text as kDuration but on another level: this one names the seconds value within a span,
// kDuration the kind of action.
QString const kSeconds = QStringLiteral("duration");
QString const kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

std::mutex& recordMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string utf8(QString const& text)
{
    return text.toUtf8().toStdString();
}

StorageObject categoryObject(QString const& kind, QString const& category)
{
    return StorageObject(StorageObject::applicationObject().subObject({kActions, kind, category}));
}

} // namespace

struct ActionStorage::Impl
{
    static Json::Value generateInvokeStorageJson(StorageObject const& category)
    {
        Json::Value result(Json::objectValue);
        for (auto const& [name, value] : category.values()) {
            QStringList const times = value.toStringList();
            if (times.isEmpty()) {
                result[utf8(name)] = Json::Value();
                continue;
            }
            Json::Value list(Json::arrayValue);
            for (QString const& time : times)
                list.append(utf8(time));
            result[utf8(name)] = list;
        }
        return result;
    }

    static Json::Value generateMaximumStorageJson(StorageObject const& category)
    {
        Json::Value result(Json::arrayValue);
        for (auto const& [name, value] : category.values()) {
            int const maximum = value.toInt();
            // toInt gives 0 for a value that is not a number, so such entries are left out along
            // with zero and negative ones.
            if (maximum <= 0)
                continue;
            Json::Value entry(Json::objectValue);
            entry["name"] = utf8(name);
            entry["value"] = maximum;
            result.append(entry);
        }
        return result;
    }

    static Json::Value generateDurationStorageJson(StorageObject const& category)
    {
        Json::Value result(Json::objectValue);
        // Spans are objects in an array under the action's name, so they come from subobjects()
        // rather than values().
        for (auto const& [name, spans] : category.subobjects()) {
            Json::Value list(Json::arrayValue);
            for (StorageObject const& span : spans) {
                if (!span.isValid())
                    continue;
                Json::Value entry(Json::objectValue);
                entry["time"] = utf8(span.getValue(kTime).toString());
                entry["duration"] = span.getValue(kSeconds).toInt();
                list.append(entry);
            }
            result[utf8(name)] = list;
        }
        return result;
    }
};

void ActionStorage::invoke(QString const& category, QString const& name, QDateTime const& time)
{
    // Held from read to write: two threads that both read a list of 3 times would otherwise each
    // store 4, losing one.
    std::lock_guard<std::mutex> lock(recordMutex());
    StorageObject object = categoryObject(kInvokes, category);
    if (!object.isValid())
        return;
    QStringList times = object.getValue(name).toStringList();
    times.append(time.toString(kTimeFormat));
    object.setValue(name, times);
}

void ActionStorage::maximum(QString const& category, QString const& name, int value)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    StorageObject object = categoryObject(kMaximum, category);
    if (!object.isValid())
        return;
    // With nothing stored toInt gives 0, so only a positive first value is kept; after a 5, a 3 is
    // ignored and an 8 replaces it.
    if (value > object.getValue(name).toInt())
        object.setValue(name, value);
}

void ActionStorage::duration(QString const& category, QString const& name, QDateTime const& start, QDateTime const& end)
{
    // The division truncates: 1999 ms is stored as 1 second, while 999 ms gives 0 and is dropped,
    // as is a negative span after the clock was set back.
    qint64 const seconds = start.msecsTo(end) / 1000;
    if (seconds <= 0)
        return;
    // Declared before the batch and so destroyed after it: the batch ends before another thread
    // can record.
    std::lock_guard<std::mutex> lock(recordMutex());
    // The span's object and its two values in one commit (or in the open batch's).
    Batch const batch;
    StorageObject object = categoryObject(kDuration, category);
    StorageObject span(object.emplaceObjectOnArray(name));
    if (!span.isValid())
        return;
    span.setValue(kTime, start.toString(kTimeFormat));
    span.setValue(kSeconds, int(seconds));
}

// Takes no record lock, so a caller may hold a Batch around the record calls, which lock for
// themselves. When beginTransaction returns false, the destructor neither commits nor rolls back.
ActionStorage::Batch::Batch() : m_open(metricsStore().beginTransaction()) {}

ActionStorage::Batch::~Batch()
{
    // A failed commit leaves the records out, as a failed write one by one would.
    if (m_open && !metricsStore().commitTransaction())
        metricsStore().rollbackTransaction();
}

Json::Value ActionStorage::generateJson()
{
    using Writer = Json::Value (*)(StorageObject const&);
    std::array<std::pair<QString, Writer>, 3> const kinds = {{
        {kInvokes, &Impl::generateInvokeStorageJson},
        {kMaximum, &Impl::generateMaximumStorageJson},
        {kDuration, &Impl::generateDurationStorageJson},
    }};

    std::lock_guard<std::mutex> lock(recordMutex());
    Json::Value result(Json::objectValue);
    StorageObject actions(StorageObject::applicationObject().subObject({kActions}));
    for (auto const& [kind, writer] : kinds) {
        StorageObject const kindObject(actions.subObject({kind}));
        Json::Value kindJson(Json::objectValue);
        for (auto const& [category, children] : kindObject.subobjects()) {
            if (children.isEmpty() || !children.first().isValid())
                continue;
            kindJson[utf8(category)] = writer(children.first());
        }
        // A kind without categories is left out. A maximum of 7 for "scenes" in category "ui"
        // gives {"maximum": {"ui": [{"name": "scenes", "value": 7}]}}.
        if (!kindJson.empty())
            result[utf8(kind)] = kindJson;
    }
    return result;
}

void ActionStorage::deleteMetricsData()
{
    // Keeps the deletion from falling between the read and the write of a record, which would
    // bring the old list back.
    std::lock_guard<std::mutex> lock(recordMutex());
    StorageObject(StorageObject::applicationObject().subObject({kActions})).deleteFromStorage();
}

} // namespace core::metrics
