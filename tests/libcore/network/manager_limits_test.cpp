/*
 * Checks that a reply or download task keeps a body up to its size limit and fails with
 * UnknownContentError above it, wherever the body goes: into memory, to a device or to a task's
 * processing function. A scripted server sends bodies of a chosen length, with the length
 * announced or not, or without end, and nginx puts a redirect in front of one. Each test makes a
 * request, sets the limit before the event loop runs, waits for the end and then checks the state,
 * the data and the logged errors. The servers and the request manager are shared by the whole
 * suite.
 */
#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"
#include "libcore/network/reply.h"

#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using core::network::DownloadManager;
using core::network::DownloadTask;
using core::network::Manager;
using core::network::Reply;
using network_test::spinUntil;

namespace {

// 1 MiB, 1,048,576 bytes. kLimitText spells out the same number, so the two have to be changed
// together.
constexpr qint64 kLimit = qint64(1) << 20;
std::string const kLimitText = "Answer body above the limit of 1048576 bytes";

// Counts ERROR records only, by a part of their text, so the tests need not know the rest of a
// line. An expected 0 says nothing about other levels.
std::size_t countContaining(std::vector<test_support::LogRecord> const& records, std::string const& text)
{
    return std::count_if(records.begin(), records.end(), [&](auto const& record) {
        return record.level == "ERROR" && record.text.find(text) != std::string::npos;
    });
}

// The scripted server for the bodies, nginx for a redirect in front of it, one request manager.
class RequestLimits : public ::testing::Test
{
protected:
    // The order matters: the nginx configuration contains the address of the scripted server, and
    // the manager takes a pointer to the settings.
    static void SetUpTestSuite()
    {
        scripted_ = new test_support::ScriptedHttpServer;
        redirector_ = new test_support::NginxServer("location = /to-limit { return 302 " +
                                                    scripted_->url("/sized/" + std::to_string(kLimit)) + "; }");
        network_ = new core::settings::Network();
        manager_ = new Manager(network_);
    }
    // The reverse of the setup, so the manager goes before the settings it points to.
    static void TearDownTestSuite()
    {
        delete manager_;
        delete network_;
        delete redirector_;
        delete scripted_;
    }
    // Events a test left pending run here and not in the middle of the next test, which uses the
    // same manager.
    void TearDown() override { QCoreApplication::processEvents(); }

    static QNetworkRequest request(std::string const& url)
    {
        return QNetworkRequest(QUrl(QString::fromStdString(url)));
    }

