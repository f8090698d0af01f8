#pragma once

// What the message history tests share: messages made in one line, a file's rows as the sqlite3 program sees them,
// another program holding the file's lock, and root held to the folders' modes.

#include "libcore/im/message.h"

#include "tests/support/sqlite_cli.h"

#include <QProcess>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace history_test {

inline std::shared_ptr<core::im::Message> message(QString const& channel, quint64 id, QString const& text = "hi",
                                                  bool outgoing = false, bool read = false)
{
    auto made = std::make_shared<core::im::Message>();
    made->setChannel(channel);
    made->setId(id);
    made->setText(text);
    made->setOutgoing(outgoing);
    made->setRead(read);
    made->setSenderUserId(outgoing ? "me" : "peer");
    made->setStatus(core::im::Message::Received);
    made->setTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).addSecs(static_cast<qint64>(id % 100000)));
    return made;
}

// The ids of a page, and the ids from one to another.
inline std::vector<unsigned long long> ids(core::im::MessageList const& list)
{
    std::vector<unsigned long long> result;
    for (auto const& m : list)
        result.push_back(m->id());
    return result;
}

inline std::vector<unsigned long long> range(unsigned long long from, unsigned long long to)
{
    std::vector<unsigned long long> result;
    for (unsigned long long id = from; id <= to; ++id)
        result.push_back(id);
    return result;
}

// What `sqlite3 file sql` prints, trimmed; the file must not be held open by a history.
inline QString rows(QString const& path, QString const& sql)
{
    return test_support::sqliteQuery(path, sql);
}

// A sqlite3 process with an open transaction on the file (BEGIN EXCLUSIVE or BEGIN IMMEDIATE) until it is
// destroyed; ended with the object, also when the test fails.
class SqliteShellLock
{
public:
    SqliteShellLock(QString const& path, char const* begin)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("sqlite3"), {path});
        if (!m_process.waitForStarted(10000))
            return;
        m_process.write(QByteArray(begin) + ";\nSELECT 'held';\n");
        QByteArray said;
        while (!said.contains("held") && m_process.waitForReadyRead(10000))
            said += m_process.readAll();
        m_held = said.contains("held") && !said.contains("Error");
    }
    ~SqliteShellLock()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool held() const { return m_held; }

private:
    QProcess m_process;
    bool m_held = false;
};

// Root may write into any file or folder. While this lives, this thread is held to the modes as any other user is.
class HeldToModes
{
public:
    HeldToModes()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        held[0].effective &= ~(1u << CAP_DAC_READ_SEARCH);
        held[0].effective &= ~(1u << CAP_FOWNER);
        m_dropped = ::syscall(SYS_capset, &m_header, held) == 0;
    }
    ~HeldToModes()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    HeldToModes(HeldToModes const&) = delete;
    HeldToModes& operator=(HeldToModes const&) = delete;
    // Whether modes now bind this thread.
    bool binds() const { return ::geteuid() != 0 || m_dropped; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

} // namespace history_test
