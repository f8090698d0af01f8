// The web service's list of downloadable backgrounds and their downloads, against the web API stand-in of
// tests/support on 127.0.0.1, which answers "get_vb_backgrounds" and serves the files; the files land in the
// test's data home.

#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"

#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"
#include "libcore/network/timeouts.h"
#include "libcore/network/web/api/client.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/video/virtual_background/library/library_fixture.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// Runs the downloadable list, the download manager and the catalogue together against a local web
// server and checks their statuses, signals and stored files. A test scripts the server's answers,
// loads the list, then asks the manager for an entry by its id; the manager starts a transfer, and
// a finished one ends as a file under the data home and an entry in the catalogue. The order
// matters: a download can only start for an id the list already holds, and the script must be set
// before the request it answers. The fixture owns the whole chain of objects, and its waits keep
// spinning until the asynchronous work has ended.
VZ_USE_TEST_MAIN(core_application);

namespace vb = core::video::virtual_background;
using core::network::DownloadTask;
using vb::BackgroundDownloadManager;
using vb::BackgroundExplorer;
using vb::DownloadableBackgroundsExplorer;
using vb::DownloadableType;
using Status = vb::DownloadableBackgroundsExplorer::Status;

namespace downloadable_backgrounds_test {

using namespace library_fixture;
using network_test::spinUntil;

// Used both to script the answer and to check the command the server recorded, so the two cannot
// drift apart.
QString const kCommand = QStringLiteral("get_vb_backgrounds");

// Builds a complete entry, with all five members present as text. Tests of missing or wrongly
// typed members write their objects by hand instead.
QJsonObject description(QString const& hash, QString const& name, QString const& url,
                        QString const& type = QStringLiteral("image"),
                        QString const& thumbnail = QStringLiteral("http://127.0.0.1:9/t.png"))
{
    return {{"hash", hash}, {"name", name}, {"thumbnail_url", thumbnail}, {"url", url}, {"type", type}};
}

// The list's statuses as they changed, in order.
class StatusTrail
{
public:
    // The trail must outlive the last status change of the list: the connection has no receiver
    // object, so it lasts as long as the list does and its handler writes through this trail.
    explicit StatusTrail(DownloadableBackgroundsExplorer& list) : list_(list)
    {
        // The status is read from the list inside the handler, so each step is what a listener
        // would see at the moment of the signal.
        QObject::connect(&list, &DownloadableBackgroundsExplorer::statusChanged,
                         [this] { steps_.push_back(static_cast<int>(list_.status())); });
    }
    std::vector<int> const& steps() const { return steps_; }
    void clear() { steps_.clear(); }

private:
    DownloadableBackgroundsExplorer& list_;
    // Status values as numbers: 0 is NotLoaded, 1 is Loading, 2 is Loaded. A good first load gives
    // {1, 2}, a failed one {1, 0}.
    std::vector<int> steps_;
};

// GoogleTest builds a new fixture for each test, so each begins with a list that is NotLoaded, an
// empty catalogue and no running downloads.
class DownloadableBackgrounds : public LibraryTest
{
protected:
    DownloadableBackgrounds()
        : manager_(&network_), client_(&manager_), transfers_(&manager_), list_(&client_),
          catalogue_(std::list<vb::BackgroundInfo>{}),
          downloads_(std::make_unique<BackgroundDownloadManager>(&catalogue_, &list_, &transfers_))
    {
        // The timeouts are set through a free function and so outlast this object. They must be
        // read before the next call overwrites them, or the destructor would have nothing to
        // restore and later tests would run with the short limits.
        saved_ = core::network::requestTimeouts();
        // A transfer that stops moving ends after this long.
        core::network::setRequestTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(1500)});
    }
    ~DownloadableBackgrounds() override
    {
        // The manager goes first, while the catalogue, the list and the transfers it points to
        // still exist. Events it leaves behind are then handled with the other members alive.
        // Resetting is harmless when a test has already ended the manager.
        downloads_.reset();
        QCoreApplication::processEvents();
        core::network::setRequestTimeouts(saved_);
    }

    // Plain joining of text, with no escaping, so a path such as "/files/a%2Fb.jpg" goes into the
    // list exactly as the test wrote it.
    QString url(QString const& path) const { return server_.site() + path; }

    // Rules for the list's command and the files; every other GET gets `fallback` (empty: the stand-in's default).
    void serve(QJsonValue const& list, QJsonArray files = {})
    {
        // The rule for the list comes ahead of the file rules, some of which name no path and so
        // match whatever file is asked for.
        QJsonArray rules{
            QJsonObject{{"command", kCommand},
                        {"json", QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", list}}}}}}};
        for (QJsonValue const& file : files)
            rules.append(file);
        // A new script takes the place of the previous one. A test that still needs an earlier
        // rule has to pass it again; one whose list is already loaded can leave the list's rule
        // out.
        server_.setScript(rules);
    }

    // Asks for the list and waits for the answer.
    void load()
    {
        // The status is already Loading when this call returns, so the wait below cannot be
        // satisfied by the status left from an earlier load.
        list_.loadAsync();
        // A failed ASSERT in a helper returns from the helper only. The calling test carries on,
        // so its own checks still have to hold the result to account.
        ASSERT_TRUE(spinUntil([&] { return list_.status() != Status::Loading; }));
    }

    // Waits for the task's end and for the manager to have heard of it.
    void waitForEnd(std::shared_ptr<DownloadTask> const& task)
    {
        // A download that was refused is a null pointer, which must be caught before the waits
        // dereference it.
        ASSERT_TRUE(task);
        ASSERT_TRUE(spinUntil([&] { return task->isFinished(); }, 20000));
        // This waits until no download runs at all, not just this one, so the helper suits tests
        // that run one download at a time.
        ASSERT_TRUE(spinUntil([&] { return downloads_->downloadingBackgroundIDs().isEmpty(); }));
    }

    // Members are built in this order, whatever the initialiser list says, and destroyed in
    // reverse. Each one takes pointers to members above it, so moving a declaration up can hand
    // out a pointer to something not yet built.
    test_support::WebApiServer server_;
    core::settings::Network network_;
    core::network::Manager manager_;
    core::network::web::api::Client client_;
    core::network::DownloadManager transfers_;
    DownloadableBackgroundsExplorer list_;
    BackgroundExplorer catalogue_;
    // Held by pointer so that a test, or the destructor, can end the manager while everything it
    // uses is still there.
    std::unique_ptr<BackgroundDownloadManager> downloads_;
    core::network::RequestTimeouts saved_;
};

TEST_F(DownloadableBackgrounds, ReadsTheServiceListInItsOrder)
{
    QString const sea = url("/files/Sea.jpg");
    // Seven elements go in and five come out: the number and the bare text are dropped, while the
    // empty object and the one with a numeric hash keep their places as entries with empty
    // members.
    serve(QJsonArray{description("h1", "Sea", sea, "image", url("/thumbs/t.png")),
                     description("v", "Clip", url("/files/clip.mp4"), "Video"), 5, "text", QJsonObject{},
                     QJsonObject{{"hash", "m"}, {"type", "video"}, {"url", "http://x/m.mp4"}},
                     QJsonObject{{"hash", 7}, {"name", true}, {"url", "http://x/n.png"}, {"type", "image"}}});
    StatusTrail trail(list_);
    QSignalSpy changed(&list_, &DownloadableBackgroundsExplorer::infoListChnaged);
    EXPECT_EQ(list_.status(), Status::NotLoaded);
    load();

    // One step to Loading and one to Loaded, with a single list signal: entries that cannot be
    // used do not turn the load into an error.
    EXPECT_EQ(trail.steps(), (std::vector<int>{1, 2}));
    EXPECT_EQ(changed.count(), 1);
    auto const requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command(), kCommand);
    EXPECT_EQ(requests[0].json().value("access_token").toString(), client_.accessToken());

    std::list<vb::DownloadInfo> const infos = list_.infoList();
    ASSERT_EQ(infos.size(), 5u);
    vb::DownloadInfo const first = infos.front();
    EXPECT_EQ(first.id, "h1");
    EXPECT_EQ(first.name, "Sea");
    EXPECT_EQ(first.thumbnailUrl, url("/thumbs/t.png"));
    EXPECT_EQ(first.url, sea);
    EXPECT_EQ(first.type, DownloadableType::Image);
    EXPECT_TRUE(first.isValid());

    // Capital V is not "video"; members that are missing or not text read as empty.
    EXPECT_EQ(list_.info("v").type, DownloadableType::Unknown);
    // It has an id and an address, so the unknown type alone makes it invalid.
    EXPECT_FALSE(list_.info("v").isValid());
    EXPECT_EQ(list_.info("m").type, DownloadableType::Video);
    EXPECT_TRUE(list_.info("m").name.isEmpty());
    // A name is not needed for an entry to be valid; this one has only an id, an address and a
    // known type.
    EXPECT_TRUE(list_.info("m").isValid());
    // The empty object is third in the result, after "h1" and "v". It has no id to look it up by,
    // so it is reached by position.
    auto empty = std::next(infos.begin(), 2);
    EXPECT_TRUE(empty->id.isEmpty() && empty->url.isEmpty() && empty->name.isEmpty());
    EXPECT_EQ(empty->type, DownloadableType::Unknown);
    // The type of the last entry was read properly. Its hash is the number 7, not text, so the id
    // is empty and that makes the entry invalid.
    EXPECT_EQ(infos.back().type, DownloadableType::Image);
    EXPECT_TRUE(infos.back().id.isEmpty());
    EXPECT_FALSE(infos.back().isValid());

    // Asking for an id the list does not hold gives an empty entry, so callers have to check the
    // result before using it.
    vb::DownloadInfo const none = list_.info("absent");
    EXPECT_TRUE(none.id.isEmpty() && none.name.isEmpty() && none.thumbnailUrl.isEmpty() && none.url.isEmpty());
    EXPECT_EQ(none.type, DownloadableType::Unknown);
}

TEST_F(DownloadableBackgrounds, RepliesThatAreNoListTable)
{
    struct Case
    {
        char const* what;
        QJsonObject rule; // how the stand-in answers the command
        Status status;
    };
    auto answer = [](QJsonValue const& data) {
        return QJsonObject{{"command", kCommand},
                           {"json", QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", data}}}}}};
    };
    // The line runs between the reply and its data. A successful reply whose data is no array
    // still counts as loaded, with an empty list; a reply that fails as HTTP, as JSON or by its
    // own status leaves the list NotLoaded.
    std::vector<Case> const cases{
        {"an object for data", answer(QJsonObject{{"hash", "h1"}}), Status::Loaded},
        {"a number for data", answer(3), Status::Loaded},
        {"no data", QJsonObject{{"command", kCommand}, {"result", QJsonObject{{"status", "success"}}}}, Status::Loaded},
        {"not JSON", QJsonObject{{"command", kCommand}, {"text", "<html>busy</html>"}}, Status::NotLoaded},
        {"a JSON array at the top", QJsonObject{{"command", kCommand}, {"json", QJsonArray{1, 2}}}, Status::NotLoaded},
        {"HTTP 500", QJsonObject{{"command", kCommand}, {"status", 500}, {"text", "oops"}}, Status::NotLoaded},
        {"an error status", QJsonObject{{"command", kCommand}, {"result", QJsonObject{{"status", "error"}}}},
         Status::NotLoaded},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a list of its own: one that has loaded once stays Loaded after a later
        // error, which would hide the NotLoaded cases.
        DownloadableBackgroundsExplorer list(&client_);
        server_.setScript(QJsonArray{c.rule});
        QSignalSpy changed(&list, &DownloadableBackgroundsExplorer::infoListChnaged);
        list.loadAsync();
        EXPECT_EQ(list.status(), Status::Loading);
        ASSERT_TRUE(spinUntil([&] { return list.status() != Status::Loading; }));
        EXPECT_EQ(list.status(), c.status);
        EXPECT_TRUE(list.infoList().empty());
        // Loading an empty list still signals once; a failed load does not signal at all.
        EXPECT_EQ(changed.count(), c.status == Status::Loaded ? 1 : 0);
    }
}

TEST_F(DownloadableBackgrounds, StatusStepsOnCommandErrors)
{
    StatusTrail trail(list_);
    QSignalSpy changed(&list_, &DownloadableBackgroundsExplorer::infoListChnaged);

    server_.setScript(QJsonArray{QJsonObject{{"command", kCommand}, {"status", 502}, {"text", "bad gateway"}}});
    load();
    EXPECT_EQ(trail.steps(), (std::vector<int>{1, 0})) << "an error before any list";

    trail.clear();
    serve(QJsonArray{description("h1", "Sea", url("/files/Sea.jpg"))});
    load();
    EXPECT_EQ(trail.steps(), (std::vector<int>{1, 2}));
    EXPECT_EQ(changed.count(), 1);

    trail.clear();
    server_.setScript(QJsonArray{QJsonObject{{"command", kCommand}, {"text", "not json"}}});
    load();
    // With a list from before, an error steps back to Loaded instead of NotLoaded and sends no
    // list signal. Code that waits only for the list signal would therefore miss this ending.
    EXPECT_EQ(trail.steps(), (std::vector<int>{1, 2})) << "an error after a list keeps it";
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(list_.infoList().size(), 1u);
    EXPECT_EQ(list_.info("h1").name, "Sea");

    // A new list replaces the old one whole.
    trail.clear();
    serve(QJsonArray{description("h2", "Hills", url("/files/Hills.jpg"))});
    load();
    // The spy counts from the start of the test: one signal for "h1", none for the error, one for
    // "h2".
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(list_.info("h1").isValid());
    EXPECT_EQ(list_.info("h2").name, "Hills");
}

TEST_F(DownloadableBackgrounds, ASecondRequestWhileOneRunsIsAnsweredToo)
{
    // The delay keeps the first request open while the second is made. Being limited to one use,
    // this rule then gives way to the quick one for the second request.
    QJsonObject const slow{
        {"command", kCommand},
        {"delay", 0.3},
        {"times", 1},
        {"json", QJsonObject{{"result", QJsonObject{{"status", "success"},
                                                    {"data", QJsonArray{description("h1", "Sea", url("/s.jpg"))}}}}}}};
    QJsonObject const quick{
        {"command", kCommand},
        {"json",
         QJsonObject{{"result", QJsonObject{{"status", "success"},
                                            {"data", QJsonArray{description("h2", "Hills", url("/h.jpg"))}}}}}}};
    server_.setScript(QJsonArray{slow, quick});
    StatusTrail trail(list_);
    QSignalSpy changed(&list_, &DownloadableBackgroundsExplorer::infoListChnaged);
    list_.loadAsync();
    list_.loadAsync();
    // Counting list signals tells the two answers apart. The status cannot, because the second
    // request adds no steps of its own to the trail.
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(trail.steps(), (std::vector<int>{1, 2}));
    // The queue runs one command at a time: the second answer is the last one handled.
    ASSERT_EQ(list_.infoList().size(), 1u);
    EXPECT_EQ(list_.infoList().front().id, "h2");
}

TEST_F(DownloadableBackgrounds, ADownloadLandsInDownloadedUnderItsNameAndId)
{
    // The half second of delay keeps the transfer running while the checks below look at the
    // manager's running tasks.
    serve(QJsonArray{description("h1", "Sea", url("/files/Sea.jpg"))},
          QJsonArray{QJsonObject{{"path", "/files/Sea.jpg"}, {"delay", 0.5}, {"text", "sea picture bytes"}}});
    load();
    QSignalSpy started(downloads_.get(), &BackgroundDownloadManager::started);
    QSignalSpy added(&catalogue_, &BackgroundExplorer::added);

    std::shared_ptr<DownloadTask> const task = downloads_->download("h1");
    ASSERT_TRUE(task);
    // The signal has been sent by the time download() returns, with no event loop turn in between.
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), "h1");
    EXPECT_EQ(downloads_->task("h1"), task);
    EXPECT_EQ(downloads_->downloadingBackgroundIDs(), QStringList{"h1"});
    EXPECT_FALSE(downloads_->task("h2"));

    waitForEnd(task);
    EXPECT_EQ(task->status(), DownloadTask::Status::Finished);
    // The stored name is the entry's name, two underscores, the id, and the suffix taken from the
    // address: "Sea", "h1" and "jpg" give "Sea__h1.jpg".
    QString const stored = downloadedFolder() + "/Sea__h1.jpg";
    EXPECT_EQ(filesUnderDataHome(), QStringList{stored});
    EXPECT_EQ(test_support::readFile(stored), "sea picture bytes");
    ASSERT_TRUE(spinUntil([&] { return added.count() == 1; }));
    vb::BackgroundInfo const info = catalogue_.info("h1");
    EXPECT_EQ(info.type, vb::BackgroundType::Downloaded);
    EXPECT_EQ(info.name, "Sea");
    EXPECT_EQ(info.path, stored);
    // The manager has let go of the ended task. The pointer held by this test is what keeps its
    // status readable.
    EXPECT_FALSE(downloads_->task("h1"));
    EXPECT_TRUE(downloads_->downloadingBackgroundIDs().isEmpty());

    // The next start lists it the same way.
    std::list<vb::BackgroundInfo> const scanned = vb::collectBackgroundInfos();
    // This reads the folders afresh, so the id must be recoverable from the file name alone, which
    // is why the stored name carries it.
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned.front().id, "h1");
    EXPECT_EQ(scanned.front().type, vb::BackgroundType::Downloaded);

    // A second download of it finds the file there: it fails and leaves that file as it was.
    server_.setScript(QJsonArray{QJsonObject{{"path", "/files/Sea.jpg"}, {"text", "other bytes"}}});
    // The manager does not refuse an id that is already stored. The task starts as usual and the
    // clash only shows when it ends.
    std::shared_ptr<DownloadTask> const again = downloads_->download("h1");
    waitForEnd(again);
    EXPECT_EQ(again->status(), DownloadTask::Status::Failed);
    EXPECT_EQ(test_support::readFile(stored), "sea picture bytes");
    EXPECT_EQ(filesUnderDataHome(), QStringList{stored});
    EXPECT_EQ(added.count(), 1);
}

