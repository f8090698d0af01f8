/*
 * Checks the lock that lets one copy of the program run at a time: where its file lies, who gets
 * it, and how a refusal differs from a failure. The fixture points XDG_RUNTIME_DIR at a temporary
 * folder, so guards built with the same key meet on the same file. Most tests play two copies with
 * two RunGuard objects in one process; the last one uses real child processes, whose bodies are
 * the DISABLED_ tests. A lock held elsewhere sets heldByAnotherCopy() and logs nothing, while a
 * lock that cannot be opened sets errorString() and logs one record.
 */
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "ui/helpers/run_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>

namespace {

using ui::helpers::RunGuard;

// Parent and child processes must use the same key, or they would lock different files and never
// meet.
QString const key = QStringLiteral("VezmoraGuard");

// Each test has a runtime folder of its own, so that no lock of a real run or another test is in the way.
class RunGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        // qgetenv gives an empty array both for an unset and for an empty variable, so whether it
        // was set is kept separately for TearDown.
        hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.str().c_str());
    }
    void TearDown() override
    {
        if (hadRuntime_)
            qputenv("XDG_RUNTIME_DIR", saved_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString runtime() const { return QString::fromStdString(runtime_.str()); }
    // Hands a child this test's runtime folder, so that it arrives at the same lock file.
    test_support::ChildEnvironment childEnvironment() const { return {{QStringLiteral("XDG_RUNTIME_DIR"), runtime()}}; }

    test_support::TempFolder runtime_;
    QByteArray saved_;
    bool hadRuntime_ = false;
};

// Identifies the file itself rather than its name; 0 means stat failed.
ino_t inodeOf(QString const& path)
{
    struct stat info = {};
    return ::stat(path.toUtf8().constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(RunGuardTest, LockFileIsInAFolderOfTheUsersOwnNamedByTheKeysDigest)
{
    RunGuard guard(key);
    // sha1("VezmoraGuard_lockfile")
    QString const digest =
        QString::fromLatin1(QCryptographicHash::hash("VezmoraGuard_lockfile", QCryptographicHash::Sha1).toHex());
    // The exact path matters because two copies exclude each other only if both derive the same
    // one.
    EXPECT_EQ(guard.lockFilePath(), runtime() + QStringLiteral("/vezmora/") + digest);
    EXPECT_FALSE(QFileInfo::exists(guard.lockFilePath())) << "the constructor opens nothing";

    ASSERT_TRUE(guard.acquare());
    struct stat folder = {};
    ASSERT_EQ(::stat((runtime() + QStringLiteral("/vezmora")).toUtf8().constData(), &folder), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The file stays empty even while held, so its content tells nothing about the holder.
    EXPECT_EQ(QFileInfo(guard.lockFilePath()).size(), 0);
}

TEST_F(RunGuardTest, WithoutARuntimeFolderTheLockIsInAPerUserFolderUnderTheTemporaryOne)
{
    test_support::TempFolder temporary;
    QByteArray const savedTmp = qgetenv("TMPDIR");
    bool const hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    // TearDown puts this variable back; TMPDIR is unknown to the fixture and is restored at the
    // end of this test.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temporary.str().c_str());
    {
        // The inner scope destroys the guard while TMPDIR and the temporary folder are still in
        // place.
        RunGuard guard(key);
        EXPECT_TRUE(guard.lockFilePath().startsWith(QString::fromStdString(temporary.str()) +
                                                    QStringLiteral("/vezmora-%1/").arg(::getuid())))
            << guard.lockFilePath().toStdString();
        EXPECT_TRUE(guard.acquare());
    }
    if (hadTmp)
        qputenv("TMPDIR", savedTmp);
    else
        qunsetenv("TMPDIR");
}

TEST_F(RunGuardTest, OneGuardAcquiresOnceASecondWithTheSameKeyIsRefusedWithoutARecord)
{
    RunGuard first(key);
    RunGuard second(key);
    RunGuard otherCase(QStringLiteral("vezmoraguard"));
    auto const records = test_support::recordsLoggedBy([&] {
        EXPECT_TRUE(first.acquare());
        // Asking again while holding the lock succeeds and does not count as a conflict with
        // itself.
        EXPECT_TRUE(first.acquare());
        EXPECT_FALSE(second.acquare());
        EXPECT_TRUE(second.heldByAnotherCopy());
        // Being refused by a holder is a normal outcome, so no error text is set.
        EXPECT_TRUE(second.errorString().isEmpty());
        // Keys differing in letter case are two independent locks.
        EXPECT_NE(otherCase.lockFilePath(), first.lockFilePath());
        EXPECT_TRUE(otherCase.acquare());

        // Releasing an idle guard changes nothing; releasing the holder lets the other one in at once.
        second.release();
        second.release();
        first.release();
        first.release();
        EXPECT_TRUE(second.acquare());
        // A successful attempt also clears the flag left by the earlier refusal.
        EXPECT_FALSE(second.heldByAnotherCopy());
    });
    EXPECT_TRUE(records.empty());
}

TEST_F(RunGuardTest, DestroyingTheHolderUnlocks)
{
    // Held by pointer so that the guard can be destroyed in mid-test, without a call to release(),
    // while the next one is alive.
    auto holder = std::make_unique<RunGuard>(key);
    ASSERT_TRUE(holder->acquare());
    RunGuard next(key);
    EXPECT_FALSE(next.acquare());
    holder.reset();
    EXPECT_TRUE(next.acquare());
}

// A lock that cannot be had at all is not a running copy: it is an error with its reason, and a record.
struct BrokenLock
{
    char const* name;
    // Damages a folder and lock file that already exist, since the test takes and releases the
    // lock once beforehand.
    void (*spoil)(QString const& folder, QString const& lockFile);
    // Text that errorString() must contain.
    char const* reason;
    bool needsPermissions = false; // the superuser writes anywhere
};

BrokenLock const brokenLocks[] = {
    {"folder open to other users", [](QString const& folder, QString const&) { ::chmod(folder.toUtf8(), 0777); },
     "open to other users"},
    {"folder replaced by a link",
     [](QString const& folder, QString const&) {
         // The real folder has to go first, as a link cannot be created over an existing name. The
         // link leads to a usable folder, so the guard is refused only if it examines the name
         // itself and not what it points to.
         QDir(folder).removeRecursively();
         QDir().mkpath(folder + QStringLiteral("-elsewhere"));
         QFile::link(folder + QStringLiteral("-elsewhere"), folder);
     },
     "is not a folder"},
    {"link planted at the lock file's name",
     [](QString const& folder, QString const& lockFile) {
         // The target does not exist, so an open that followed the link would create a file there
         // instead of failing.
         QFile::remove(lockFile);
         QFile::link(folder + QStringLiteral("/target"), lockFile);
     },
     "[40]"},
    {"folder not writable",
     [](QString const& folder, QString const& lockFile) {
         // Removed while the folder is still writable. Folder write permission is needed to create
         // a file, not to open an existing one, so a lock file left here could still be opened.
         QFile::remove(lockFile);
         ::chmod(folder.toUtf8(), 0500);
     },
     "[13]", true},
};

TEST_F(RunGuardTest, ALockThatCannotBeTakenIsAnErrorNotARunningCopy)
{
    for (BrokenLock const& broken : brokenLocks) {
        SCOPED_TRACE(broken.name);
        if (broken.needsPermissions && ::geteuid() == 0)
            continue;
        QString const folder = runtime() + QStringLiteral("/vezmora");
        RunGuard guard(key);
        {
            // Creates the folder and the lock file, then unlocks at the end of the scope, so the
            // failure below comes from the damage and not from a holder.
            RunGuard setUp(key);
            ASSERT_TRUE(setUp.acquare());
        }
        broken.spoil(folder, guard.lockFilePath());
        auto const records = test_support::recordsLoggedBy([&] { EXPECT_FALSE(guard.acquare()); });
        EXPECT_FALSE(guard.heldByAnotherCopy());
        EXPECT_TRUE(guard.errorString().startsWith(QStringLiteral("Can not open \"") + guard.lockFilePath() +
                                                   QStringLiteral("\" error: ")))
            << guard.errorString().toStdString();
        EXPECT_TRUE(guard.errorString().contains(QString::fromLatin1(broken.reason)))
            << guard.errorString().toStdString();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, "ERROR");
        EXPECT_EQ(records[0].module, "app");
        EXPECT_EQ(records[0].function, "acquire");

        ::chmod(folder.toUtf8(), 0700);
        // Removes the folder's name if it is a link and fails harmlessly on a real folder, which
        // the next line deletes. The other way round, the recursive removal would go through the
        // link into its target.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
    }
}

// The two processes: one holds the lock until told to end, the other starts while it runs.
TEST(Child, DISABLED_HoldLock)
{
    // A plain TEST on purpose: the fixture's SetUp would replace the runtime folder passed by the
    // parent, and the child would lock another file.
    RunGuard guard(key);
    ASSERT_TRUE(guard.acquare());
    // std::endl flushes, which the parent relies on: it waits for this word before going on.
    std::cout << "locked" << std::endl;
    std::string line;
    // Blocks until a line or the end of input arrives, keeping the guard alive meanwhile.
    std::getline(std::cin, line);
}

TEST(Child, DISABLED_SecondStart)
{
    RunGuard guard(key);
    auto const records = test_support::recordsLoggedBy([&] { EXPECT_FALSE(guard.acquare()); });
    EXPECT_TRUE(guard.heldByAnotherCopy());
    EXPECT_TRUE(records.empty());
}

TEST_F(RunGuardTest, ASecondProcessIsRefusedWhileTheFirstRunsAndTheLockOutlivesAKilledHolder)
{
    QProcess holder;
    test_support::startChild(holder, "HoldLock", childEnvironment());
    ASSERT_TRUE(holder.waitForStarted(20000));
    QByteArray output;
    // Output may come in pieces, so it is gathered until the word is complete; the loop also ends
    // if nothing arrives for 20 seconds or the child exits.
    while (!output.contains("locked") && holder.waitForReadyRead(20000))
        output += holder.readAll();
    ASSERT_TRUE(output.contains("locked")) << output.toStdString();

    QProcess second;
    test_support::startChild(second, "SecondStart", childEnvironment());
    test_support::expectChildPassed(second, "SecondStart");

    RunGuard guard(key);
    QString const lockFile = guard.lockFilePath();
    // Taken before the kill, for comparison with the file locked afterwards.
    ino_t const inode = inodeOf(lockFile);
    EXPECT_FALSE(guard.acquare());
    EXPECT_TRUE(guard.heldByAnotherCopy());

    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    // SIGKILL runs no destructor, so the lock must fall with the process itself. Waiting for its
    // end keeps the attempt below from racing with it.
    ASSERT_TRUE(holder.waitForFinished(20000));
    // The file stays behind, and the next start takes the lock on that same file.
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    EXPECT_TRUE(guard.acquare());
    // A file created anew under the same name would be a different lock: one copy could hold the
    // old file and another the new one, both believing they are alone.
    EXPECT_EQ(inodeOf(lockFile), inode);
}

} // namespace
