#include "libcore/data_storing/older_schema.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/sqlite_settings/common/savepoint.h"
#include "libcore/sqlite_settings/connection.h"
#include "libcore/sqlite_settings/query_state.h"

#include <QDataStream>
#include <QMetaType>
#include <QTextStream>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <utility>
#include <vector>

namespace core::data_storing {

namespace {

using rsqlite::Error;
using rsqlite::IQueryState;

// content_type of the old "value_table".
constexpr int valueKind = 0;
constexpr int singleChildKind = 2;
constexpr int childListKind = 3;

constexpr char oldIdName[] = "ID_FROM_VERSION_1";

struct Entry
{
    QString field;
    QByteArray bytes;
    int kind = 0;
};

// The old identifier a single-child entry names. Only plain numbers and texts are read: a container's stream
// form announces its length before its elements, and a damaged length would have Qt reserve it all at once.
std::optional<int> singleChildID(QByteArray const& bytes)
{
    QDataStream peek(bytes);
    peek.setVersion(QDataStream::Qt_5_15);
    quint32 type = 0;
    peek >> type;
    if (peek.status() != QDataStream::Ok)
        return std::nullopt;
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        return std::nullopt;
    }

    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    bool isNumber = false;
    int const id = value.toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return id;
}

// The old identifiers of a list entry, in index order. The count at the front must fit the bytes that follow,
// so that a damaged one cannot ask for gigabytes.
std::optional<QVector<int>> childListIDs(QByteArray const& bytes)
{
    QDataStream peek(bytes);
    peek.setVersion(QDataStream::Qt_5_15);
    quint32 count = 0;
    peek >> count;
    if (peek.status() != QDataStream::Ok || count > quint32(bytes.size() - 4) / 4)
        return std::nullopt;

    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVector<int> ids;
    stream >> ids;
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    return ids;
}

#define VZ_IMPORT_LOG(level) P7::LogWrapper(P7::level, m_store.moduleName(), __LINE__, __FILE__, __func__).textStream()

class Conversion
{
public:
    explicit Conversion(IOlderSchemaStore& store) : m_store(store), m_connection(store.connection()) {}

    bool run()
    {
        std::optional<std::set<qint64>> const reachable = reachableObjects();
        if (!reachable)
            return false;
        if (!readEntries(*reachable))
            return false;

        sqlite_common::Savepoint savepoint(
            "import", [this](char const* sql) { return m_store.succeeded(m_connection.executeSQL(sql)); });
        if (!savepoint.isOpen()) {
            VZ_IMPORT_LOG(Error) << "Failure create save point for import";
            return false;
        }

        convertTree();
        // Some of the tree may be missing: undone, and the close abandons the transaction too, so that the next
        // start tries again.
        if (m_store.errorReported())
            return false;

        m_store.succeeded(
            m_connection.executeSQL("DROP TABLE IF EXISTS hierarchy_table; DROP TABLE IF EXISTS value_table;"));

        if (savepoint.release()) {
            VZ_IMPORT_LOG(Info) << "Import finished";
            return true;
        }
        VZ_IMPORT_LOG(Error) << "Failure release save point for import";
        return false;
    }

private:
    template <std::size_t N> std::shared_ptr<IQueryState> prepare(char const (&sql)[N])
    {
        return m_connection.prepareSQL(sql, static_cast<int>(N));
    }

    // Whether the old file has the table at all (a view of that name counts: it is read like one). A missing
    // table is an old tree without that part; any other failure to read it must not pass for an empty one.
    std::optional<bool> hasTable(QString const& name)
    {
        auto const query = prepare("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1;");
        if (!m_store.succeeded(query->error()) || !m_store.succeeded(query->bindText(1, name)))
            return std::nullopt;
        Error const code = query->step();
        if (!m_store.succeeded(code) || !code.hasRow())
            return std::nullopt;
        return query->columnInt64(0) > 0;
    }

    // The old objects whose parent chain reaches the old root 0. nullopt when the hierarchy could not be read.
    std::optional<std::set<qint64>> reachableObjects()
    {
        VZ_IMPORT_LOG(Debug) << "Loading prev hierarchy objects ID";
        std::optional<bool> const present = hasTable(QStringLiteral("hierarchy_table"));
        if (!present) {
            VZ_IMPORT_LOG(Error) << "Failure look up prev hierarchy table: " << m_connection.lastErrorMessage();
            return std::nullopt;
        }
        // Without a hierarchy nothing is known to hang under the root, not even the root's own entries.
        if (!*present)
            return std::set<qint64>{};

        std::map<qint64, qint64> parents;
        auto const query = prepare("SELECT object_id, parent_id FROM hierarchy_table");
        Error code = query->error();
        if (m_store.succeeded(code)) {
            for (code = query->step(); code.hasRow(); code = query->step())
                parents[query->columnInt64(0)] = query->columnInt64(1);
        }
        if (!m_store.succeeded(code) || !code.isDone()) {
            VZ_IMPORT_LOG(Error) << "Failure read prev hierarchy table: " << m_connection.lastErrorMessage();
            return std::nullopt;
        }

        // Walking down from the root reaches exactly the objects that a repeated scan for "parent already
        // reached" would add, in linear rather than quadratic time.
        std::multimap<qint64, qint64> children;
        for (auto const& [object, parent] : parents)
            children.emplace(parent, object);
        std::set<qint64> reachable{0};
        std::queue<qint64> pending;
        pending.push(0);
        while (!pending.empty()) {
            qint64 const parent = pending.front();
            pending.pop();
            auto const [first, last] = children.equal_range(parent);
            for (auto it = first; it != last; ++it) {
                if (reachable.insert(it->second).second)
                    pending.push(it->second);
            }
        }

        qint64 outside = 0;
        for (auto const& [object, parent] : parents) {
            if (!reachable.count(parent))
                ++outside;
        }
        if (outside > 0) {
            VZ_IMPORT_LOG(Warning) << "Prev hierarchy has out of hierarchy objects. Count: " << outside
                                   << ". Piece of settings may be lost!";
        }
        return reachable;
    }