TEST_F(DownloadableBackgrounds, AnIdTheCatalogueHasAlreadyLeavesNoSecondFile)
{
    // The same id under another suffix, so the new file's name would not clash with this one. What
    // stops the download from being stored is the catalogue entry.
    QString const builtIn = backgrounds() + "/Sea__h1.png";
    ASSERT_TRUE(test_support::writeFile(builtIn, "built-in"));
    ASSERT_TRUE(catalogue_.add({vb::BackgroundType::Preinstalled, "h1", "Sea", builtIn}));
    serve(QJsonArray{description("h1", "Sea", url("/files/Sea.jpg"))},
          QJsonArray{QJsonObject{{"path", "/files/Sea.jpg"}, {"text", "sea picture bytes"}}});
    load();
    QSignalSpy added(&catalogue_, &BackgroundExplorer::added);

    std::shared_ptr<DownloadTask> const task = downloads_->download("h1");
    waitForEnd(task);
    // The server delivers the whole body, so the failure comes from the step after the transfer. A
    // task's Finished status thus means stored and listed, not merely received.
    EXPECT_EQ(task->status(), DownloadTask::Status::Failed);
    // A stored copy would be a second file of the id at the next start.
    EXPECT_EQ(filesUnderDataHome(), QStringList{builtIn});
    EXPECT_EQ(catalogue_.info("h1").path, builtIn);
    EXPECT_EQ(added.count(), 0);
}

