/*
 * Runs NetworkFilesDownloader against real local servers and checks the files left on disk, the
 * signals sent and the error code. One nginx is shared by the whole suite while each test gets its
 * own temporary folder. A test puts files under the server's root, pushes their addresses together
 * with a destination folder and starts the run. Many tests leave the start to runToEnd, which
 * turns the event loop until an end signal and returns a RunResult; those that look at the state
 * during a run use QSignalSpy instead. The access log outlives a single test, so checks on it
 * count from a size taken beforehand or search from its end.
 */
#include "libcore/network/network_files_downloader.h"

#include "libcore/misc/identity.h"
#include "libcore/network/timeouts.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using core::network::ArchiveType;
using core::network::NetworkFilesDownloader;
using test_support::readFile;
using test_support::runProgram;
using test_support::writeFile;

// What one run reported, counted from the moment it was started until shortly after its end.
struct RunResult
{
    int started = 0;
    int filesDone = 0;
    int successes = 0;
    int failures = 0;
    // -1 is a value no test expects, so a run that never ended cannot pass for one that ended with
    // code 0.
    int lastErrorAtEnd = -1;
    // Starts as true so that a run without an end signal fails the checks that expect false.
    bool runningAtEnd = true;
    // Kept in order of arrival; the progress test relies on that to see that the value never goes
    // back.
    std::vector<double> progress;
};

// Runs the downloader once and gathers its signals. A timeout is not reported as such: the result
// then has successes and failures both at 0, and the caller's checks fail on that.
RunResult runToEnd(NetworkFilesDownloader& downloader, int timeoutMs = 10000)
{
    RunResult r;
    // Receiver of all the connections below. Its destruction on return cuts them, so a later run
    // of the same downloader, as in LastErrorIsClearedByTheNextRun, cannot write into a result
    // that no longer exists.
    QObject context;
    QObject::connect(&downloader, &NetworkFilesDownloader::downloadingStarted, &context, [&] { ++r.started; });
    QObject::connect(&downloader, &NetworkFilesDownloader::oneFileDownloaded, &context, [&] { ++r.filesDone; });
    QObject::connect(&downloader, &NetworkFilesDownloader::downloadingProgressChanged, &context,
                     [&](double p) { r.progress.push_back(p); });
    // Called from within the end signals, so it records what a receiver sees at that very moment,
    // not what the downloader settles into afterwards.
    auto const atEnd = [&] {
        r.lastErrorAtEnd = downloader.lastError();
        r.runningAtEnd = downloader.isRunning();
    };
    QObject::connect(&downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully, &context, [&] {
        ++r.successes;
        atEnd();
    });
    QObject::connect(&downloader, &NetworkFilesDownloader::downloadingFinishedIncorrectly, &context, [&] {
        ++r.failures;
        atEnd();
    });
    // Must come after the connections: downloadingStarted is sent from inside this call and would
    // otherwise be missed.
    downloader.downloadUnpackAndSave();
    (void)QTest::qWaitFor([&] { return r.successes + r.failures > 0; }, timeoutMs);
    // A second end signal, had there been one, arrives here.
    QTest::qWait(30);
    return r;
}

