/*
 * Turns a subtree of the store into JSON text and back, and resolves paths of child names to
 * identifiers. Export recurses through the store's children and values into one JSON value, which
 * is then written as text. Import works in two stages: the text is first parsed and decoded into a
 * tree of Node in memory, and only a complete tree is then written to the store, inside a
 * transaction where one can be begun. Both directions must use the same stream version, or values
 * would not decode to what was encoded.
 */
#include "libcore/data_storing/object_json.h"

#include "libcore/data_storing/app_settings.h"
#include "libcore/log/log_wrapper.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QTextStream>
#include <QVariant>
#include <QVector>

#include <json/json.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace core::data_storing {

namespace {

// The store keeps values at the stream version of Qt 5.15; the JSON form carries the very same bytes.
constexpr QDataStream::Version kValueStreamVersion = QDataStream::Qt_5_15;

void logRefusal(P7::SourceLocation const& where, QString const& reason)
{
    // `where` comes from the caller, so the log line points at the refusal and not at this helper.
    VZ_LOG_AT(P7::Warning, vz::log::Channel::Settings, where) << "JSON import refused: " << reason;
}

QString fromUtf8(std::string const& text)
{
    // The explicit length keeps zero characters inside the text, which a plain C string would cut
    // off.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string toUtf8(QString const& text)
{
    QByteArray const bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Json::Value exportObject(AppSettings& store, int id, QSet<int>& written)
{
    if (id == -1 || written.contains(id))
        return Json::Value(Json::nullValue);
    // Marked before the children are visited: if 5 lists 7 and 7 lists 5, the walk meets 5 again,
    // finds it in the set and writes null. Marking afterwards would recurse without end.
    written.insert(id);

    Json::Value object(Json::objectValue);

    Json::Value subobjects(Json::objectValue);
    for (auto const& [field, ids] : store.getChildren(id)) {
        Json::Value list(Json::arrayValue);
        // A null still takes its place in the array, so positions survive: {4, -1, 6} becomes
        // [object, null, object].
        for (int const child : ids)
            list.append(exportObject(store, child, written));
        subobjects[toUtf8(field)] = std::move(list);
    }
    if (!subobjects.empty())
        object["subobjects"] = std::move(subobjects);

    Json::Value values(Json::objectValue);
    for (auto const& [name, value] : store.getValues(id)) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kValueStreamVersion);
        // The stream form starts with the type, so an int comes back as an int: 4 bytes of type, 1
        // null flag and 4 of data make 9 bytes, or 12 Base64 characters.
        out << value;
        values[toUtf8(name)] = bytes.toBase64().toStdString();
    }
    if (!values.empty())
        object["values"] = std::move(values);

    // With neither children nor values this is {}, which an import turns into an empty object,
    // unlike null, which stands for a gap.
    return object;
}

// One object of a document, checked and decoded, so that a document of the wrong shape is refused before the
// store sees any of it.
struct Node
{
    std::vector<std::pair<QString, QVariant>> values;
    // A null child is a gap in its list.
    std::vector<std::pair<QString, std::vector<std::unique_ptr<Node>>>> subobjects;
};

bool decodeValue(Json::Value const& json, QVariant& value, QString& error)
{
    if (!json.isString()) {
        error = QStringLiteral("a value is not a string");
        return false;
    }
    std::string const text = json.asString();
    // Without the abort option Qt skips characters that are not Base64 and decodes the rest, so
    // damaged text would pass as other bytes.
    auto const decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<int>(text.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        error = QStringLiteral("a value is not Base64 text");
        return false;
    }
    QDataStream in(decoded.decoded);
    in.setVersion(kValueStreamVersion);
    in >> value;
    // Trailing bytes mean the text was not made from one value: take it as damaged rather than guess.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        error = QStringLiteral("a value does not hold exactly one QVariant");
        return false;
    }
    return true;
}