TEST_F(DownloadableBackgrounds, StartsOnlyWhatCanBeFetched)
{
    // The first entry has no address and the second has one with an unclosed bracket, which does
    // not parse as a URL.
    serve(QJsonArray{description("nourl", "No url", ""), description("bad", "Bad", "http://[::1"),
                     description("V", "Clip", url("/files/clip.mp4"), "Video")},
          QJsonArray{QJsonObject{{"path", "/files/clip.mp4"}, {"text", "clip bytes"}}});
    load();
    QSignalSpy started(downloads_.get(), &BackgroundDownloadManager::started);
    // A refused download is a null pointer with no started signal, and leaves nothing among the
    // running ids.
    EXPECT_FALSE(downloads_->download("absent"));
    EXPECT_FALSE(downloads_->download("nourl"));
    EXPECT_FALSE(downloads_->download("bad"));
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(downloads_->downloadingBackgroundIDs().isEmpty());

    // Of an unknown kind, yet it has an address: it is fetched.
    std::shared_ptr<DownloadTask> const task = downloads_->download("V");
    waitForEnd(task);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(task->status(), DownloadTask::Status::Finished);
    EXPECT_EQ(filesUnderDataHome(), QStringList{downloadedFolder() + "/Clip__V.mp4"});
}

TEST_F(DownloadableBackgrounds, HostileServiceValuesGiveOneSafeFileInDownloaded)
{
    struct Case
    {
        QString hash;
        QString name;
        QString path; // the url's path on the stand-in
    };
    // Longer than the 255 bytes that common file systems allow for one file name, so it has to be
    // shortened wherever it appears.
    QString const longText(300, QLatin1Char('z'));
    // Five cases vary the hash, five the name and six the address. All hashes differ, because the
    // download is looked up by hash and a repeated one would fetch the wrong entry.
    std::vector<Case> const cases{
        {"../../x", "Sea", "/files/Sea.jpg"},
        {"a/b", "Sea", "/files/Sea.jpg"},
        {"..", "Sea", "/files/Sea.jpg"},
        {".h", "Sea", "/files/Sea.jpg"},
        {longText, "Sea", "/files/Sea.jpg"},
        {"n1", "../../x", "/files/Sea.jpg"},
        {"n2", "a/b", "/files/Sea.jpg"},
        {"n3", "..", "/files/Sea.jpg"},
        {"n4", ".h", "/files/Sea.jpg"},
        {"n5", longText, "/files/Sea.jpg"},
        {"u1", "Sea", "/files/x%2F..%2F..%2F..%2Fevil.jpg"},
        {"u2", "Sea", "/files/%2E%2E"},
        {"u3", "Sea", "/files/..%2F..%2Fx.png"},
        {"u4", "Sea", "/files/a%2Fb.jpg?name=../../c.png"},
        {"u5", "Sea", "/files/%2E%2E%2F%2E%2E%2Fhidden.%2E%2E%2Fjpg"},
        {"u6", "Sea", "/files/" + longText + ".jpg"},
    };
    QJsonArray list;
    for (Case const& c : cases)
        list.append(description(c.hash, c.name, url(c.path)));
    // Every file path gets the same bytes.
    serve(list, QJsonArray{QJsonObject{{"text", "picture bytes"}}});
    load();
    ASSERT_EQ(list_.infoList().size(), cases.size());

    int stored = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(("hash " + c.hash + " name " + c.name + " path " + c.path).toStdString());
        // The lookup takes the hash exactly as the service sent it, although the id in the stored
        // file name can differ from it.
        std::shared_ptr<DownloadTask> const task = downloads_->download(c.hash);
        waitForEnd(task);
        EXPECT_EQ(task->status(), DownloadTask::Status::Finished);
        ++stored;
        QStringList const files = filesUnderDataHome();
        // Each case must add exactly one file, so two values reduced to the same file name would
        // fail here, as would a leftover temporary file.
        ASSERT_EQ(files.size(), stored) << files.join(' ').toStdString();
        for (QString const& file : files) {
            QFileInfo const info(file);
            // Comparing the whole folder path rules out both a file outside the folder and one in
            // a subfolder of it.
            EXPECT_EQ(info.absolutePath(), downloadedFolder()) << file.toStdString();
            EXPECT_FALSE(info.fileName().startsWith('.'));
            // The limit is in bytes, so the name is measured as UTF-8 and not in characters.
            EXPECT_LE(info.fileName().toUtf8().size(), 255);
        }
    }
    // Each is in the catalogue under the id its file carries, as the next start will read it.
    std::list<vb::BackgroundInfo> const scanned = vb::collectBackgroundInfos();
    // Goes from the files to the catalogue, since the id read back from a file name is the one
    // both sides must share.
    for (vb::BackgroundInfo const& info : scanned) {
        vb::BackgroundInfo const known = catalogue_.info(info.id);
        EXPECT_EQ(known.path, info.path);
        EXPECT_EQ(known.name, info.name);
    }
    // "%2E%2E" leaves no suffix: stored, but no background the scan lists.
    EXPECT_EQ(scanned.size(), cases.size() - 1);
    EXPECT_EQ(catalogue_.infoList().size(), cases.size());
}

