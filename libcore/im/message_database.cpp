#include "libcore/im/message_database.h"

#include "libcore/im/message_extension.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>

namespace core::im {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::WebApi;
// How long a statement waits for another program's lock before it fails: short, since the history is used on the
// UI thread.
constexpr int kBusyTimeoutMs = 200;
constexpr unsigned long long kLargestStoredId = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());

char const* const kCreateTable =
    "CREATE TABLE message (user_id TEXT NOT NULL, channel_id TEXT NOT NULL, message_id INTEGER NOT NULL, time TEXT "
    "NOT NULL, status INTEGER default 0, msg TEXT, user_from_id TEXT, flags INTEGER default 0, extensions TEXT );";
char const* const kCreateIndex = "CREATE INDEX idx_user_channel ON message(user_id, channel_id);";
char const* const kCreateUniqueIndex =
    "CREATE UNIQUE INDEX idx_user_channel_msg ON message(user_id, channel_id, message_id);";
char const* const kReplace =
    "REPLACE INTO message (user_id, channel_id, message_id, time, status, msg, user_from_id, flags, extensions) "
    "VALUES (:uid, :cid, :mid, :time, :status, :msg, :ufid, :flags, :extensions);";
char const* const kUpdate =
    "UPDATE message SET time = :time, status = :status, msg = :msg, user_from_id = :ufid, flags = :flags, "
    "extensions = :extensions WHERE user_id = :uid AND channel_id = :cid AND message_id = :mid;";
char const* const kDrop = "DELETE FROM message WHERE user_id = :uid AND channel_id = :cid;";
char const* const kSelectFirst =
    "SELECT message.message_id, time, message.status, msg, user_from_id, flags, extensions FROM message WHERE "
    "message.user_id = :uid AND message.channel_id = :cid ORDER BY message.message_id DESC LIMIT 100;";
char const* const kSelectBefore =
    "SELECT message.message_id, time, message.status, msg, user_from_id, flags, extensions FROM message WHERE "
    "message.user_id = :uid AND message.channel_id = :cid AND message.message_id < :mid ORDER BY "
    "message.message_id DESC LIMIT :limit;";
char const* const kNewestId =
    "SELECT message_id FROM message WHERE user_id = :uid AND channel_id = :cid ORDER BY message_id DESC LIMIT 1;";
char const* const kOldestId =
    "SELECT message_id FROM message WHERE user_id = :uid AND channel_id = :cid ORDER BY message_id LIMIT 1;";

enum Flag : int
{
    Outgoing = 1 << 0,
    Read = 1 << 1,
};