bool readNode(Json::Value const& json, Node& node, QString& error)
{
    // Reached only for a top-level null, since nulls in lists are handled below; the node stays
    // empty and the import makes an object without content.
    if (json.isNull())
        return true;
    if (!json.isObject()) {
        error = QStringLiteral("an object is neither a JSON object nor null");
        return false;
    }

    // The lookup takes the two ends of the key, 6 being the length of "values". A missing member
    // gives a null pointer and is accepted as empty; members under other names are ignored.
    if (Json::Value const* values = json.find("values", "values" + 6)) {
        if (!values->isObject()) {
            error = QStringLiteral("\"values\" is not a JSON object");
            return false;
        }
        for (auto it = values->begin(); it != values->end(); ++it) {
            QVariant value;
            if (!decodeValue(*it, value, error)) {
                error += QStringLiteral(" (\"%1\")").arg(fromUtf8(it.name()));
                return false;
            }
            node.values.emplace_back(fromUtf8(it.name()), std::move(value));
        }
    }

    if (Json::Value const* subobjects = json.find("subobjects", "subobjects" + 10)) {
        if (!subobjects->isObject()) {
            error = QStringLiteral("\"subobjects\" is not a JSON object");
            return false;
        }
        for (auto it = subobjects->begin(); it != subobjects->end(); ++it) {
            QString const field = fromUtf8(it.name());
            if (!it->isArray()) {
                error = QStringLiteral("the field \"%1\" is not an array").arg(field);
                return false;
            }
            std::vector<std::unique_ptr<Node>> children;
            for (Json::Value const& element : *it) {
                if (element.isNull()) {
                    // An empty pointer holds the place, so that later children keep their index.
                    children.emplace_back();
                    continue;
                }
                // The recursive call would refuse this too, but could not name the field.
                if (!element.isObject()) {
                    error = QStringLiteral("an element of \"%1\" is neither a JSON object nor null").arg(field);
                    return false;
                }
                auto child = std::make_unique<Node>();
                if (!readNode(element, *child, error))
                    return false;
                children.push_back(std::move(child));
            }
            node.subobjects.emplace_back(field, std::move(children));
        }
    }
    return true;
}

// Writes the values, then fills each child completely before linking the list it belongs to. It
// stops at the first failure without undoing anything; that is left to the transaction around it.
bool writeNode(AppSettings& store, int id, Node const& node)
{
    // A failed createObject is caught here, for the top object as well as for children, whose
    // identifiers are passed on unchecked.
    if (id == -1)
        return false;
    for (auto const& [name, value] : node.values) {
        if (!store.setValue(id, name, value))
            return false;
    }
    for (auto const& [field, children] : node.subobjects) {
        QVector<int> ids;
        ids.reserve(static_cast<int>(children.size()));
        for (auto const& child : children) {
            if (!child) {
                ids.append(-1);
                continue;
            }
            int const childID = store.createObject();
            ids.append(childID);
            if (!writeNode(store, childID, *child))
                return false;
        }
        // Linked in one call once the list is complete: for [A, null, B] with A made as 12 and B
        // as 15, `ids` is {12, -1, 15}.
        if (!store.setObjectsID(id, field, ids, false))
            return false;
    }
    return true;
}

} // namespace

int subobjectID(AppSettings& store, int start, QStringList const& path)
{
    // Steps made before a failure stay linked, as no transaction is begun here.
    int current = start;
    for (QString const& name : path) {
        int child = store.getObjectIDAt(current, name, 0);
        if (child == -1) {
            child = store.createObject();
            if (child == -1)
                return -1;
            // Put the new child into the empty first place and keep whatever the list holds further on: linking
            // a one-element list would leave those children unreferenced, and the next start would delete them.
            QVector<int> ids = store.getObjectsID(current, name);
            if (ids.isEmpty())
                ids.append(child);
            else
                ids[0] = child;
            // An object that could not be linked would be gone at the next start with everything saved in it.
            if (!store.setObjectsID(current, name, ids, false))
                return -1;
        }
        current = child;
    }
    return current;
}

QByteArray exportAsJson(AppSettings& store, int id)
{
    // Shared by the whole recursion and fresh for each export.
    QSet<int> written;
    Json::Value const document = exportObject(store, id, written);
    Json::FastWriter writer;
    std::string const text = writer.write(document);
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

int importFromJson(AppSettings& store, QByteArray const& json)
{
    // Declared outside the try block because the writing stage below still needs it; only parsing
    // and decoding can end in the handler.
    Node top;
    try {
        Json::Value document;
        Json::Reader reader;
        if (!reader.parse(json.constData(), json.constData() + json.size(), document, false)) {
            logRefusal(VZ_HERE, QString::fromStdString(reader.getFormattedErrorMessages()).trimmed());
            return -1;
        }
        QString error;
        if (!readNode(document, top, error)) {
            logRefusal(VZ_HERE, error);
            return -1;
        }
    } catch (std::exception const& e) {
        // The reader throws on nesting deeper than it is willing to follow.
        logRefusal(VZ_HERE, QString::fromUtf8(e.what()));
        return -1;
    }

    // On the thread of an open outer transaction this nests and is true as well, so a rollback
    // undoes the import alone. It is false when another thread's transaction is open or none could
    // be begun.
    bool const ownTransaction = store.beginTransaction();
    int const topID = store.createObject();
    bool const written = writeNode(store, topID, top);
    // Committing or rolling back here would act on a transaction this call did not begin. Objects
    // written before a failure are then left to its owner, linked to nothing that existed before.
    if (!ownTransaction)
        return written ? topID : -1;
    if (written && store.commitTransaction())
        return topID;
    // Also after a failed commit: a transaction left open would swallow every later write of the program.
    store.rollbackTransaction();
    return -1;
}

} // namespace core::data_storing