// Everything in a folder, hidden and temporary files included, sorted.
QStringList entriesOf(QString const& folder)
{
    // Hidden and System add what QDir leaves out by default, such as dot files and device nodes.
    // Without them a leftover of that sort would let a folder pass for empty.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Sorted the same way as entriesOf, so a tool's listing can be compared with a folder whatever
// order the tool used. Skipping empty parts drops the one after the final newline.
QStringList lines(QByteArray const& text)
{
    QStringList list = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    list.sort();
    return list;
}

// The server is static and costs one start for the suite; temp is an ordinary member, and since
// googletest builds a new fixture object for each test, destination folders never carry over from
// one test to the next.
class FilesDownloaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The text is nginx configuration. /hop6 leads to /hop5 and so on down to /hop1 and then
        // target.bin, which makes six redirects, one more than the limit of 5 used in
        // SameOriginRedirectsAreBounded. target.bin is not created here; the tests that follow a
        // redirect serve it first.
        server = new test_support::NginxServer(
            // Any body for a name the downloader must refuse; nginx would otherwise resolve or reject it.
            "if ($request_uri ~ \"^/unsafe/\") { return 200 \"payload\"; }\n"
            "location = /moved { return 302 /files/target.bin; }\n"
            // A chain of redirects on the server: /hopN takes N of them; and one to another host name of it.
            "location = /hop1 { return 302 /files/target.bin; }\n"
            "location = /hop2 { return 302 /hop1; }\n"
            "location = /hop3 { return 302 /hop2; }\n"
            "location = /hop4 { return 302 /hop3; }\n"
            "location = /hop5 { return 302 /hop4; }\n"
            "location = /hop6 { return 302 /hop5; }\n"
            "location = /elsewhere { return 302 http://localhost:$server_port/files/target.bin; }\n"
            // Qt sends ".." resolved, so an address ending in ".." asks for the root.
            "location = / { return 200 \"root\"; }\n");
        // zip and Python write their archives straight into this folder and would not create it
        // themselves.
        QDir().mkpath(serverPath("files"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // The place on disk of something the server offers: serverPath("files/x") is what
    // url("/files/x") addresses.
    static QString serverPath(QString const& name)
    {
        return QString::fromStdString(server->root().string()) + QLatin1Char('/') + name;
    }
    // The path is given with its leading slash and with any percent-encoding already written out,
    // as in "/unsafe/a%2Fb".
    static QUrl url(QString const& path) { return QUrl(QString::fromStdString(server->url(path.toStdString()))); }

    // A file served under /files/.
    static QByteArray serve(QString const& name, int size)
    {
        // Returned so that a test compares the download with what was written, not with a second
        // read of the server's copy.
        QByteArray const bytes = test_support::randomBytes(size);
        EXPECT_TRUE(writeFile(serverPath("files/" + name), bytes));
        return bytes;
    }

    // A ZIP archive made by the zip tool from the given files (name, contents), served under /files/.
    // inputs are what the tool is given, the files' names when empty.
    QString serveZip(QString const& archive, std::vector<std::pair<QString, QByteArray>> const& files,
                     QStringList const& options = {"-q", "-j"}, QStringList const& inputs = {})
    {
        // Named after the archive, so that several archives made in one test do not mix their
        // input files.
        QString const staging = QString::fromStdString(temp.str()) + QStringLiteral("/staging-") + archive;
        // The order matters to zip: options, then the archive, and then the inputs, because the
        // first name that is not an option is taken as the archive.
        QStringList arguments = options;
        arguments << serverPath("files/" + archive);
        for (auto const& file : files) {
            // A name may hold folders, such as "inner/a.txt". In that case the caller passes
            // inputs, for example "inner" with -r, and zip collects the tree by itself.
            EXPECT_TRUE(writeFile(staging + "/" + file.first, file.second));
            if (inputs.isEmpty())
                arguments << file.first;
        }
        arguments << inputs;
        // zip adds to an archive that already exists. UnpacksWhatZipMakes builds pack.zip twice,
        // and without the removal the second build would start from the entries of the first.
        QFile::remove(serverPath("files/" + archive));
        // The inputs are relative names, so the tool has to be run with staging as its folder.
        runProgram("zip", arguments, staging);
        return serverPath("files/" + archive);
    }

    // ZIP archives whose entry names are written exactly as given, which the zip tool would not do; one run of
    // Python for all of them.
    static void serveCraftedZips(std::vector<std::pair<QString, QStringList>> const& archives)
    {
        // Each element is a pair of the archive's path and its list of names. As JSON in a single
        // argument, names with backslashes or dots reach the script unchanged.
        QJsonArray list;
        for (auto const& archive : archives)
            list.append(QJsonArray{serverPath("files/" + archive.first), QJsonArray::fromStringList(archive.second)});
        // Each entry contains "crafted " followed by its own name, so "top.txt" holds "crafted
        // top.txt". Mode 'w' starts the archive afresh, so no earlier file has to be removed
        // first.
        QString const script = "import json, sys, zipfile\n"
                               "for path, names in json.loads(sys.argv[1]):\n"
                               "    with zipfile.ZipFile(path, 'w') as z:\n"
                               "        for name in names:\n"
                               "            z.writestr(zipfile.ZipInfo(name), 'crafted ' + name)\n";
        runProgram("python3", {"-c", script, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    }

    // Creates the folder and returns it with a trailing slash, so tests can append a file name
    // directly; chopped(1) gives the form without the slash where a test needs that.
    QString folder(QString const& name)
    {
        QString const path = QString::fromStdString(temp.str()) + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }

    test_support::TempFolder temp;
    // Set by SetUpTestSuite and null again after TearDownTestSuite, so the helpers that use it
    // work only while the suite is running.
    static test_support::NginxServer* server;
};

test_support::NginxServer* FilesDownloaderTest::server = nullptr;

// The basic case: one item gives one start, one finished file and one success. The content is
// checked both by cmp, outside Qt, and against the bytes that were served.
TEST_F(FilesDownloaderTest, StoresAPlainFileByteForByte)
{
    QByteArray const served = serve("plain.bin", 300000);
    QString const dest = folder("plain");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/plain.bin"), dest, ArchiveType::NoPacked));
    // Pushing only queues the item; the run begins with downloadUnpackAndSave.
    EXPECT_FALSE(downloader.isRunning());

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.started, 1);
    EXPECT_EQ(r.filesDone, 1);
    EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(r.failures, 0);
    EXPECT_EQ(r.lastErrorAtEnd, 0);
    EXPECT_FALSE(r.runningAtEnd);
    EXPECT_EQ(entriesOf(dest), QStringList{"plain.bin"}) << "the temporary file must be gone";
    EXPECT_NO_THROW(runProgram("cmp", {serverPath("files/plain.bin"), dest + "plain.bin"}));
    EXPECT_EQ(readFile(dest + "plain.bin"), served);

    auto const log = server->accessLog();
    // Searched from the end to find the newest request for this address.
    auto const request =
        std::find_if(log.rbegin(), log.rend(), [](auto const& e) { return e.uri == "/files/plain.bin"; });
    ASSERT_NE(request, log.rend());
    EXPECT_EQ(request->userAgent, core::misc::commonUserAgent().toStdString());
}

TEST_F(FilesDownloaderTest, IsRunningFromStartToEndAndRefusesPushesMeanwhile)
{
    serve("running.bin", 1000);
    QString const dest = folder("running");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/running.bin"), dest, ArchiveType::NoPacked));
    // Both spies have to exist before the start, since downloadingStarted is counted right after
    // the call returns.
    QSignalSpy success(&downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully);
    QSignalSpy started(&downloader, &NetworkFilesDownloader::downloadingStarted);

    downloader.downloadUnpackAndSave();
    EXPECT_EQ(started.count(), 1);
    // The event loop has not turned since the start, so the run is still under way here however
    // fast the server is.
    EXPECT_TRUE(downloader.isRunning());
    // other.bin is never served: the push must be turned down because of the running download,
    // before the address matters.
    EXPECT_FALSE(downloader.PushToDownload(url("/files/other.bin"), dest, ArchiveType::NoPacked));
    downloader.downloadUnpackAndSave(); // a second start while running changes nothing
    EXPECT_EQ(started.count(), 1);

    ASSERT_TRUE(success.wait(10000));
    EXPECT_FALSE(downloader.isRunning());
    EXPECT_EQ(entriesOf(dest), QStringList{"running.bin"});

    // A finished run leaves nothing queued.
    downloader.downloadUnpackAndSave();
    // The count stays at 1 because starting with an empty queue sends no signal at all.
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(downloader.isRunning());
}

// Archives from the zip tool, deflated and stored, with an entry above the 1 MiB write chunk and an empty one.
TEST_F(FilesDownloaderTest, UnpacksWhatZipMakes)
{
    // big.bin takes more than two write chunks: 2 x 1048576 = 2097152 bytes, which leaves 502848
    // for a third. "~tilde name.dat" starts like the downloader's own "~name.part" files and must
    // still arrive as an ordinary entry.
    std::vector<std::pair<QString, QByteArray>> const files{{"readme.txt", "a text\n"},
                                                            {"big.bin", test_support::randomBytes(2600000)},
                                                            {"empty.txt", QByteArray()},
                                                            {"~tilde name.dat", "x"}};
    // -j leaves folder paths out of the entry names, and -0 stores the entries without compressing
    // them, so both ways of packing go through the same checks.
    for (QStringList const& options : {QStringList{"-q", "-j"}, QStringList{"-q", "-j", "-0"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        QString const archive = serveZip("pack.zip", files, options);
        // Gives "zip-q-j" and "zip-q-j-0". The second round needs a folder of its own, because
        // files already in place would end it with code 5.
        QString const dest = folder("zip" + options.join(""));
        NetworkFilesDownloader downloader;
        ASSERT_TRUE(downloader.PushToDownload(url("/files/pack.zip"), dest, ArchiveType::Zip));

        RunResult const r = runToEnd(downloader);

        EXPECT_EQ(r.successes, 1);
        EXPECT_EQ(r.failures, 0);
        EXPECT_EQ(r.lastErrorAtEnd, 0);
        // unzip -Z1 prints one entry name per line, an independent reading of the archive.
        // Equality also shows that no temporary file stayed behind.
        EXPECT_EQ(entriesOf(dest), lines(runProgram("unzip", {"-Z1", archive})));
        for (auto const& file : files)
            EXPECT_EQ(readFile(dest + file.first), file.second) << file.first.toStdString();
    }
}

// Items come from the back of the queue; the overall progress counts finished files and the current one.
TEST_F(FilesDownloaderTest, FetchesTheLastPushedFirstAndReportsOverallProgress)
{
    QString const dest = folder("order");
    NetworkFilesDownloader downloader;
    for (QString const name : {"first.bin", "second.bin", "third.bin"}) {
        serve(name, 200000);
        ASSERT_TRUE(downloader.PushToDownload(url("/files/" + name), dest, ArchiveType::NoPacked));
    }
    // Earlier tests have already written to the shared log, so the three requests of this run are
    // counted from here.
    size_t const before = server->accessLog().size();

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(r.filesDone, 3);
    EXPECT_EQ(entriesOf(dest), (QStringList{"first.bin", "second.bin", "third.bin"}));
    // The expected size is handed over because nginx logs a request when it is finished, which can
    // be slightly after the client has the whole body. The exact comparison that follows also
    // rules out an extra request.
    auto const log = server->accessLog(before + 3);
    ASSERT_EQ(log.size(), before + 3);
    EXPECT_EQ(log[before].uri, "/files/third.bin");
    EXPECT_EQ(log[before + 1].uri, "/files/second.bin");
    EXPECT_EQ(log[before + 2].uri, "/files/first.bin");

    ASSERT_FALSE(r.progress.empty());
    // Equal neighbours are allowed; a value that drops, for instance when the next file begins, is
    // not.
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    EXPECT_GE(r.progress.front(), 0.0);
    EXPECT_DOUBLE_EQ(r.progress.back(), 1.0);
    EXPECT_DOUBLE_EQ(downloader.totalProgress(), 1.0);
    // Each file's last report lands on its share of the whole.
    for (double const share : {1.0 / 3, 2.0 / 3}) {
        // With three files, one finished gives 1/3 and two give 2/3. The tolerance covers only the
        // rounding of the division, so a report of 0.33 would not count as 1/3.
        EXPECT_TRUE(std::any_of(r.progress.begin(), r.progress.end(), [&](double p) {
            return std::abs(p - share) < 1e-9;
        })) << share;
    }
}

// Nothing is started here, so push.bin need not exist on the server; the checks concern only what
// the queue accepts. An item is identified by its address together with its folder.
TEST_F(FilesDownloaderTest, PushRules)
{
    QString const dest = folder("push");
    QString const other = folder("push-other");
    QUrl const address = url("/files/push.bin");
    NetworkFilesDownloader downloader;

    EXPECT_TRUE(downloader.PushToDownload(address, dest, ArchiveType::NoPacked));
    EXPECT_FALSE(downloader.PushToDownload(address, dest, ArchiveType::NoPacked)) << "same address and folder";
    EXPECT_FALSE(downloader.PushToDownload(address, dest, ArchiveType::Zip))
        << "the kind does not make it another item";
    EXPECT_TRUE(downloader.PushToDownload(address, other, ArchiveType::NoPacked)) << "another folder";
    // The same folder as the item queued just before, written without its slash. It is refused as
    // a duplicate only if the slash is added before the comparison.
    QString const withoutSlash = other.chopped(1);
    EXPECT_FALSE(downloader.PushToDownload(address, withoutSlash, ArchiveType::NoPacked))
        << "the folder is compared with its trailing slash";
    EXPECT_FALSE(downloader.PushToDownload(QUrl(), dest, ArchiveType::NoPacked));
    // The IPv6 bracket is never closed, so QUrl holds an invalid address, as opposed to the empty
    // one above.
    EXPECT_FALSE(downloader.PushToDownload(QUrl("http://[::1"), dest, ArchiveType::NoPacked));
    EXPECT_FALSE(downloader.PushToDownload(address, QString(), ArchiveType::NoPacked)) << "would be the root folder";
}

TEST_F(FilesDownloaderTest, AFolderWithoutTrailingSlashIsTheFolderItself)
{
    QByteArray const served = serve("slash.bin", 5000);
    QString const dest = folder("slash");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/slash.bin"), dest.chopped(1), ArchiveType::NoPacked));

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(readFile(dest + "slash.bin"), served);
    // Joining folder and name without a slash between them would give "slashslash.bin" beside the
    // folder.
    EXPECT_FALSE(QFile::exists(dest.chopped(1) + "slash.bin"));
}

// a.bin and b.bin are not served, as no request is expected for either.
TEST_F(FilesDownloaderTest, ClearTasksEmptiesTheQueue)
{
    QString const dest = folder("clear");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/a.bin"), dest, ArchiveType::NoPacked));
    ASSERT_TRUE(downloader.PushToDownload(url("/files/b.bin"), dest, ArchiveType::NoPacked));
    size_t const before = server->accessLog().size();
    QSignalSpy started(&downloader, &NetworkFilesDownloader::downloadingStarted);

    downloader.clearTasks();
    downloader.downloadUnpackAndSave();

    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(downloader.isRunning());
    // Leaves time for a request sent by mistake to reach the server's log before the size is
    // compared.
    QTest::qWait(50);
    EXPECT_EQ(server->accessLog().size(), before);
    // A push of the same address and folder would be refused as a duplicate if the queue still
    // held the item.
    EXPECT_TRUE(downloader.PushToDownload(url("/files/a.bin"), dest, ArchiveType::NoPacked)) << "no longer queued";
}

// The download host's redirect is followed; the name still comes from the address that was pushed.
TEST_F(FilesDownloaderTest, FollowsRedirects)
{
    QByteArray const served = serve("target.bin", 7000);
    QString const dest = folder("redirect");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/moved"), dest, ArchiveType::NoPacked));

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.successes, 1);
    // The pushed address ends in "moved", so the file bears that name although its bytes come from
    // target.bin.
    EXPECT_EQ(entriesOf(dest), QStringList{"moved"});
    EXPECT_EQ(readFile(dest + "moved"), served);
}

// Held to its own origin (the face-detection module's downloads), a file may move about its server a few times,
// but not to another host or without end.
TEST_F(FilesDownloaderTest, SameOriginRedirectsAreBounded)
{
    QByteArray const served = serve("target.bin", 3000);
    struct Case
    {
        char const* path;
        int limit; // -1: the default policy
        bool success;
    };
    // /hop5 takes five redirects and just fits the limit; /hop6 takes six and does not. /elsewhere
    // takes a single one, so it is the change of host name that stops it. The rows with -1 show
    // that the same addresses work under the default policy.
    Case const cases[] = {
        {"/hop5", 5, true},       {"/hop6", 5, false}, {"/elsewhere", 5, false},
        {"/elsewhere", -1, true}, {"/hop6", -1, true},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        // Numbered because a path occurs in more than one row, and a file from an earlier round
        // would make the next one fail.
        QString const dest = folder(QStringLiteral("bounded%1").arg(++n));
        NetworkFilesDownloader downloader;
        if (c.limit >= 0)
            downloader.setSameOriginRedirects(c.limit);
        ASSERT_TRUE(downloader.PushToDownload(url(QString::fromLatin1(c.path)), dest, ArchiveType::NoPacked));
        RunResult const r = runToEnd(downloader);
        EXPECT_EQ(r.successes, c.success ? 1 : 0);
        // A refused redirect is reported with the same code as a missing file or an unreachable
        // host.
        EXPECT_EQ(r.lastErrorAtEnd, c.success ? 0 : 2);
        // Checks both directions at once: the folder is empty exactly when the case is meant to
        // fail.
        EXPECT_EQ(entriesOf(dest).isEmpty(), !c.success);
        // The saved name differs from row to row, so the folder's first entry is read instead of a
        // fixed name.
        if (c.success)
            EXPECT_EQ(readFile(dest + entriesOf(dest).front()), served);
    }
}

// Failures that need no fixture of their own: the code, one end signal, nothing left behind, and no later item
// fetched.
TEST_F(FilesDownloaderTest, FailuresEndTheRunWithTheirCode)
{
    // Really available on the server: the later item would succeed if it were fetched, so its
    // absence means that the queue was dropped.
    serve("never.bin", 100);
    writeFile(serverPath("files/page.html"), "<html><body>no archive</body></html>");
    // Begins with the two letters that open a ZIP file, so a look at those alone would accept it.
    writeFile(serverPath("files/fake.zip"), "PK this only starts like an archive");
    // With -r and without -j the entries keep their paths, such as "inner/a.txt", for which the
    // destination has no folder.
    serveZip("nested.zip", {{"inner/a.txt", "a"}, {"inner/deeper/b.txt", "b"}}, {"-q", "-r"}, {"inner"});
    serveZip("flat.zip", {{"flat.txt", "flat"}});

    struct Case
    {
        char const* what;
        char const* path;
        ArchiveType kind;
        bool folderExists;
        int code;
    };
    // The codes seen here are 2 when the file could not be fetched, 3 when a folder to write into
    // is missing, 4 when the content is not a readable archive and 7 for a kind that is not
    // supported. The two casts make values outside the known kinds, one above and one below.
    Case const cases[] = {
        {"not found", "/files/missing.bin", ArchiveType::NoPacked, true, 2},
        {"not found as archive", "/files/missing.zip", ArchiveType::Zip, true, 2},
        {"no archive", "/files/page.html", ArchiveType::Zip, true, 4},
        {"starts like an archive", "/files/fake.zip", ArchiveType::Zip, true, 4},
        {"missing folder", "/files/never.bin", ArchiveType::NoPacked, false, 3},
        {"missing folder for an archive", "/files/flat.zip", ArchiveType::Zip, false, 3},
        {"entries in folders", "/files/nested.zip", ArchiveType::Zip, true, 3},
        {"unsupported kind", "/files/never.bin", static_cast<ArchiveType>(2), true, 7},
        {"negative kind", "/files/never.bin", static_cast<ArchiveType>(-1), true, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // For a missing folder only the parent is created. entriesOf gives an empty list for a
        // folder that does not exist, so the check further down serves both cases.
        QString const dest = c.folderExists ? folder(QString("fail-") + c.what) : folder("fail-parent") + c.what;
        QString const later = folder(QString("later-") + c.what);
        NetworkFilesDownloader downloader;
        // Pushed first and therefore due last, since items are taken from the back of the queue.
        // The failing item runs while this one is still waiting.
        ASSERT_TRUE(downloader.PushToDownload(url("/files/never.bin"), later, ArchiveType::NoPacked));
        ASSERT_TRUE(downloader.PushToDownload(url(c.path), dest, c.kind));

        RunResult const r = runToEnd(downloader);

        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.successes, 0);
        EXPECT_EQ(r.filesDone, 0);
        EXPECT_EQ(r.lastErrorAtEnd, c.code) << "readable by the receiver of the end signal";
        EXPECT_EQ(downloader.lastError(), c.code);
        EXPECT_FALSE(r.runningAtEnd);
        EXPECT_TRUE(entriesOf(dest).isEmpty()) << entriesOf(dest).join(' ').toStdString();
        EXPECT_TRUE(entriesOf(later).isEmpty()) << "the remaining item is dropped";
        // Nothing is queued any more.
        QSignalSpy started(&downloader, &NetworkFilesDownloader::downloadingStarted);
        // Starting again sends no signal, which shows that the failure emptied the queue.
        downloader.downloadUnpackAndSave();
        EXPECT_EQ(started.count(), 0);
    }
}

// Qt would read a local file, a data: address or a resource, and speak ftp: none of them is fetched, and the run
// fails as a download does.
TEST_F(FilesDownloaderTest, AddressesOtherThanHttpAreNeverFetched)
{
    QString const local = QString::fromStdString(temp.str()) + QStringLiteral("/local.txt");
    ASSERT_TRUE(writeFile(local, "local secret"));
    // The ftp row points at nginx's own port and at a file that exists there, so neither a missing
    // file nor a closed port accounts for the failure.
    serve("over-ftp.bin", 100);
    struct Case
    {
        QUrl url;
        ArchiveType kind;
    } const cases[] = {
        {QUrl::fromLocalFile(local), ArchiveType::NoPacked},
        {QUrl::fromLocalFile(local), ArchiveType::Zip},
        {QUrl(QStringLiteral("data:text/plain,inline")), ArchiveType::NoPacked},
        {QUrl(QStringLiteral("qrc:/anything")), ArchiveType::NoPacked},
        {QUrl(QStringLiteral("ftp://127.0.0.1:%1/files/over-ftp.bin").arg(server->port())), ArchiveType::NoPacked},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        QString const dest = folder(QStringLiteral("scheme-%1").arg(index++));
        NetworkFilesDownloader downloader;
        // The push accepts these addresses. They are turned down during the run, which is why the
        // checks expect a start, a failure and code 2.
        ASSERT_TRUE(downloader.PushToDownload(c.url, dest, c.kind));

        RunResult const r = runToEnd(downloader, 5000);

        EXPECT_EQ(r.started, 1);
        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.successes, 0);
        EXPECT_EQ(r.lastErrorAtEnd, 2);
        EXPECT_FALSE(r.runningAtEnd);
        EXPECT_TRUE(entriesOf(dest).isEmpty()) << entriesOf(dest).join(' ').toStdString();
    }
    // The local file must also be left as it was, neither moved nor changed.
    EXPECT_EQ(readFile(local), "local secret");
}

// Uses one downloader for two runs: the first leaves code 2 behind, and the second must reset it
// when it starts, not only when it succeeds.
TEST_F(FilesDownloaderTest, LastErrorIsClearedByTheNextRun)
{
    serve("again.bin", 100);
    QString const dest = folder("again");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/nothing-here.bin"), dest, ArchiveType::NoPacked));
    EXPECT_EQ(runToEnd(downloader).failures, 1);
    EXPECT_EQ(downloader.lastError(), 2);

    ASSERT_TRUE(downloader.PushToDownload(url("/files/again.bin"), dest, ArchiveType::NoPacked));
    downloader.downloadUnpackAndSave();
    EXPECT_EQ(downloader.lastError(), 0) << "cleared at the start";
    // The spy may be created after the start because the end signal comes from the event loop,
    // which first turns in wait.
    QSignalSpy success(&downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully);
    ASSERT_TRUE(success.wait(10000));
    EXPECT_EQ(downloader.lastError(), 0);
}

TEST_F(FilesDownloaderTest, AStalledServerTimesOut)
{
    auto const saved = core::network::requestTimeouts();
    // Short limits make the stall end quickly. They go through a shared setting, not through the
    // downloader, so the earlier values are kept to be put back after the run.
    core::network::setRequestTimeouts({std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    test_support::SilentServer silent;
    QString const dest = folder("stalled");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(QUrl(QString("http://127.0.0.1:%1/file.bin").arg(silent.port())), dest,
                                          ArchiveType::NoPacked));

    auto const start = std::chrono::steady_clock::now();
    RunResult const r = runToEnd(downloader, 5000);
    auto const took = std::chrono::steady_clock::now() - start;
    core::network::setRequestTimeouts(saved);

    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.successes, 0);
    EXPECT_EQ(r.lastErrorAtEnd, 2);
    // Ten times the 300 ms limit, which leaves room for a slow machine, yet below the 5 seconds
    // runToEnd waits, so a pass means that the downloader gave up by itself.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(entriesOf(dest).isEmpty());
}

// Nothing listens on the port, so the connection fails before any HTTP answer; the code is the
// same 2 as for a missing file.
TEST_F(FilesDownloaderTest, AnUnreachableHostIsANetworkFailure)
{
    QString const dest = folder("unreachable");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(
        downloader.PushToDownload(QUrl(QString("http://127.0.0.1:%1/file.bin").arg(test_support::freeLoopbackPort())),
                                  dest, ArchiveType::NoPacked));
    RunResult const r = runToEnd(downloader);
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.lastErrorAtEnd, 2);
}

TEST_F(FilesDownloaderTest, AnExistingFileIsNeverReplaced)
{
    serve("kept.bin", 4000);
    QString const dest = folder("existing");
    writeFile(dest + "kept.bin", "the user's own");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/kept.bin"), dest, ArchiveType::NoPacked));

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.failures, 1);
    // Code 5 stands for a file that could not be put in its final place. The folder check after it
    // shows that the temporary copy was removed as well.
    EXPECT_EQ(r.lastErrorAtEnd, 5);
    EXPECT_EQ(entriesOf(dest), QStringList{"kept.bin"});
    EXPECT_EQ(readFile(dest + "kept.bin"), "the user's own");
}

// Entries are moved in name order; when "c.txt" cannot be moved, "a.txt" and "b.txt" are already in place and
// must go again, while the file that was there stays.
TEST_F(FilesDownloaderTest, AFailedMoveRemovesTheArchivesMovedFiles)
{
    // c.txt is packed first on purpose. Moved in archive order it would fail at once with nothing
    // to undo; in name order a.txt and b.txt go first, and their removal is what gets tested.
    serveZip("abc.zip", {{"c.txt", "new c"}, {"a.txt", "new a"}, {"b.txt", "new b"}, {"d.txt", "new d"}});
    QString const dest = folder("abc");
    writeFile(dest + "c.txt", "old c");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/abc.zip"), dest, ArchiveType::Zip));

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.lastErrorAtEnd, 5);
    EXPECT_EQ(entriesOf(dest), QStringList{"c.txt"});
    EXPECT_EQ(readFile(dest + "c.txt"), "old c");
}

