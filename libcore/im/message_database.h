#pragma once

#include "libcore/im/message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>

namespace core::im {

// The chat history of every signed-in user on disk: the SQLite file "messages" of the data folder, table "message"
// with one row per (owner, channel, message id), the owner being the signed-in user. A thin layer over Qt's SQL
// module: every value goes in as a bound parameter. Its only owner is the message storage, on the UI thread.
//
// A file that is damaged or of another schema version is moved aside to "messages.damaged" (replacing an older
// one) and an empty history takes its place; a file that is locked by another program, read-only or unreachable is
// left as it is, with one log record saying so, and the statements that cannot run log where they fail. Nothing
// here throws and, beyond the border query, nothing reports to the caller.
class MessageDatabase
{
public:
    // The schema version kept in the file's user_version.
    static constexpr int kSchemaVersion = 6;
    // The before-id of the first (newest) page.
    static constexpr unsigned long long kFirstPage = std::numeric_limits<unsigned long long>::max();
    // The size of the first page, whatever limit is asked for.
    static constexpr unsigned int kFirstPageSize = 100;

    // Opens or creates core::misc::messageDatabasePath(), creating the data folder when it is missing.
    MessageDatabase();
    // The same on another file (its folder is created when missing).
    explicit MessageDatabase(QString const& path);
    ~MessageDatabase();
    MessageDatabase(MessageDatabase const&) = delete;
    MessageDatabase& operator=(MessageDatabase const&) = delete;

    QString path() const;
    // Whether the file could be opened; when not, every statement fails and logs.
    bool isOpen() const;

    // Writes the message under the owner, replacing the row of the same owner, channel and id. A message whose id
    // is 0 (none given yet) or above the largest number SQLite holds is not written: it has no place in the
    // history's order.
    void insert(QString const& owner, std::shared_ptr<Message> const& message) const;
    // Rewrites the stored row of the message's owner, channel and id.
    void update(QString const& owner, std::shared_ptr<Message> const& message) const;
    // Deletes the owner's rows of the channel.
    void dropHistory(QString const& owner, QString const& channel) const;
    // One page of a conversation, oldest first, valid until the next select: with kFirstPage the 100 newest
    // messages whatever the limit, otherwise at most `limit` messages with ids below beforeId. Empty on failure.
    MessageList const& select(QString const& owner, QString const& channel, unsigned long long beforeId,
                              unsigned int limit);
    // The highest and the lowest stored id of the conversation; false with both 0 when nothing is stored.
    bool getBorderMessageIdsForChannel(QString const& owner, QString const& channel, unsigned long long* newestId,
                                       unsigned long long* oldestId);
    // Deletes the owner's rows of every channel not in `keep`; nothing when `keep` is empty.
    void cleanHistory(QString const& owner, QStringList const& keep) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::im