TEST_F(DownloadableBackgrounds, FailedTransfersWriteNothing)
{
    struct Case
    {
        char const* what;
        QJsonObject rule;
        // The largest body the manager accepts, set before the download starts.
        qint64 cap;
    };
    qint64 const defaultCap = downloads_->maxFileSize();
    EXPECT_EQ(defaultCap, DownloadTask::defaultMaxBodySize);
    // The cap cases fail on size: 300000 bytes against a cap of 100000, or an announced length
    // above it. The silent and the stalled server can only end through the short timeouts set by
    // the fixture.
    std::vector<Case> const cases{
        {"HTTP 404", QJsonObject{{"status", 404}, {"text", "not here"}}, defaultCap},
        {"HTTP 500", QJsonObject{{"status", 500}, {"text", "broken"}}, defaultCap},
        {"a body over the cap", QJsonObject{{"size", 300000}}, 100000},
        {"a body announced over the cap", QJsonObject{{"stall", true}}, 100000},
        {"a server that never answers", QJsonObject{{"delay", 30}, {"text", "late"}}, defaultCap},
        {"a body that stops after the headers", QJsonObject{{"stall", true}}, defaultCap},
        {"a reset connection", QJsonObject{{"reset", true}}, defaultCap},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        downloads_->setMaxFileSize(c.cap);
        EXPECT_EQ(downloads_->maxFileSize(), c.cap);
        serve(QJsonArray{description("h1", "Sea", url("/files/Sea.jpg"))}, QJsonArray{c.rule});
        load();
        QElapsedTimer timer;
        timer.start();
        std::shared_ptr<DownloadTask> const task = downloads_->download("h1");
        waitForEnd(task);
        // Half of the 30 seconds the silent server waits, so that case has to end by timeout and
        // cannot pass by receiving the late reply.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(task->status(), DownloadTask::Status::Failed);
        // No file of any kind may remain, which covers partly written ones too.
        EXPECT_EQ(filesUnderDataHome(), QStringList());
        EXPECT_TRUE(catalogue_.infoList().empty());
    }
}