// A temporary file that leads to /dev/full takes the open but none of the bytes.
TEST_F(FilesDownloaderTest, AShortWriteRemovesTheTemporaryFiles)
{
    serve("full.bin", 3000);
    serveZip("full.zip", {{"a.txt", "first entry"}, {"b.txt", "second entry"}, {"c.txt", "third entry"}});
    struct Case
    {
        char const* path;
        ArchiveType kind;
        // The temporary name the downloader will open, "~" + name + ".part". It has to match the
        // downloader's naming, or the write would go to an ordinary file and succeed.
        char const* blocked;
    };
    // In the archive the second entry is blocked, so the temporary file of a.txt already exists
    // when the write fails and has to be removed too.
    for (Case const& c : {Case{"/files/full.bin", ArchiveType::NoPacked, "~full.bin.part"},
                          Case{"/files/full.zip", ArchiveType::Zip, "~b.txt.part"}}) {
        SCOPED_TRACE(c.path);
        QString const dest = folder("full" + QString::number(int(c.kind)));
        // Writing to /dev/full always fails for lack of space, which stands in for a full disk
        // without filling one.
        ASSERT_TRUE(QFile::link("/dev/full", dest + c.blocked));
        NetworkFilesDownloader downloader;
        ASSERT_TRUE(downloader.PushToDownload(url(c.path), dest, c.kind));

        RunResult const r = runToEnd(downloader);

        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.lastErrorAtEnd, 1);
        // The link itself counts as an entry, so it too has to be gone.
        EXPECT_TRUE(entriesOf(dest).isEmpty()) << entriesOf(dest).join(' ').toStdString();
    }
}

