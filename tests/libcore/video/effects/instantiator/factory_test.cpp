// The background factory of a stack: files built one after another on its own thread, results handed out once
// under the id they were asked with, announced on the factory's thread; destroying it drops what has not started
// and waits for what has. A large picture makes a build slow for real: decoding it takes a good part of a second.

#include "libcore/log/logger.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/instantiator.h"
#include "tests/libcore/video/effects/instantiator/instantiator_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::video::effects::AbstractEffect;
using core::video::effects::EffectType;
using core::video::effects::Factory;
using namespace instantiator_fixtures;

namespace factory_test {

// What the factory reports in the log meanwhile, through a logger of the test's own into a folder of its own.
class ReportCapture
{
public:
    ReportCapture()
        : m_saved(P7::Logger::getConfig()),
          m_logger(std::make_unique<P7::Logger>(P7::Logger::Options{{"/P7.Dir", m_folder.str()}}))
    {}
    ~ReportCapture()
    {
        m_logger.reset();
        P7::Logger::getConfig() = m_saved;
    }

    // The texts of the factory's records written so far (the library writes a moment after a record is made).
    std::vector<std::string> soFar() const { return textsOf(test_support::readRecords(m_folder.path())); }
    // All of them: the logger is closed first, so that the last records are in the files.
    std::vector<std::string> all()
    {
        m_logger.reset();
        return textsOf(test_support::parseRecords(test_support::textLoggedInto(m_folder.path())));
    }

private:
    // A record's line breaks are written as "\n".
    static std::vector<std::string> textsOf(std::vector<test_support::LogRecord> const& records)
    {
        std::vector<std::string> texts;
        for (auto const& record : records) {
            if (record.module != "effects")
                continue;
            std::string text = record.text;
            for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
                text.replace(at, 2, "\n");
            texts.push_back(record.level + " " + text);
        }
        return texts;
    }

    test_support::TempFolder m_folder;
    P7::Logger::Options const m_saved;
    std::unique_ptr<P7::Logger> m_logger;
};

// The ids of effectCreated in the order they came, with whether each came on the test's thread.
struct Announcements
{
    explicit Announcements(Factory& factory)
    {
        QObject::connect(&factory, &Factory::effectCreated, &context, [this](int id) {
            ids.push_back(id);
            onTestThread = onTestThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }

    bool waitFor(std::size_t count)
    {
        return test_support::eventuallyRunningEvents([&] { return ids.size() >= count; }, 30000);
    }

    QObject context;
    std::vector<int> ids;
    bool onTestThread = true;
};

// A full-frame object whose picture is large enough that building it takes a good part of a second; damaged
// properties make the object refuse the package only after it decoded the picture (a placed object reads them
// last).
QString slowPackage(std::filesystem::path const& path, bool refusedAfterDecoding = false)
{
    Vzv2Package package;
    package.type = refusedAfterDecoding ? "\"object\"" : "\"fullscreen_object\"";
    package.properties = refusedAfterDecoding ? std::optional<std::string>("{position") : std::nullopt;
    package.pictureSize = QSize(4000, 4000);
    return writePackage(path, package);
}

// Opens and closes of files as the kernel reports them (inotify), whoever makes them.
class FileOpens
{
public:
    FileOpens() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) { EXPECT_GE(m_fd, 0); }
    ~FileOpens() { ::close(m_fd); }

    void watch(QString const& path)
    {
        int const wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
        ASSERT_GE(wd, 0) << path.toStdString();
        m_paths[wd] = path;
    }

    int opens(QString const& path)
    {
        read();
        return m_opens[path];
    }

    int closes(QString const& path)
    {
        read();
        return m_closes[path];
    }

private:
    void read()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t const length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return;
            for (ssize_t at = 0; at < length;) {
                auto const* event = reinterpret_cast<inotify_event const*>(buffer + at);
                QString const path = m_paths[event->wd];
                if (event->mask & IN_OPEN)
                    ++m_opens[path];
                if (event->mask & IN_CLOSE)
                    ++m_closes[path];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int const m_fd;
    std::map<int, QString> m_paths;
    std::map<QString, int> m_opens;
    std::map<QString, int> m_closes;
};

} // namespace factory_test

using namespace factory_test;

// Ids count from 0, one per request, written before the work can finish; the signals come in the order asked, on
// the factory's thread, and a missing file leaves a null result.
TEST(EffectFactory, IdsCountFromZeroAndResultsComeInTheOrderAsked)
{
    test_support::TempFolder folder;
    QString const present = writePackage(folder.path() / "present.vzv", {});
    Factory factory;
    Announcements announced(factory);
    std::vector<int> ids(4, -1);
    factory.asyncCreate(QString::fromStdString((folder.path() / "missing.vzv").string()), {}, ids[0]);
    factory.asyncCreate(present, {}, ids[1]);
    factory.asyncCreate(present, {}, ids[2]);
    factory.asyncCreate(QString::fromStdString((folder.path() / "missing.vzv").string()), {}, ids[3]);
    EXPECT_EQ(ids, std::vector<int>({0, 1, 2, 3}));

    ASSERT_TRUE(announced.waitFor(4));
    EXPECT_EQ(announced.ids, std::vector<int>({0, 1, 2, 3}));
    EXPECT_TRUE(announced.onTestThread);
    EXPECT_EQ(factory.takeEffect(0), nullptr);
    EXPECT_EQ(factory.takeEffect(3), nullptr);
    auto const first = factory.takeEffect(1);
    auto const second = factory.takeEffect(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two instances of one file are two effects.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->type(), EffectType::Vzv2Object);

    int next = -1;
    factory.asyncCreate(present, {}, next);
    EXPECT_EQ(next, 4);
    ASSERT_TRUE(announced.waitFor(5));
}

// Asked too early there is nothing yet; the signal still comes, the result is there then, and only once.
TEST(EffectFactory, AResultIsHandedOutOnceAfterItsSignal)
{
    test_support::TempFolder folder;
    QString const slow = slowPackage(folder.path() / "slow.vzv");
    Factory factory;
    Announcements announced(factory);
    int id = -1;
    factory.asyncCreate(slow, {}, id);
    EXPECT_EQ(factory.takeEffect(id), nullptr);
    EXPECT_EQ(factory.takeEffect(id + 1), nullptr);

    ASSERT_TRUE(announced.waitFor(1));
    EXPECT_EQ(announced.ids, std::vector<int>{id});
    auto const effect = factory.takeEffect(id);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type(), EffectType::Vzv2Object);
    EXPECT_EQ(effect->hash(), core::video::effects::calculateHash(slow));
    EXPECT_EQ(factory.takeEffect(id), nullptr);
}

// A file that no reader takes becomes a placeholder without a hash, and the reasons go to the standard log stream.
TEST(EffectFactory, AFileNoReaderTakesBecomesAPlaceholder)
{
    test_support::TempFolder folder;
    QString const text = QString::fromStdString((folder.path() / "notes.vzv").string());
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some words\n");
    }
    ReportCapture reports;
    Factory factory;
    Announcements announced(factory);
    int id = -1;
    factory.asyncCreate(text, {}, id);
    ASSERT_TRUE(announced.waitFor(1));
    auto const effect = factory.takeEffect(id);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type(), EffectType::Dummy);
    EXPECT_TRUE(effect->hash().isZero());
    QImage frame = groundFrame(4, 4);
    effect->draw(&frame, nullptr);
    EXPECT_EQ(frame, groundFrame(4, 4));

    // The report as the call on the spot throws it, as a warning.
    std::string report;
    try {
        core::video::effects::instantiate(text, {});
    } catch (std::runtime_error const& error) {
        report = error.what();
    }
    EXPECT_EQ(linesOf(report).size(), 4u) << report;
    EXPECT_EQ(reports.all(), std::vector<std::string>{"WARNING " + report});
}