// SQLite's result codes for a file another connection holds (SQLITE_BUSY, SQLITE_LOCKED).
bool isBusy(QSqlError const& error)
{
    QString const code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

QString connectionName()
{
    static std::atomic<unsigned> next{0};
    return QStringLiteral("vz_message_history_%1").arg(next++);
}

QVariant boundId(unsigned long long id)
{
    // SQLite's integers are signed: an id above the largest is compared as a real number, which still lies above
    // every stored id.
    if (id > kLargestStoredId)
        return QVariant(static_cast<double>(id));
    return QVariant(static_cast<qlonglong>(id));
}

// SQLite keeps text as UTF-8, which has no form for half of a surrogate pair: given one, it merges it with the
// character after it, and both are lost. Such a half is kept as U+FFFD instead.
QString storableText(QString const& text)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        QChar const unit = result.at(i);
        if (unit.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (unit.isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

// The form this history writes, "yyyy-MM-ddTHH:mm:ssZ", read digit by digit: a page reads a hundred of them, and
// the general reader takes several times as long. Anything else goes to the general reader.
QDateTime writtenTime(QString const& text)
{
    if (text.size() != 20 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        text.at(10) != QLatin1Char('T') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':') ||
        text.at(19) != QLatin1Char('Z'))
        return {};
    int fields[6] = {};
    int const starts[6] = {0, 5, 8, 11, 14, 17};
    int const lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            ushort const c = text.at(i).unicode();
            if (c < '0' || c > '9')
                return {};
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    QDate const date(fields[0], fields[1], fields[2]);
    QTime const clock(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !clock.isValid())
        return {};
    return QDateTime(date, clock, Qt::UTC);
}

QDateTime timeFromText(QString const& text)
{
    QDateTime const written = writtenTime(text);
    return written.isValid() ? written : utcTimeFromText(text);
}

} // namespace

struct MessageDatabase::Impl
{
    QString path;
    QString connection;
    MessageList selected;
    // The two page reads, prepared once per opened connection: a page is read at every scroll of a conversation.
    std::unique_ptr<QSqlQuery> firstPage;
    std::unique_ptr<QSqlQuery> pageBefore;

    QSqlDatabase database() const { return QSqlDatabase::database(connection, false); }
    // Null when the statement does not prepare (no connection, no table).
    QSqlQuery* prepared(std::unique_ptr<QSqlQuery>& query, char const* statement);
    void forgetPrepared()
    {
        firstPage.reset();
        pageBefore.reset();
    }

    void open();
    bool openConnection(bool readOnly);
    bool moveAside(QString const& reason);
    void createSchema();
    bool insertOrUpdateMessage(char const* statement, QString const& owner,
                               std::shared_ptr<Message> const& message) const;
};

MessageDatabase::MessageDatabase() : MessageDatabase(core::misc::messageDatabasePath()) {}

MessageDatabase::MessageDatabase(QString const& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->connection = connectionName();
    d->open();
}

MessageDatabase::~MessageDatabase()
{
    d->forgetPrepared();
    {
        QSqlDatabase database = d->database();
        database.close();
    }
    QSqlDatabase::removeDatabase(d->connection);
}

QString MessageDatabase::path() const
{
    return d->path;
}

bool MessageDatabase::isOpen() const
{
    return d->database().isOpen();
}

QSqlQuery* MessageDatabase::Impl::prepared(std::unique_ptr<QSqlQuery>& query, char const* statement)
{
    if (!query) {
        auto made = std::make_unique<QSqlQuery>(database());
        made->setForwardOnly(true);
        if (!made->prepare(QString::fromLatin1(statement)))
            return nullptr;
        query = std::move(made);
    }
    return query.get();
}

bool MessageDatabase::Impl::openConnection(bool readOnly)
{
    forgetPrepared();
    QSqlDatabase database = this->database();
    database.close();
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    database.setConnectOptions(options);
    database.setDatabaseName(path);
    return database.open();
}

void MessageDatabase::Impl::open()
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    QFileInfo const info(path);
    if (info.isDir()) {
        VZ_LOG(P7::Error, kModule) << "The message history " << path
                                   << " is a folder, not a file: messages are not kept on disk";
        return;
    }
    bool const existed = info.exists();
    // A file the program left empty (it stopped before creating the table) is as good as none.
    bool const isNew = !existed || info.size() == 0;
    if (!existed && !QDir().mkpath(info.absolutePath())) {
        VZ_LOG(P7::Error, kModule) << "The folder of the message history " << info.absolutePath()
                                   << " cannot be created: messages are not kept on disk";
        return;
    }
    // Asked of the file itself: the mode bits alone do not tell what this process may do.
    bool const readOnly = existed && !QFile(path).open(QIODevice::ReadWrite);
    if (!openConnection(readOnly)) {
        VZ_LOG(P7::Error, kModule) << "The message history " << path
                                   << " cannot be opened: " << database().lastError().text();
        return;
    }
    if (isNew) {
        createSchema();
        // SQLite creates the file only with its first write: a folder that takes no file shows here.
        QSqlQuery check(database());
        if (!check.exec(QStringLiteral("PRAGMA user_version;")) || !check.next() ||
            check.value(0).toInt() != kSchemaVersion)
            VZ_LOG(P7::Error, kModule) << "The message history " << path
                                       << " cannot be created: " << check.lastError().text();
        return;
    }

    QSqlQuery integrity(database());
    if (!integrity.exec(QStringLiteral("PRAGMA integrity_check;"))) {
        QSqlError const error = integrity.lastError();
        if (isBusy(error)) {
            // Another program holds the file: its history is sound as far as anyone knows, and stays.
            VZ_LOG(P7::Error, kModule) << "The message history " << path
                                       << " is locked by another program: messages are not read or kept until it "
                                          "lets go";
            return;
        }
        integrity.finish();
        moveAside(QStringLiteral("it cannot be read (%1)").arg(error.text()));
        return;
    }
    bool const sound = integrity.next() && integrity.value(0).toString().toLower() == QLatin1String("ok");
    integrity.finish();
    if (!sound) {
        moveAside(QStringLiteral("its integrity check failed"));
        return;
    }

    QSqlQuery version(database());
    bool const hasVersion = version.exec(QStringLiteral("PRAGMA user_version;")) && version.next();
    int const found = hasVersion ? version.value(0).toInt() : -1;
    version.finish();
    if (found != kSchemaVersion) {
        moveAside(hasVersion ? QStringLiteral("its schema version is %1, not %2").arg(found).arg(kSchemaVersion)
                             : QStringLiteral("it has no schema version"));
        return;
    }
    if (readOnly) {
        VZ_LOG(P7::Warning, kModule) << "The message history " << path
                                     << " is read-only: stored messages are read, new ones are not kept";
        return;
    }
    if (!database().tables().contains(QStringLiteral("message")))
        createSchema();
}