// Names from a downloaded archive are outside input: one that could reach out of the folder stops the archive
// before any file is created, even after harmless entries.
TEST_F(FilesDownloaderTest, RefusesUnsafeArchiveEntries)
{
    // Covers a step up, an absolute path, a backslash, a path that climbs out through a subfolder,
    // a bare parent folder and a drive letter. "sub/../../evil.txt" goes into sub, back to the
    // destination and then up beside it. "../" ends like a folder entry but must not be passed
    // over as one.
    QStringList const unsafe{"../evil.txt", "/abs-vz-download-test.txt", "a\\b", "sub/../../evil.txt", "../",
                             "C:evil.txt"};
    std::vector<std::pair<QString, QStringList>> archives;
    // The unsafe name stands between two harmless ones. good.txt must not be left behind either,
    // so being unpacked earlier does not excuse it.
    for (int i = 0; i < unsafe.size(); ++i)
        archives.push_back({QString("crafted%1.zip").arg(i), {"good.txt", unsafe[i], "later.txt"}});
    serveCraftedZips(archives);
    for (auto const& archive : archives) {
        SCOPED_TRACE(archive.second[1].toStdString());
        // The destination lies inside a folder of its own, where anything written one level up
        // would show beside "dest".
        QString const parent = folder("crafted-parent");
        QString const dest = folder("crafted-parent/dest");
        NetworkFilesDownloader downloader;
        ASSERT_TRUE(downloader.PushToDownload(url("/files/" + archive.first), dest, ArchiveType::Zip));

        RunResult const r = runToEnd(downloader);

        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.lastErrorAtEnd, 6);
        EXPECT_TRUE(entriesOf(dest).isEmpty()) << entriesOf(dest).join(' ').toStdString();
        EXPECT_EQ(entriesOf(parent), QStringList{"dest"});
        EXPECT_FALSE(QFile::exists("/abs-vz-download-test.txt"));
        // The rounds share this folder name, so leftovers of one would spoil the checks of the
        // next.
        QDir(parent).removeRecursively();
    }
}