// Five files queued, the first being built when the factory goes: the first is finished (its refusal is reported by
// the time the destructor returns), the four others are never opened, and nothing is announced.
TEST(EffectFactory, DestructionWaitsForTheBuildInProgressAndDropsTheRest)
{
    test_support::TempFolder folder;
    QString const slow = slowPackage(folder.path() / "slow.vzv", true);
    std::vector<std::pair<std::filesystem::path, Vzv2Package>> packages;
    for (int i = 0; i < 4; ++i)
        packages.push_back({folder.path() / ("queued" + std::to_string(i) + ".vzv"), Vzv2Package{}});
    auto const queued = writePackages(packages);

    FileOpens opens;
    opens.watch(slow);
    for (QString const& path : queued)
        opens.watch(path);

    ReportCapture reports;
    std::vector<int> ids;
    {
        Factory factory;
        QObject::connect(&factory, &Factory::effectCreated, [&ids](int id) { ids.push_back(id); });
        int id = -1;
        factory.asyncCreate(slow, {}, id);
        for (QString const& path : queued)
            factory.asyncCreate(path, {}, id);
        EXPECT_EQ(id, 4);
        // The factory's thread has the first file open: its build is under way.
        ASSERT_TRUE(test_support::eventually([&] { return opens.opens(slow) > 0; }, 30000));
        EXPECT_EQ(reports.soFar(), std::vector<std::string>{});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ids, std::vector<int>{});

    std::vector<std::string> const written = reports.all();
    ASSERT_EQ(written.size(), 1u);
    auto const lines = linesOf(written[0]);
    // One warning, the report of four lines.
    ASSERT_EQ(lines.size(), 4u) << written[0];
    EXPECT_EQ(lines[0], "WARNING File '" + slow.toStdString() + "' is not valid effect.");
    EXPECT_EQ(lines[1], "Error while creating as vzv2: Effect properties are not a JSON object");
    EXPECT_EQ(opens.opens(slow), opens.closes(slow));
    for (QString const& path : queued)
        EXPECT_EQ(opens.opens(path), 0) << path.toStdString();
}