TEST_F(DownloadableBackgrounds, EndingTheManagerAbortsRunningDownloads)
{
    // The stalling rule names no path, so it holds both downloads open until the manager goes.
    serve(QJsonArray{description("h1", "Sea", url("/files/Sea.jpg")), description("h2", "Hills", url("/files/H.jpg"))},
          QJsonArray{QJsonObject{{"stall", true}}});
    load();
    std::shared_ptr<DownloadTask> const first = downloads_->download("h1");
    std::shared_ptr<DownloadTask> const second = downloads_->download("h2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(downloads_->downloadingBackgroundIDs(), (QStringList{"h1", "h2"}));
    // One request for the list and one for each file: past this point both transfers have reached
    // the server, so the reset below meets running downloads.
    ASSERT_TRUE(server_.waitForRequests(3));

    QElapsedTimer timer;
    timer.start();
    downloads_.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    // No events are handled between the reset and this check, so the tasks must already be Aborted
    // when the manager's destructor returns.
    EXPECT_EQ(first->status(), DownloadTask::Status::Aborted);
    EXPECT_EQ(second->status(), DownloadTask::Status::Aborted);
    // Gives anything still queued the chance to run, so a late write or a late catalogue entry
    // would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(filesUnderDataHome(), QStringList());
    EXPECT_TRUE(catalogue_.infoList().empty());
}

TEST_F(DownloadableBackgrounds, SuffixOfTheUrlsLastSegment)
{
    struct Case
    {
        char const* url;
        char const* suffix;
    };
    // The suffix is all that follows the first dot of the last segment. Segments are split before
    // escapes are decoded and the query is left out: "x%2F..%2Fevil.jpg" is one segment, decodes
    // to "x/../evil.jpg", and after its first dot leaves "./evil.jpg". A suffix can thus contain a
    // slash and must not go into a file name as it stands.
    Case const cases[] = {
        {"http://h/files/Sea.jpg", "jpg"},
        {"http://h/files/Sea.View.jpg", "View.jpg"},
        {"http://h/files/Sea.jpg?size=big.png", "jpg"},
        {"http://h/files.d/Sea", ""},
        {"http://h/files/Sea%2Ejpg", "jpg"},
        {"http://h/files/x%2F..%2Fevil.jpg", "./evil.jpg"},
        {"http://h/", ""},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(vb::downloadedFileSuffix(QString::fromUtf8(c.url)), QString::fromUtf8(c.suffix)) << c.url;
}

} // namespace downloadable_backgrounds_test