// A folder entry carries no bytes and no folder is made for it: it is passed over, the files beside it land.
TEST_F(FilesDownloaderTest, PassesOverFolderEntries)
{
    // Folder entries stand before and after the file, so passing over one must not end the
    // unpacking. A file inside a folder is another matter: FailuresEndTheRunWithTheirCode expects
    // code 3 for that.
    serveCraftedZips({{"folders.zip", {"docs/", "top.txt", "more/"}}});
    QString const dest = folder("folder-entries");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/folders.zip"), dest, ArchiveType::Zip));

    RunResult const r = runToEnd(downloader);

    EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(r.lastErrorAtEnd, 0);
    EXPECT_EQ(entriesOf(dest), QStringList{"top.txt"});
    EXPECT_EQ(readFile(dest + "top.txt"), "crafted top.txt");
}

// The name is judged after decoding: "%2E%2E%2Fx" becomes "../x", "%2Fabs" becomes "/abs" and
// "a%5Cb" becomes "a\b". An address that ends in a slash leaves an empty name, which is refused as
// well.
TEST_F(FilesDownloaderTest, RefusesUnsafeNamesInTheAddress)
{
    // Each is served (see the nginx set-up); the name decoded from the last segment is what is refused.
    for (char const* path : {"/unsafe/%2E%2E%2Fx", "/unsafe/..", "/unsafe/%2E%2E", "/unsafe/.", "/unsafe/",
                             "/unsafe/%2Fabs", "/unsafe/a%2Fb", "/unsafe/a%5Cb"}) {
        SCOPED_TRACE(path);
        QString const parent = folder("unsafe-parent");
        QString const dest = folder("unsafe-parent/dest");
        NetworkFilesDownloader downloader;
        // The push succeeds; the name is refused in the run, with code 6, the same as for unsafe
        // archive entries.
        ASSERT_TRUE(downloader.PushToDownload(url(path), dest, ArchiveType::NoPacked));
        size_t const before = server->accessLog().size();

        RunResult const r = runToEnd(downloader);

        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.lastErrorAtEnd, 6);
        EXPECT_TRUE(entriesOf(dest).isEmpty()) << entriesOf(dest).join(' ').toStdString();
        EXPECT_EQ(entriesOf(parent), QStringList{"dest"});
        // Exactly one request was made and answered with 200, so the failure cannot come from the
        // server.
        auto const log = server->accessLog(before + 1);
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back().status, 200) << "refused for its name, not for the answer";
        QDir(parent).removeRecursively();
    }
}

