// The catalogue's queries while an add, a delete or a rename is held up on the disk: the drawing of an effects stack
// asks for paths on the render path, so they must answer while a large copy or a slow disk keeps an add in its file
// work. The slow disk is a named pipe: reading it blocks until the test's writer gives the bytes.

#include "tests/libcore/video/effects/explorer/explorer_fixture.h"

#include "libcore/settings/types/effect_pack_info.h"
#include "libcore/video/effects/info_loader.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <thread>

using namespace explorer_test;
using namespace core::video::effects;

namespace slow_disk_test {

using Clock = std::chrono::steady_clock;

// The writing end of a named pipe, opened once a reader has opened the other end; -1 when none came in time.
// Polling with a non-blocking open keeps the test from hanging when the reader never comes.
int openWhenRead(QString const& fifo)
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        int const fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// Whether this process holds the named pipe open: the catalogue reads it on threads of this process.
bool openHere(QString const& fifo)
{
    QString const target = QFileInfo(fifo).absoluteFilePath();
    QDir const fds(QStringLiteral("/proc/self/fd"));
    for (QString const& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}

// Waits until a thread of this process holds the pipe open; false when none did in time.
bool openedHere(QString const& fifo)
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (!openHere(fifo)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits until no thread of this process holds the pipe open any more; false when that did not come in time.
bool closedHere(QString const& fifo)
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (openHere(fifo)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits until a thread of this process is blocked opening a named pipe for reading: the open waits for a writer,
// and it is the only pipe of the test. The kernel names where a thread sleeps; nothing is opened to find out,
// which would let the reader go on. False when no thread came there in time.
bool blockedInOpen()
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        QDir const tasks(QStringLiteral("/proc/self/task"));
        for (QString const& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile wchan(tasks.filePath(task) + QStringLiteral("/wchan"));
            if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "wait_for_partner")
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool writeAllAndClose(int fd, QByteArray const& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        ssize_t const n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done == bytes.size();
}

// When a test stops early, whatever still waits to open the pipe is let through (it reads an empty file) until the
// work is done, so that neither the test nor the catalogue's teardown waits for ever.
class LetThroughAtExit
{
public:
    LetThroughAtExit(QString fifo, std::function<bool()> done) : m_fifo(std::move(fifo)), m_done(std::move(done)) {}
    ~LetThroughAtExit()
    {
        auto const deadline = Clock::now() + std::chrono::seconds(10);
        while (!m_done() && Clock::now() < deadline) {
            int const fd = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    LetThroughAtExit(LetThroughAtExit const&) = delete;
    LetThroughAtExit& operator=(LetThroughAtExit const&) = delete;

private:
    QString m_fifo;
    std::function<bool()> m_done;
};

struct Answers
{
    QString knownPath;
    QString pendingPath;
    int count = -1;
    int listed = -1;
    int knownPack = -2;
};

class ExplorerSlowDisk : public CatalogueTest
{
protected:
    // A reader that gives up makes a write fail, not end the test program.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        m_pipeSignal = std::signal(SIGPIPE, SIG_IGN);
    }

    void TearDown() override
    {
        CatalogueTest::TearDown();
        std::signal(SIGPIPE, m_pipeSignal);
    }

    // While the catalogue is blocked opening the pipe, asks what the drawing of a stack asks; true when every answer
    // came within a second (a lookup in memory takes microseconds, also under ThreadSanitizer on a busy machine).
    // Then the pipe gets its writer and the bytes, and the answers are read: a catalogue that waits for the add
    // answers late but never hangs the test. `fed` tells whether the reader took the bytes.
    bool answersWhileHeldUp(QString const& fifo, EffectHash const& known, EffectHash const& pending,
                            QByteArray const& feed, Answers* answers, bool* fed = nullptr)
    {
        Explorer* const explorer = Explorer::instance();
        std::future<Answers> asked = std::async(std::launch::async, [explorer, known, pending] {
            Answers a;
            a.knownPath = explorer->effectPath(known);
            a.pendingPath = explorer->effectPath(pending);
            a.count = explorer->count();
            a.listed = explorer->allEffects().size();
            a.knownPack = explorer->info(known, false).effectPackId;
            return a;
        });
        bool const prompt = asked.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        int const writer = openWhenRead(fifo);
        EXPECT_GE(writer, 0);
        bool const written = writer >= 0 && writeAllAndClose(writer, feed);
        if (fed)
            *fed = written;
        *answers = asked.get();
        return prompt;
    }

    // An effect the catalogue holds already, the one a stack would be drawing.
    EffectHash addKnown(Explorer* explorer)
    {
        QByteArray const bytes = packageBytes(scratch(), Package{"Known", "Hats", "", "", "known"});
        explorer->addEffect(bytes);
        settle();
        EXPECT_EQ(explorer->effectPath(hashOf(bytes)), video() + "Hats/Known.vzv");
        return hashOf(bytes);
    }

    void (*m_pipeSignal)(int) = SIG_DFL;
};

// A large file handed over from outside: the copy into the effects folder reads the pipe, and waits.
TEST_F(ExplorerSlowDisk, QueriesAnswerWhileAnAddedFileIsBeingCopied)
{
    QByteArray const bytes = packageBytes(scratch(), Package{"Slow", "Holidays", "", "", "slow"});
    QString const fifo = qs(scratch() / "slow.vzv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Explorer* const explorer = startSettled();
    EffectHash const known = addKnown(explorer);

    explorer->addEffect(fifo);
    LetThroughAtExit const release(fifo, [explorer] { return explorer->waitForJobs(10); });
    // The first read describes the effect, the second is the copy, which then waits for its bytes.
    int const describe = openWhenRead(fifo);
    ASSERT_GE(describe, 0);
    // The description has the pipe open before it gets its bytes, and lets go of it before the copy opens it.
    bool const describing = openedHere(fifo);
    bool const written = writeAllAndClose(describe, bytes);
    ASSERT_TRUE(describing && written);
    ASSERT_TRUE(closedHere(fifo));
    ASSERT_TRUE(blockedInOpen());

    Answers answers;
    bool fed = false;
    EXPECT_TRUE(answersWhileHeldUp(fifo, known, hashOf(bytes), bytes, &answers, &fed));
    EXPECT_TRUE(fed);
    EXPECT_EQ(answers.knownPath, video() + "Hats/Known.vzv");
    // Not half there: the effect shows once its file and its record are both in place.
    EXPECT_EQ(answers.pendingPath, QString());
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.listed, 1);
    EXPECT_EQ(answers.knownPack, -1);

    settle();
    EXPECT_EQ(explorer->effectPath(hashOf(bytes)), video() + "Holidays/slow.vzv");
    EXPECT_EQ(test_support::fileBytes(fsPath(video() + "Holidays/slow.vzv")), bytes.toStdString());
    EXPECT_EQ(storedPath(hashOf(bytes)), video().toStdString() + "Holidays/slow.vzv");
    // No temporary copy is left beside it.
    EXPECT_EQ(videoFiles(), QStringList({"Hats/Known.vzv", "Holidays/slow.vzv"}));
}

// A pack's effect whose name is taken by a file on a slow disk: telling whether that file holds the same effect
// reads it, and waits.
TEST_F(ExplorerSlowDisk, QueriesAnswerWhileAPackEffectsNameIsBeingChecked)
{
    QByteArray const bytes = packageBytes(scratch(), Package{"Slow", "Holidays", "", "", "pack"});
    Explorer* const explorer = startSettled();
    EffectHash const known = addKnown(explorer);
    QString const fifo = video() + "Holidays/Slow.vzv";
    ASSERT_TRUE(QDir().mkpath(video() + "Holidays"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EffectPackData data;
    data.name = "Slow pack";
    data.categoryType = NoCategory;
    data.foreignId = -1;
    data.effects.append({generateInfoFromData(bytes), bytes});
    std::future<int> added = std::async(std::launch::async, [explorer, data] { return explorer->addEffectPack(data); });
    LetThroughAtExit const release(fifo, [&added] {
        return !added.valid() || added.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
    });
    ASSERT_TRUE(blockedInOpen());

    Answers answers;
    // Other bytes, or none if the check reads before they come: either way the name is someone else's, and the
    // effect takes the next one.
    EXPECT_TRUE(answersWhileHeldUp(fifo, known, hashOf(bytes), "other bytes", &answers));
    EXPECT_EQ(answers.knownPath, video() + "Hats/Known.vzv");
    EXPECT_EQ(answers.pendingPath, QString());
    EXPECT_EQ(answers.count, 1);

    EXPECT_GE(added.get(), 0);
    EXPECT_EQ(explorer->effectPath(hashOf(bytes)), video() + "Holidays/Slow_1.vzv");
    EXPECT_EQ(test_support::fileBytes(fsPath(video() + "Holidays/Slow_1.vzv")), bytes.toStdString());
    EXPECT_EQ(storedPath(hashOf(bytes)), video().toStdString() + "Holidays/Slow_1.vzv");
    ::unlink(QFile::encodeName(fifo).constData());
}

struct EditCase
{
    char const* name;
    bool rename;
    // Where the effect is once the edit is done; empty when it is gone.
    char const* pathAfter;
};

void PrintTo(EditCase const& edit, std::ostream* out)
{
    *out << edit.name;
}

class ExplorerSlowDiskEdit : public ExplorerSlowDisk, public ::testing::WithParamInterface<EditCase>
{
};

// A delete or a rename first reads the effect's file to tell whether it still holds the effect: the file is a named
// pipe here, so that read waits. Meanwhile the drawing of a stack gets its answers; a deleted effect is out of the
// catalogue at once, a renamed one answers its old path until its file has its new name.
TEST_P(ExplorerSlowDiskEdit, QueriesAnswerWhileAnEditedEffectsFileIsRead)
{
    EditCase const edit = GetParam();
    Explorer* const explorer = startSettled();
    EffectHash const known = addKnown(explorer);
    QByteArray const bytes = packageBytes(scratch(), Package{"Edited", "Hats", "", "", "edited"});
    explorer->addEffect(bytes);
    settle();
    QString const path = video() + "Hats/Edited.vzv";
    ASSERT_EQ(explorer->effectPath(hashOf(bytes)), path);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    EffectHash const edited = hashOf(bytes);
    // Told on the editing thread, once the edit is done: what the catalogue answers then.
    std::vector<std::string> emitted;
    auto const tell = [&emitted, explorer, edited](std::string const& what) {
        emitted.push_back(what + " " + explorer->effectPath(edited).toStdString());
    };
    QObject const receiver;
    QObject::connect(
        explorer, &Explorer::effectDeleted, &receiver, [tell] { tell("deleted"); }, Qt::DirectConnection);
    QObject::connect(
        explorer, &Explorer::effectRenamed, &receiver, [tell] { tell("renamed"); }, Qt::DirectConnection);
    std::future<void> done = std::async(std::launch::async, [explorer, edited, &edit] {
        if (edit.rename)
            explorer->renameEffect(edited, QStringLiteral("Renamed"));
        else
            explorer->deleteEffect(edited);
    });
    LetThroughAtExit const release(path, [&done] {
        return !done.valid() || done.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
    });
    ASSERT_TRUE(blockedInOpen());

    Answers answers;
    bool fed = false;
    EXPECT_TRUE(answersWhileHeldUp(path, known, edited, bytes, &answers, &fed));
    EXPECT_TRUE(fed);
    EXPECT_EQ(answers.knownPath, video() + "Hats/Known.vzv");
    EXPECT_EQ(answers.pendingPath, edit.rename ? path : QString());
    EXPECT_EQ(answers.count, edit.rename ? 2 : 1);
    EXPECT_EQ(answers.listed, edit.rename ? 2 : 1);

    done.get();
    QString const after = edit.pathAfter[0] ? video() + edit.pathAfter : QString();
    EXPECT_EQ(explorer->effectPath(edited), after);
    EXPECT_EQ(storedPath(edited), after.toStdString());
    EXPECT_EQ(emitted, std::vector<std::string>({(edit.rename ? "renamed " : "deleted ") + after.toStdString()}));
    QStringList expected({"Hats/Known.vzv"});
    if (edit.pathAfter[0])
        expected << edit.pathAfter;
    EXPECT_EQ(videoFiles(), expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, ExplorerSlowDiskEdit,
                         ::testing::Values(EditCase{"Delete", false, ""}, EditCase{"Rename", true, "Hats/Renamed.vzv"}),
                         [](::testing::TestParamInfo<EditCase> const& row) { return std::string(row.param.name); });

// Hidden copies an add was writing when the program ended are removed at the next start; other files stay, hidden
// ones included.
TEST_F(ExplorerSlowDisk, LeftOverCopiesGoAtStartUp)
{
    QByteArray const bytes = packageBytes(scratch(), Package{"Kept", "Hats", "", "", "kept"});
    writeFile(video() + "Hats/Kept.vzv", bytes);
    writeFile(video() + ".adding-1f2e3d.part", "half a copy");
    writeFile(video() + "Hats/.adding-abc.part", "half another");
    writeFile(video() + "Hats/.adding-notes.txt", "not a copy");
    writeFile(video() + "Hats/adding.part", "not hidden");
    Explorer* const explorer = startSettled();
    EXPECT_EQ(videoFiles(), QStringList({"Hats/.adding-notes.txt", "Hats/Kept.vzv", "Hats/adding.part"}));
    EXPECT_EQ(explorer->effectPath(hashOf(bytes)), video() + "Hats/Kept.vzv");
}

} // namespace slow_disk_test