bool MessageDatabase::Impl::moveAside(QString const& reason)
{
    forgetPrepared();
    database().close();
    QString const aside = path + QStringLiteral(".damaged");
    // The journal and the write-ahead log belong to the file they were written for: they go with it, so that
    // SQLite never plays them back into the new history.
    char const* const companions[] = {"", "-journal", "-wal", "-shm"};
    for (char const* suffix : companions)
        QFile::remove(aside + QLatin1String(suffix));
    bool moved = true;
    for (char const* suffix : companions) {
        QString const from = path + QLatin1String(suffix);
        if (!QFileInfo::exists(from) || QFile::rename(from, aside + QLatin1String(suffix)))
            continue;
        // The file itself stays where it is when it cannot move; a companion that cannot move must not stay.
        if (*suffix == '\0' || !QFile::remove(from)) {
            moved = false;
            break;
        }
    }
    if (!moved) {
        VZ_LOG(P7::Error, kModule) << "The message history " << path << " is unusable (" << reason
                                   << ") and cannot be moved aside: messages are not kept on disk";
        return false;
    }
    VZ_LOG(P7::Error, kModule) << "The message history " << path << " was moved aside to " << aside << " (" << reason
                               << "); a new, empty history takes its place";
    if (!openConnection(false)) {
        VZ_LOG(P7::Error, kModule) << "The new message history " << path
                                   << " cannot be opened: " << database().lastError().text();
        return false;
    }
    createSchema();
    return true;
}

void MessageDatabase::Impl::createSchema()
{
    QSqlDatabase db = database();
    // The first four fail harmlessly on a new file; "call" is a table of older versions.
    QString const statements[] = {
        QStringLiteral("DROP INDEX idx_user_channel"),
        QStringLiteral("DROP INDEX idx_user_channel_msg"),
        QStringLiteral("DROP TABLE message;"),
        QStringLiteral("DROP TABLE call;"),
        QString::fromLatin1(kCreateTable),
        QString::fromLatin1(kCreateIndex),
        QString::fromLatin1(kCreateUniqueIndex),
        QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion),
        QStringLiteral("PRAGMA journal_mode = PERSIST;"),
        QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;"),
    };
    for (QString const& statement : statements) {
        QSqlQuery query(db);
        query.exec(statement);
    }
}

bool MessageDatabase::Impl::insertOrUpdateMessage(char const* statement, QString const& owner,
                                                  std::shared_ptr<Message> const& message) const
{
    if (!message)
        return false;
    if (message->id() == 0 || message->id() > kLargestStoredId) {
        VZ_LOG(P7::Warning, kModule) << "A message of id \"" << message->idText()
                                     << "\" is not written to the message history: the id is none the history can "
                                        "order";
        return false;
    }
    QSqlQuery query(database());
    query.prepare(QString::fromLatin1(statement));
    int flags = 0;
    if (message->isOutgoing())
        flags |= Outgoing;
    if (message->isRead())
        flags |= Read;
    QVariant extensions{QVariant::ByteArray};
    if (!message->extensions().isEmpty()) {
        QJsonObject const json = MessageExtensionsSerializer().serializeMessageExtensions(message->extensions());
        extensions = QJsonDocument(json).toJson(QJsonDocument::Compact);
    }
    QDateTime const time = message->time();
    QString timeText = time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
    query.bindValue(QStringLiteral(":uid"), owner);
    query.bindValue(QStringLiteral(":cid"), message->channel());
    query.bindValue(QStringLiteral(":mid"), static_cast<qlonglong>(message->id()));
    // The column takes no NULL: a time that has no text form is stored as empty text.
    query.bindValue(QStringLiteral(":time"), timeText.isNull() ? QStringLiteral("") : timeText);
    query.bindValue(QStringLiteral(":status"), static_cast<int>(message->status()));
    query.bindValue(QStringLiteral(":msg"), storableText(message->text()));
    query.bindValue(QStringLiteral(":ufid"), message->senderUserId());
    query.bindValue(QStringLiteral(":flags"), flags);
    query.bindValue(QStringLiteral(":extensions"), extensions);
    if (query.exec())
        return true;
    VZ_LOG(P7::Warning, kModule) << "Error in inserting or updating messages. Error: " << query.lastError().text()
                                 << " Query: " << query.lastQuery();
    return false;
}

void MessageDatabase::insert(QString const& owner, std::shared_ptr<Message> const& message) const
{
    if (!d->insertOrUpdateMessage(kReplace, owner, message))
        VZ_LOG(P7::Warning, kModule) << "Unable to insert message to database";
}

void MessageDatabase::update(QString const& owner, std::shared_ptr<Message> const& message) const
{
    if (!d->insertOrUpdateMessage(kUpdate, owner, message))
        VZ_LOG(P7::Warning, kModule) << "Unable to update message in database";
}