// %C3%A9 is the UTF-8 form of the accented letter and %20 a space. The saved file must carry the
// decoded characters, not the percent signs.
TEST_F(FilesDownloaderTest, ADecodedNameThatIsSafeIsUsedDecoded)
{
    QByteArray const served = serve("caf\u00e9 menu.txt", 100);
    QString const dest = folder("decoded");
    NetworkFilesDownloader downloader;
    ASSERT_TRUE(downloader.PushToDownload(url("/files/caf%C3%A9%20menu.txt"), dest, ArchiveType::NoPacked));
    RunResult const r = runToEnd(downloader);
    EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(entriesOf(dest), QStringList{QString::fromUtf8("caf\u00e9 menu.txt")});
    EXPECT_EQ(readFile(dest + QString::fromUtf8("caf\u00e9 menu.txt")), served);
}

TEST_F(FilesDownloaderTest, MovingHandsTheQueueOver)
{
    QByteArray const served = serve("moved.bin", 20000);
    QString const dest = folder("move");
    QString const other = folder("move-other");
    NetworkFilesDownloader first;
    ASSERT_TRUE(first.PushToDownload(url("/files/moved.bin"), dest, ArchiveType::NoPacked));

    NetworkFilesDownloader second(std::move(first));
    // Uses another folder than the queued item, so the refusal cannot be that of a duplicate: a
    // moved-from downloader takes no items at all.
    EXPECT_FALSE(first.PushToDownload(url("/files/moved.bin"), other, ArchiveType::NoPacked)) << "keeps nothing";
    // Refused as a duplicate, which shows that the queued item now belongs to second.
    EXPECT_FALSE(second.PushToDownload(url("/files/moved.bin"), dest, ArchiveType::NoPacked)) << "the queue went over";
    QSignalSpy firstStarted(&first, &NetworkFilesDownloader::downloadingStarted);
    // Both calls must be harmless on a moved-from object and start nothing.
    first.downloadUnpackAndSave();
    first.clearTasks();
    EXPECT_EQ(firstStarted.count(), 0);
    EXPECT_FALSE(first.isRunning());

    // Moved again while its request is in flight: the reply and the save follow the queue.
    second.downloadUnpackAndSave();
    ASSERT_TRUE(second.isRunning());
    NetworkFilesDownloader third;
    // Gives the target a queue of its own, which the assignment has to discard instead of merging
    // it with the incoming one.
    ASSERT_TRUE(third.PushToDownload(url("/files/moved.bin"), other, ArchiveType::NoPacked));
    third = std::move(second);
    EXPECT_TRUE(third.isRunning());
    EXPECT_FALSE(second.isRunning());
    // Watches the old object: the end of the run has to be announced by third, which now owns it,
    // and not by second.
    QSignalSpy secondEnded(&second, &NetworkFilesDownloader::downloadingFinishedSuccessfully);

    // Created after the move and before the event loop turns again, so no signal of the running
    // download is missed.
    QSignalSpy success(&third, &NetworkFilesDownloader::downloadingFinishedSuccessfully);
    QSignalSpy files(&third, &NetworkFilesDownloader::oneFileDownloaded);
    ASSERT_TRUE(success.wait(10000));
    // Leaves time for a second end signal, which the exact count below would reveal.
    QTest::qWait(30);
    EXPECT_EQ(success.count(), 1);
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(secondEnded.count(), 0);
    EXPECT_EQ(readFile(dest + "moved.bin"), served);
    EXPECT_TRUE(entriesOf(other).isEmpty()) << "the item the target had queued is gone with its old queue";
    EXPECT_DOUBLE_EQ(third.totalProgress(), 1.0);
}

} // namespace

// Signals, timers and the waits above depend on a Qt event loop, so the tests run under the main
// that provides a core application.
VZ_USE_TEST_MAIN(core_application);
