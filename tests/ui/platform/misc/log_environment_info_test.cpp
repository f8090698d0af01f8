/*
 * Runs platform::logEnvironmentInfo() under a log capture and checks the records it leaves: their
 * text, order and origin, and the two identifiers among them. Each test gets its records from
 * environmentRecords(), which logs afresh at every call, so comparing two calls shows whether an
 * id stays the same. The support id test shares the default QSettings with the logging code and
 * plants a malformed value there first. The machine id test reads the system's own id from disk to
 * look for it in the log.
 */
#include "ui/platform/misc/log_environment_info.h"

#include "libcore/misc/identity.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/version.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace log_environment_info_test {

using test_support::LogRecord;

std::vector<LogRecord> environmentRecords()
{
    return test_support::recordsLoggedBy([] { platform::logEnvironmentInfo(); });
}

std::string str(QString const& text)
{
    return text.toStdString();
}

// Tries the two paths in order; a file that is missing, unreadable or blank passes the turn to the
// next, and an empty result means neither gave an id. Trimming drops the trailing newline, which
// would keep the later search from ever matching.
QByteArray systemMachineId()
{
    for (char const* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray const id = file.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

TEST(LogEnvironmentInfo, WritesSixPlatformRecordsInOrderWithTheirValues)
{
    core::misc::MachineInfo const machine;
    auto const records = environmentRecords();
    std::vector<std::string> const expected = {
        "Bundle version: " + str(core::misc::applicationVersion()),
        "OS: " + str(QSysInfo::productVersion()),
        "Model: " + str(machine.model()),
        "CPU Brand: " + str(machine.cpuBrand()),
        "Support ID: " + str(core::misc::userId()),
        "Machine ID:" + str(core::misc::machineId()),
    };
    // MachineInfo may log an error of its own on a machine without a hardware record; only ours count.
    std::vector<LogRecord> platform;
    for (auto const& record : records)
        if (record.module == "platform")
            platform.push_back(record);
    // Fatal on a mismatch, because the loop below indexes platform by the size of expected.
    ASSERT_EQ(platform.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(platform[i].text, expected[i]);
        EXPECT_EQ(platform[i].level, "INFO");
        EXPECT_EQ(platform[i].function, "logEnvironmentInfo");
        EXPECT_NE(platform[i].position.find("ui/platform/misc/log_environment_info"), std::string::npos)
            << platform[i].position;
    }
}

TEST(LogEnvironmentInfo, TheSupportIdIsTheStoredOneAndAMalformedOneIsReplaced)
{
    QSettings().setValue(QStringLiteral("user/id"), QStringLiteral("not-a-guid"));
    auto const first = environmentRecords();
    // Read after the first run, since before it the key still holds the malformed value.
    QString const stored = QSettings().value(QStringLiteral("user/id")).toString();
    ASSERT_TRUE(core::misc::isUserIdFormatValid(stored)) << str(stored);

    auto const second = environmentRecords();
    for (auto const* records : {&first, &second}) {
        auto const count = test_support::countText(*records, "Support ID: " + str(stored));
        EXPECT_EQ(count, 1u);
    }
}

TEST(LogEnvironmentInfo, TheMachineIdIsStableAndNeverTheSystemsOwn)
{
    auto machineLine = [](std::vector<LogRecord> const& records) {
        for (auto const& record : records)
            if (record.text.rfind("Machine ID:", 0) == 0)
                return record.text.substr(std::string("Machine ID:").size());
        // Two runs without the line would compare equal, but this text has 9 characters and so
        // fails the length check of 32.
        return std::string("<missing>");
    };
    std::string const first = machineLine(environmentRecords());
    std::string const second = machineLine(environmentRecords());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 32u) << first;
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;

    QByteArray const raw = systemMachineId();
    // An empty id would be found at position 0 of every record and fail the checks below.
    if (raw.isEmpty())
        GTEST_SKIP() << "this system has no machine id file";
    for (auto const& record : environmentRecords()) {
        EXPECT_EQ(record.text.find(raw.toStdString()), std::string::npos) << record.text;
        EXPECT_EQ(QString::fromStdString(record.text).indexOf(QString::fromLatin1(raw), 0, Qt::CaseInsensitive), -1);
    }
}

} // namespace log_environment_info_test