    // The entries of the reachable objects, grouped by old object in the order read. false when the table is
    // there but could not be read.
    bool readEntries(std::set<qint64> const& reachable)
    {
        std::optional<bool> const present = hasTable(QStringLiteral("value_table"));
        if (!present) {
            VZ_IMPORT_LOG(Error) << "Failure look up prev value table: " << m_connection.lastErrorMessage();
            return false;
        }
        if (!*present)
            return true;

        auto const query = prepare("SELECT object_id, field_name, value, content_type FROM value_table;");
        Error code = query->error();
        if (m_store.succeeded(code)) {
            for (code = query->step(); code.hasRow(); code = query->step()) {
                qint64 const object = query->columnInt64(0);
                if (object < 0 || !reachable.count(object))
                    continue;
                m_entries[object].push_back({query->columnText(1), query->columnBlob(2), query->columnInt(3)});
            }
        }
        if (!m_store.succeeded(code) || !code.isDone()) {
            VZ_IMPORT_LOG(Error) << "Failure read prev value table: " << m_connection.lastErrorMessage();
            m_entries.clear();
            return false;
        }
        return true;
    }

    // One old object being converted into its new one: the entry to handle next, and the children of the entry
    // just linked, still to be converted before the next entry (the order of a depth-first walk, which decides
    // which of two links to the same old object carries its content).
    struct Frame
    {
        std::vector<Entry> const* entries = nullptr;
        int fresh = -1;
        std::size_t nextEntry = 0;
        std::vector<std::pair<int, int>> children; // old, new
        std::size_t nextChild = 0;
    };

    // Kept as a loop over a stack of its own: a long chain in an old file must not run the thread out of stack.
    void convertTree()
    {
        begin(0, 0);
        while (!m_frames.empty() && !m_store.errorReported()) {
            Frame& top = m_frames.back();
            if (top.nextChild < top.children.size()) {
                auto const [oldChild, newChild] = top.children[top.nextChild++];
                begin(oldChild, newChild);
                continue;
            }
            if (!top.entries || top.nextEntry >= top.entries->size()) {
                m_frames.pop_back();
                continue;
            }
            Entry const& entry = (*top.entries)[top.nextEntry++];
            top.children.clear();
            top.nextChild = 0;
            switch (entry.kind) {
            case valueKind:
                m_store.writeValue(top.fresh, entry.field, entry.bytes);
                break;
            case singleChildKind:
                top.children = linkSingleChild(top.fresh, entry);
                break;
            case childListKind:
                top.children = linkChildList(top.fresh, entry);
                break;
            default:
                break;
            }
        }
    }

    // Marks the new object with its old identifier; the first meeting of an old object also converts its content.
    void begin(int old, int fresh)
    {
        m_store.setValue(fresh, QString::fromLatin1(oldIdName), QVariant(old));
        if (!m_converted.insert(old).second)
            return;
        Frame frame;
        frame.fresh = fresh;
        auto const found = m_entries.find(old);
        if (found != m_entries.end())
            frame.entries = &found->second;
        m_frames.push_back(std::move(frame));
    }

    std::vector<std::pair<int, int>> linkSingleChild(int parent, Entry const& entry)
    {
        std::optional<int> const old = singleChildID(entry.bytes);
        if (!old)
            return {};
        int const fresh = m_store.createObject();
        if (fresh < 0 || !m_store.linkObjects(parent, entry.field, {fresh}))
            return {};
        return {{*old, fresh}};
    }

    std::vector<std::pair<int, int>> linkChildList(int parent, Entry const& entry)
    {
        std::optional<QVector<int>> const old = childListIDs(entry.bytes);
        if (!old)
            return {};
        QVector<int> fresh(old->size(), -1);
        for (int index = 0; index < old->size(); ++index) {
            if ((*old)[index] >= 0)
                fresh[index] = m_store.createObject();
        }
        if (!m_store.linkObjects(parent, entry.field, fresh) || fresh.isEmpty())
            return {};
        std::vector<std::pair<int, int>> children;
        for (int index = 0; index < old->size(); ++index) {
            if ((*old)[index] >= 0 && fresh[index] >= 0)
                children.emplace_back((*old)[index], fresh[index]);
        }
        return children;
    }

    IOlderSchemaStore& m_store;
    rsqlite::Connection& m_connection;
    std::map<qint64, std::vector<Entry>> m_entries;
    std::set<qint64> m_converted;
    std::vector<Frame> m_frames;
};

} // namespace

bool convertOlderSchema(IOlderSchemaStore& store)
{
    return Conversion(store).run();
}

} // namespace core::data_storing