    static test_support::ScriptedHttpServer* scripted_;
    static test_support::NginxServer* redirector_;
    static core::settings::Network* network_;
    static Manager* manager_;
};

test_support::ScriptedHttpServer* RequestLimits::scripted_ = nullptr;
test_support::NginxServer* RequestLimits::redirector_ = nullptr;
core::settings::Network* RequestLimits::network_ = nullptr;
Manager* RequestLimits::manager_ = nullptr;

struct BodyCase
{
    char const* what;
    std::string path;
    bool accepted;
};

TEST_F(RequestLimits, AReplyKeepsABodyUpToItsLimitAndFailsOneAboveIt)
{
    std::string const limit = std::to_string(kLimit);
    std::string const oneMore = std::to_string(kLimit + 1);
    // A body can pass the limit in two ways: /sized/ announces its length in the header, while
    // /chunked/ and /endless do not, so there the bytes have to be counted as they arrive. The
    // limit is inclusive: 1,048,576 bytes pass and 1,048,577 fail.
    BodyCase const cases[] = {
        {"announced at the limit", "/sized/" + limit, true},
        {"unannounced at the limit", "/chunked/" + limit, true},
        {"announced one byte above", "/sized/" + oneMore, false},
        {"unannounced one byte above", "/chunked/" + oneMore, false},
        // Both would take the program's memory for as long as the server likes.
        {"announced far above", "/sized/" + std::to_string(qint64(8) << 30), false},
        {"endless", "/endless", false},
    };
    for (BodyCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Reply> reply(manager_->get(request(scripted_->url(c.path))));
        // Replies make progress in the event loop, so a limit set right after get() is in force
        // before the first byte is handled.
        reply->setMaxBodySize(kLimit);
        QSignalSpy finished(reply.get(), &Reply::finished);
        qint64 mostLoaded = 0;
        QObject::connect(reply.get(), &Reply::progressChanged,
                         [&](qint64 loaded, qint64) { mostLoaded = std::max(mostLoaded, loaded); });
        auto const start = std::chrono::steady_clock::now();
        // An ASSERT that fails in here leaves only the lambda; the checks below still run.
        auto const records = test_support::recordsLoggedBy([&] {
            ASSERT_TRUE(finished.wait(10000)) << "the reply did not end";
            // A second finished() that was still pending would arrive here and break the count of
            // one.
            QCoreApplication::processEvents();
        });

        // Reading the 8 GiB or the endless body to its end would go past this bound, while a reply
        // that stops at the limit stays well below it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(finished.count(), 1);
        // The status line came before the body, so a refused answer still reports 200. Callers
        // have to look at isFailed() and not at the code alone.
        EXPECT_EQ(reply->httpCode(), 200);
        if (c.accepted) {
            EXPECT_FALSE(reply->isFailed());
            EXPECT_FALSE(reply->isBodyAboveLimit());
            EXPECT_EQ(reply->loadedData().size(), kLimit);
            EXPECT_EQ(countContaining(records, kLimitText), 0u);
        } else {
            EXPECT_TRUE(reply->isFailed());
            EXPECT_TRUE(reply->isBodyAboveLimit());
            EXPECT_EQ(reply->error(), QNetworkReply::UnknownContentError);
            // A refused body leaves nothing behind, not even the part that was within the limit.
            EXPECT_TRUE(reply->loadedData().isEmpty());
            // The origin only: a path may carry a token.
            EXPECT_EQ(countContaining(records, kLimitText + ": " + scripted_->url("")), 1u);
            EXPECT_EQ(countContaining(records, scripted_->url(c.path)), 0u);
            // Stopped as the bytes passed the limit: what Qt took in beyond it is at most a buffer's worth.
            EXPECT_LE(mostLoaded, 3 * kLimit);
        }
    }
}

TEST_F(RequestLimits, AnAnnouncedLengthAboveTheLimitIsRefusedBeforeTheBody)
{
    // Far more than the server could send before the header is read: a reply that read the body would take long.
    std::string const path = "/sized/" + std::to_string(qint64(64) << 30);
    std::unique_ptr<Reply> reply(manager_->get(request(scripted_->url(path))));
    reply->setMaxBodySize(kLimit);
    QSignalSpy finished(reply.get(), &Reply::finished);
    qint64 mostLoaded = 0;
    QObject::connect(reply.get(), &Reply::progressChanged,
                     [&](qint64 loaded, qint64) { mostLoaded = std::max(mostLoaded, loaded); });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(reply->isBodyAboveLimit());
    // Sets this apart from stopping by count: a reply that ignored the header would load about a
    // whole limit's worth before it ended.
    EXPECT_LT(mostLoaded, kLimit) << "the body was read up to the limit";
}

// The limit stops the reply from inside a signal of its Qt reply, and finished() comes from there.
TEST_F(RequestLimits, AReplyStoppedByTheLimitMayBeDeletedFromItsFinished)
{
    // One path for each way of being stopped: /endless while bytes are counted, and 1,048,577
    // announced bytes by the header.
    for (std::string const& path : {std::string("/endless"), "/sized/" + std::to_string(kLimit + 1)}) {
        SCOPED_TRACE(path);
        // A raw pointer, as the handler below deletes the reply and a smart pointer would delete
        // it a second time.
        auto* reply = manager_->get(request(scripted_->url(path)));
        reply->setMaxBodySize(kLimit);
        bool aboveLimit = false;
        bool deleted = false;
        QObject::connect(reply, &Reply::finished, [&] {
            // Has to be read before the delete. The wait below looks at the local flag only, since
            // the pointer is dangling by then.
            aboveLimit = reply->isBodyAboveLimit();
            delete reply;
            deleted = true;
        });
        ASSERT_TRUE(spinUntil([&] { return deleted; }, 10000));
        EXPECT_TRUE(aboveLimit);
        // Runs deletions that were put off with deleteLater() now, within this path's trace, so
        // trouble from an object left over by the deleted reply shows up here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RequestLimits, EachAnswerOfARedirectIsMeasuredOnItsOwn)
{
    // nginx's redirect page comes first; with it counted, a body at the limit would be above it.
    std::unique_ptr<Reply> reply(manager_->get(request(redirector_->url("/to-limit"))));
    reply->setMaxBodySize(kLimit);
    QSignalSpy finished(reply.get(), &Reply::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(reply->isFailed()) << reply->error();
    // The server fills /sized/ bodies with 's', so comparing the content also shows that nothing
    // of the redirect page was kept.
    EXPECT_EQ(reply->loadedData(), QByteArray(int(kLimit), 's'));
}

// A body handed to a device is bounded and redirected as a collected one, and nothing of it is collected. The device
// already holds a head of its own, which each answer's body follows.
TEST_F(RequestLimits, AReplyWritesItsBodyToADeviceUnderTheSameRules)
{
    struct SinkCase
    {
        char const* what;
        std::string url;
        QByteArray body; // what follows the head; empty when refused
        bool accepted;
    } const cases[] = {
        {"announced at the limit", scripted_->url("/sized/" + std::to_string(kLimit)), QByteArray(int(kLimit), 's'),
         true},
        {"unannounced at the limit", scripted_->url("/chunked/" + std::to_string(kLimit)), QByteArray(int(kLimit), 'e'),
         true},
        // nginx's redirect page must not stay in front of the body that follows it.
        {"behind a redirect", redirector_->url("/to-limit"), QByteArray(int(kLimit), 's'), true},
        {"announced above", scripted_->url("/sized/" + std::to_string(kLimit + 1)), {}, false},
        {"endless", scripted_->url("/endless"), {}, false},
    };
    QByteArray const head("head:");
    for (SinkCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the reply, which holds a pointer to it as its sink, and so destroyed
        // after it.
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        // Leaves the device at position 5. The body has to be written from there on, and going
        // back after a redirect must stop there and not at 0.
        ASSERT_EQ(file.write(head), head.size());
        std::unique_ptr<Reply> reply(manager_->get(request(c.url)));
        reply->setMaxBodySize(kLimit);
        reply->setBodySink(&file);
        QSignalSpy finished(reply.get(), &Reply::finished);
        auto const records = test_support::recordsLoggedBy([&] {
            ASSERT_TRUE(finished.wait(10000)) << "the reply did not end";
            QCoreApplication::processEvents();
        });
        EXPECT_EQ(finished.count(), 1);
        // Holds for accepted and refused bodies alike: with a sink set, the reply itself collects
        // nothing.
        EXPECT_TRUE(reply->loadedData().isEmpty());
        EXPECT_FALSE(reply->isBodyWriteFailed());
        // Brings buffered bytes into the file before its size is checked.
        ASSERT_TRUE(file.flush());
        if (c.accepted) {
            EXPECT_FALSE(reply->isFailed()) << reply->error();
            // For an accepted body 5 + 1,048,576 = 1,048,581 bytes. A redirect page left in the
            // file would make it larger.
            EXPECT_EQ(file.size(), head.size() + c.body.size());
            ASSERT_TRUE(file.seek(0));
            // Compared inside EXPECT_TRUE, a mismatch prints this message and not two arrays of a
            // megabyte each.
            EXPECT_TRUE(file.readAll() == head + c.body) << "the device does not hold the head and the body alone";
        } else {
            EXPECT_TRUE(reply->isBodyAboveLimit());
            EXPECT_EQ(reply->error(), QNetworkReply::UnknownContentError);
            // A refused body may leave a part behind in the device, so only an upper bound holds
            // here. Whoever owns the device has to look at the reply's state before using its
            // content.
            EXPECT_LE(file.size(), head.size() + kLimit) << "more than the limit was written";
            EXPECT_EQ(countContaining(records, kLimitText), 1u);
        }
    }
}

TEST_F(RequestLimits, AWriteThatFailsEndsTheReplyAsAFailure)
{
    QTemporaryFile made;
    ASSERT_TRUE(made.open());
    // A device that refuses every write, as a full disk would.
    QFile readOnly(made.fileName());
    // Opened for reading only, the device turns down every write, while the file itself exists and
    // the open succeeds.
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    std::string const path = "/sized/" + std::to_string(kLimit);
    std::unique_ptr<Reply> reply(manager_->get(request(scripted_->url(path))));
    // The body is exactly at the limit, so the size cannot be what fails the reply.
    reply->setMaxBodySize(kLimit);
    reply->setBodySink(&readOnly);
    QSignalSpy finished(reply.get(), &Reply::finished);
    auto const records = test_support::recordsLoggedBy([&] {
        ASSERT_TRUE(finished.wait(10000));
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(reply->isFailed());
    EXPECT_TRUE(reply->isBodyWriteFailed());
    EXPECT_FALSE(reply->isBodyAboveLimit());
    // The same error code as for a body above the limit. Only isBodyWriteFailed() and
    // isBodyAboveLimit() tell the two apart.
    EXPECT_EQ(reply->error(), QNetworkReply::UnknownContentError);
    EXPECT_TRUE(reply->loadedData().isEmpty());
    EXPECT_EQ(countContaining(records, "Writing the answer body failed"), 1u);
    EXPECT_EQ(countContaining(records, scripted_->url("")), 1u);
    EXPECT_EQ(countContaining(records, scripted_->url(path)), 0u) << "the origin only: a path may carry a token";
}

TEST_F(RequestLimits, TheDefaultIsTheBlockingHelpersBoundAndNonsenseIsIgnored)
{
    std::unique_ptr<Reply> reply(manager_->get(request(scripted_->url("/sized/10"))));
    // 64 MiB, 67,108,864 bytes, for a reply on which no limit was set.
    EXPECT_EQ(reply->maxBodySize(), qint64(64) << 20);
    // Zero, a negative value and one above the largest are each ignored, leaving the former limit
    // in force. None of them means "no limit".
    for (qint64 bad : {qint64(0), qint64(-1), Reply::largestMaxBodySize + 1})
        reply->setMaxBodySize(bad);
    EXPECT_EQ(reply->maxBodySize(), qint64(64) << 20);
    reply->setMaxBodySize(Reply::largestMaxBodySize);
    // The largest value itself is still accepted, and the request below works with it.
    EXPECT_EQ(reply->maxBodySize(), Reply::largestMaxBodySize);
    QSignalSpy finished(reply.get(), &Reply::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(reply->loadedData(), QByteArray(10, 's'));
}

// A task's bound goes to the request it is handed, in place of the request manager's own.
TEST_F(RequestLimits, ADownloadTaskFailsAboveItsLimitAndGetsItsBodyUpToIt)
{
    DownloadManager downloads(manager_);
    struct TaskCase
    {
        char const* what;
        std::string path;
        qint64 limit;     // 0: the task's default
        qint64 processed; // bytes the processing function got; -1: it was not called
    } const cases[] = {
        {"at its limit", "/chunked/" + std::to_string(kLimit), kLimit, kLimit},
        {"endless", "/endless", kLimit, -1},
        {"announced above", "/sized/" + std::to_string(kLimit + 1), kLimit, -1},
        {"above the request manager's bound", "/sized/" + std::to_string((qint64(64) << 20) + 1), 0,
         (qint64(64) << 20) + 1},
    };
    for (TaskCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1 so that a function never called differs from one called with an empty body.
        // It is atomic, so it may be written on another thread than the one reading it.
        std::atomic<qint64> processed{-1};
        auto task = std::make_shared<DownloadTask>(scripted_->url(c.path), [&](QByteArray const& data) {
            processed = data.size();
            return true;
        });
        // 512 MiB, 536,870,912 bytes: eight times the default of a plain reply.
        EXPECT_EQ(task->maxBodySize(), qint64(512) << 20);
        if (c.limit > 0)
            task->setMaxBodySize(c.limit);
        std::vector<std::string> errors;
        // Connected before processTask(), so an error reported early is not missed.
        QObject::connect(task.get(), &DownloadTask::errorOccured,
                         [&](QNetworkReply::NetworkError error) { errors.push_back(std::to_string(error)); });
        auto const records = test_support::recordsLoggedBy([&] {
            ASSERT_TRUE(downloads.processTask(task));
            ASSERT_TRUE(spinUntil([&] { return task->isFinished(); }, 15000));
        });

        // On a refused body the processing function must not run at all, so it never sees a part
        // of the data.
        EXPECT_EQ(processed.load(), c.processed);
        if (c.processed >= 0) {
            EXPECT_EQ(task->status(), DownloadTask::Status::Finished);
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_EQ(task->status(), DownloadTask::Status::Failed);
            EXPECT_EQ(task->error(), QNetworkReply::UnknownContentError);
            // Comparing the whole list also checks that the error was reported once and not
            // repeated.
            EXPECT_EQ(errors, std::vector<std::string>{std::to_string(QNetworkReply::UnknownContentError)});
            // One line from the limit itself and one from the download, so the log shows both the
            // cause and what it ended.
            EXPECT_EQ(countContaining(records, kLimitText), 1u);
            EXPECT_EQ(countContaining(records, "Downloading failed."), 1u);
        }
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