void MessageDatabase::dropHistory(QString const& owner, QString const& channel) const
{
    QSqlQuery query(d->database());
    query.prepare(QString::fromLatin1(kDrop));
    query.bindValue(QStringLiteral(":uid"), owner);
    query.bindValue(QStringLiteral(":cid"), channel);
    if (!query.exec())
        VZ_LOG(P7::Warning, kModule) << "Unable to drop the history of a channel. Error: " << query.lastError().text();
}

MessageList const& MessageDatabase::select(QString const& owner, QString const& channel, unsigned long long beforeId,
                                           unsigned int limit)
{
    d->selected.clear();
    bool const first = beforeId == kFirstPage;
    QSqlQuery* const prepared =
        first ? d->prepared(d->firstPage, kSelectFirst) : d->prepared(d->pageBefore, kSelectBefore);
    if (!prepared) {
        VZ_LOG(P7::Warning, kModule) << "Unable to select messages from database: the history is not open";
        return d->selected;
    }
    QSqlQuery& query = *prepared;
    if (!first) {
        query.bindValue(QStringLiteral(":mid"), boundId(beforeId));
        query.bindValue(QStringLiteral(":limit"), static_cast<qlonglong>(limit));
    }
    query.bindValue(QStringLiteral(":uid"), owner);
    query.bindValue(QStringLiteral(":cid"), channel);
    if (!query.exec()) {
        VZ_LOG(P7::Warning, kModule) << "Unable to select messages from database. Error: " << query.lastError().text()
                                     << " Query: " << query.lastQuery();
        query.finish();
        return d->selected;
    }
    MessageExtensionsSerializer const serializer;
    while (query.next()) {
        auto message = std::make_shared<Message>();
        message->setId(static_cast<quint64>(query.value(0).toLongLong()));
        message->setTime(timeFromText(query.value(1).toString()));
        message->setStatus(static_cast<Message::Status>(query.value(2).toInt()));
        message->setText(query.value(3).toString());
        message->setSenderUserId(query.value(4).toString());
        int const flags = query.value(5).toInt();
        message->setOutgoing(flags & Outgoing);
        message->setRead(flags & Read);
        message->setChannel(channel);
        QByteArray const extensions = query.value(6).toByteArray();
        if (!extensions.isEmpty()) {
            QJsonParseError error{};
            QJsonDocument const json = QJsonDocument::fromJson(extensions, &error);
            if (error.error == QJsonParseError::NoError && json.isObject())
                message->setExtensions(serializer.deserializeMessageExtensions(json.object()));
        }
        d->selected.prepend(message);
    }
    // A statement kept open would hold the file's read lock between pages.
    query.finish();
    return d->selected;
}

bool MessageDatabase::getBorderMessageIdsForChannel(QString const& owner, QString const& channel,
                                                    unsigned long long* newestId, unsigned long long* oldestId)
{
    auto border = [&](char const* statement, unsigned long long* id) {
        QSqlQuery query(d->database());
        query.prepare(QString::fromLatin1(statement));
        query.bindValue(QStringLiteral(":uid"), owner);
        query.bindValue(QStringLiteral(":cid"), channel);
        if (!query.exec() || !query.next())
            return false;
        *id = static_cast<unsigned long long>(query.value(0).toLongLong());
        return true;
    };
    unsigned long long newest = 0;
    unsigned long long oldest = 0;
    bool const found = border(kNewestId, &newest) && border(kOldestId, &oldest);
    if (!found) {
        newest = 0;
        oldest = 0;
        VZ_LOG(P7::Info, kModule) << "Empty messages for channel with ID = " << channel;
    }
    if (newestId)
        *newestId = newest;
    if (oldestId)
        *oldestId = oldest;
    return found;
}

void MessageDatabase::cleanHistory(QString const& owner, QStringList const& keep) const
{
    if (keep.isEmpty())
        return;
    QStringList placeholders;
    for (int i = 0; i < keep.size(); ++i)
        placeholders << QStringLiteral(":keep%1").arg(i);
    QSqlQuery query(d->database());
    query.prepare(QStringLiteral("DELETE FROM message WHERE user_id = :uid AND channel_id NOT IN (%1);")
                      .arg(placeholders.join(QStringLiteral(", "))));
    query.bindValue(QStringLiteral(":uid"), owner);
    for (int i = 0; i < keep.size(); ++i)
        query.bindValue(placeholders.at(i), keep.at(i));
    if (!query.exec())
        VZ_LOG(P7::Warning, kModule) << "Unable to clean history for UserId = " << owner
                                     << " Query: " << query.lastQuery() << " Error: " << query.lastError().text();
}

} // namespace core::im
