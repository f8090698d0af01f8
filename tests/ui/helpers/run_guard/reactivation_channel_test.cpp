#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "ui/helpers/reactivation_channel.h"
#include "ui/helpers/run_guard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

namespace {

using ui::helpers::ReactivationChannel;

// A peer on a thread of its own, on a plain socket: it sends its bytes (in parts, when asked), then reads what
// comes back until the channel closes the connection or the time is up.
struct PeerResult
{
    bool connected = false;
    bool closedByChannel = false;
    std::string answer;
};

PeerResult talk(QString const& path, std::vector<QByteArray> const& parts, int readTimeoutMs)
{
    PeerResult result;
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QByteArray const name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return result;
    }
    result.connected = true;
    for (QByteArray const& part : parts) {
        // The channel may close on the first bytes of a large message; what is left unsent does not matter.
        qint64 sent = 0;
        while (sent < part.size()) {
            ssize_t const n = ::send(fd, part.constData() + sent, size_t(part.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::usleep(100 * 1000);
    }
    char buffer[256];
    pollfd waiting = {fd, POLLIN, 0};
    while (::poll(&waiting, 1, readTimeoutMs) > 0) {
        ssize_t const n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            result.closedByChannel = true;
            break;
        }
        result.answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return result;
}

class ReactivationChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QString::fromStdString(root.str()) + QStringLiteral("/vezmora");
        ASSERT_EQ(::mkdir(folder.toUtf8().constData(), 0700), 0);
        path = folder + QStringLiteral("/guard.activate");
        QObject::connect(&channel, &ReactivationChannel::activationRequested, [this] { ++requests; });
        QObject::connect(&channel, &ReactivationChannel::openRequested,
                         [this](QString const& file) { opened << file; });
    }

    // Runs the peer while this thread serves the channel's events.
    PeerResult run(std::vector<QByteArray> const& parts, int readTimeoutMs = 4000)
    {
        PeerResult result;
        std::atomic<bool> done{false};
        std::thread peer([&] {
            result = talk(path, parts, readTimeoutMs);
            done = true;
        });
        test_support::eventuallyRunningEvents([&] { return done.load(); }, readTimeoutMs + 4000);
        peer.join();
        QCoreApplication::processEvents();
        return result;
    }

    test_support::TempFolder root;
    QString folder;
    QString path;
    ReactivationChannel channel;
    int requests = 0;
    QStringList opened;
};

TEST_F(ReactivationChannelTest, ARequestOfThisUserIsAnsweredAndSignalledOnceEvenInParts)
{
    ASSERT_TRUE(channel.listen(path)) << channel.errorString().toStdString();
    QByteArray const request = ReactivationChannel::requestMessage();
    struct Case
    {
        char const* name;
        std::vector<QByteArray> parts;
    };
    for (Case const& c : {Case{"whole", {request}}, Case{"in two parts", {request.left(5), request.mid(5)}}}) {
        SCOPED_TRACE(c.name);
        requests = 0;
        PeerResult const result = run(c.parts);
        ASSERT_TRUE(result.connected);
        EXPECT_EQ(result.answer, ReactivationChannel::answerMessage().toStdString());
        EXPECT_TRUE(result.closedByChannel);
        EXPECT_EQ(requests, 1);
    }
}

// What a hostile or broken peer sends never counts as a request; the connection is closed without an answer.
TEST_F(ReactivationChannelTest, JunkOversizedTrailingBytesAndSilencesAreIgnored)
{
    ASSERT_TRUE(channel.listen(path));
    QByteArray const request = ReactivationChannel::requestMessage();
    struct Case
    {
        char const* name;
        std::vector<QByteArray> parts;
    };
    Case const cases[] = {
        {"junk", {QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n")}},
        {"the request with more after it", {request + QByteArrayLiteral("rm -rf ~\n")}},
        {"a megabyte beginning with the request", {request + QByteArray(1 << 20, 'x')}},
        {"the request without its line end", {request.chopped(1) + QByteArrayLiteral("?")}},
        {"binary zeros", {QByteArray(64, '\0')}},
        {"nothing at all", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        requests = 0;
        auto const records = test_support::recordsLoggedBy([&] {
            PeerResult const result = run(c.parts);
            ASSERT_TRUE(result.connected);
            EXPECT_EQ(result.answer, "");
            EXPECT_TRUE(result.closedByChannel) << "the channel keeps the connection open";
        });
        EXPECT_EQ(requests, 0);
        EXPECT_FALSE(records.empty()) << "a dropped peer leaves a record";
        EXPECT_TRUE(channel.isListening());
    }
    // The channel still serves a real request afterwards.
    EXPECT_EQ(run({request}).answer, ReactivationChannel::answerMessage().toStdString());
    EXPECT_EQ(requests, 1);
}

// The channel hears only peers of the uid it serves: a well-formed request from a peer whose uid is another's is
// dropped unread. (The test's own process stands for the other user by naming another uid as the allowed one.)
TEST_F(ReactivationChannelTest, AWellFormedRequestOfAnotherUsersPeerIsIgnored)
{
    channel.setAllowedUid(::getuid() + 1);
    ASSERT_TRUE(channel.listen(path));
    PeerResult const result = run({ReactivationChannel::requestMessage()});
    EXPECT_EQ(result.answer, "");
    EXPECT_TRUE(result.closedByChannel);
    EXPECT_EQ(requests, 0);
}

TEST_F(ReactivationChannelTest, ASecondStartIsToldWhetherARunningCopyTookTheRequest)
{
    // Nothing listens: no copy took it, at once.
    EXPECT_FALSE(ReactivationChannel::requestActivation(path, 2000));

    ASSERT_TRUE(channel.listen(path));
    std::atomic<int> told{-1};
    std::thread second([&] { told = ReactivationChannel::requestActivation(path, 4000) ? 1 : 0; });
    test_support::eventuallyRunningEvents([&] { return told.load() != -1; }, 8000);
    second.join();
    EXPECT_EQ(told.load(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);

    // A listener that does not answer (another program at the name) does not count as told.
    channel.close();
    ReactivationChannel other;
    other.setAllowedUid(::getuid() + 1);
    ASSERT_TRUE(other.listen(path));
    told = -1;
    std::thread third([&] { told = ReactivationChannel::requestActivation(path, 1500) ? 1 : 0; });
    test_support::eventuallyRunningEvents([&] { return told.load() != -1; }, 6000);
    third.join();
    EXPECT_EQ(told.load(), 0);
}

// A second start hands the running copy a file to open: only an absolute path of an existing regular file, in one
// bounded line, is heard; anything else drops the peer without an answer.
TEST_F(ReactivationChannelTest, AFileToOpenIsHeardOnlyWhenItIsAnExistingRegularFile)
{
    ASSERT_TRUE(channel.listen(path));
    QString const package = folder + QStringLiteral("/show.vzpro");
    {
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString const link = folder + QStringLiteral("/link.vzpro");
    ASSERT_TRUE(QFile::link(package, link));
    QByteArray const open = ReactivationChannel::openMessagePrefix();
    struct Case
    {
        char const* name;
        std::vector<QByteArray> parts;
        QString heard;
    };
    Case const cases[] = {
        {"a package", {open + package.toUtf8() + '\n'}, package},
        {"a package in parts",
         {open.left(4), open.mid(4) + package.toUtf8().left(6), package.toUtf8().mid(6) + '\n'},
         package},
        {"a link to a package", {open + link.toUtf8() + '\n'}, link},
        {"a missing file", {open + folder.toUtf8() + "/gone.vzpro\n"}, QString()},
        {"a folder", {open + folder.toUtf8() + '\n'}, QString()},
        {"a relative path", {open + "show.vzpro\n"}, QString()},
        {"a device", {open + "/dev/zero\n"}, QString()},
        {"nothing named", {open + '\n'}, QString()},
        {"a line end inside", {open + package.toUtf8() + "\nmore\n"}, QString()},
        {"a control character", {open + package.toUtf8().insert(3, '\x01') + '\n'}, QString()},
        {"bytes that are no UTF-8", {open + "/tmp/\xff\xfe.vzpro\n"}, QString()},
        {"an endless path", {open + '/' + QByteArray(1 << 20, 'a')}, QString()},
        {"a path without its line end", {open + package.toUtf8()}, QString()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        PeerResult const result = run(c.parts);
        ASSERT_TRUE(result.connected);
        EXPECT_TRUE(result.closedByChannel);
        EXPECT_EQ(result.answer, c.heard.isEmpty() ? "" : ReactivationChannel::answerMessage().toStdString());
        EXPECT_EQ(opened, c.heard.isEmpty() ? QStringList() : QStringList{c.heard});
        EXPECT_EQ(requests, 0);
    }

    // The second start's own call, answered.
    opened.clear();
    std::atomic<int> told{-1};
    std::thread second([&] { told = ReactivationChannel::requestOpen(path, package, 4000) ? 1 : 0; });
    test_support::eventuallyRunningEvents([&] { return told.load() != -1; }, 8000);
    second.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(told.load(), 1);
    EXPECT_EQ(opened, QStringList{package});
    EXPECT_FALSE(ReactivationChannel::requestOpen(path, QLatin1Char('/') + QString(5000, QLatin1Char('a')), 1000))
        << "a path longer than the channel takes is not sent";
}

// The holder of the lock replaces a socket file a copy that died left behind; folders others can reach are
// refused on both sides.
TEST_F(ReactivationChannelTest, AStaleSocketIsReplacedAndAFolderOpenToOthersIsRefused)
{
    {
        ReactivationChannel died;
        ASSERT_TRUE(died.listen(path));
    }
    QFile stale(path);
    if (!QFileInfo::exists(path)) {
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
    }
    ASSERT_TRUE(channel.listen(path)) << channel.errorString().toStdString();
    EXPECT_EQ(run({ReactivationChannel::requestMessage()}).answer, ReactivationChannel::answerMessage().toStdString());
    channel.close();

    ASSERT_EQ(::chmod(folder.toUtf8().constData(), 0777), 0);
    auto const records = test_support::recordsLoggedBy([&] {
        EXPECT_FALSE(channel.listen(path));
        EXPECT_FALSE(ReactivationChannel::requestActivation(path, 1000));
    });
    EXPECT_TRUE(channel.errorString().contains(QStringLiteral("open to other users")))
        << channel.errorString().toStdString();
    EXPECT_EQ(records.size(), 2u);
}

TEST(ReactivationChannelPath, TheSocketLiesBesideTheGuardsLockFile)
{
    test_support::TempFolder runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.str().c_str());
    ui::helpers::RunGuard guard(QStringLiteral("VezmoraGuard"));
    EXPECT_EQ(ReactivationChannel::socketPathFor(guard), guard.lockFilePath() + QStringLiteral(".activate"));
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
