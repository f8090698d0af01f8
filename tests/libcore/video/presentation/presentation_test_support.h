#pragma once

// Stand-in office programs for the presentation tests: shell scripts found through the converter variable, which
// make a PDF of the test's own (Qt's PDF writer) or fail the way the test asks. A QGuiApplication must exist.

#include "platform/presentation/slide_conversion.h"

#include "tests/support/pdf_fixtures.h"
#include "tests/support/presentation_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace presentation_test {

constexpr int kWaitMs = 30000;

// Spins the event loop until the condition holds or the time is up; the condition's last value.
inline bool waitFor(std::function<bool()> const& condition, int timeoutMs = kWaitMs)
{
    QDeadlineTimer const deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class FakeOfficeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override { qunsetenv(platform::presentation::kConverterProgramVariable); }

    // Installs the script as the office program of the conversions started from now on.
    void useConverter(QString const& body)
    {
        QString const script = test_support::writeConverterScript(folder.path(), QStringLiteral("office"), body);
        ASSERT_FALSE(script.isEmpty());
        qputenv(platform::presentation::kConverterProgramVariable, QFile::encodeName(script));
    }

    // A PDF of `pages` A4 landscape pages for the converter to hand back.
    QString fixturePdf(int pages)
    {
        QString const path = folder.filePath(QStringLiteral("fixture-%1.pdf").arg(pages));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(test_support::writeTestPdf(path, std::vector<QSizeF>(pages, test_support::a4LandscapePoints)));
        }
        return path;
    }

    // The body of a converter that appends "start <name>" and "end <name>" to the run log around making the
    // fixture's PDF, after `delay` seconds; a presentation whose path holds "bad" fails with exit code 1.
    QString convertsTo(int pages, char const* delay = "0")
    {
        return QStringLiteral(
                   "echo \"start $(basename \"$document\")\" >> '%1'\n"
                   "sleep %2\n"
                   "case \"$document\" in *bad*) echo 'Error: source file could not be loaded'; exit 1;; esac\n"
                   "cp '%3' \"$out/made.pdf\"\n"
                   "echo \"end $(basename \"$document\")\" >> '%1'")
            .arg(runLog(), QString::fromLatin1(delay), fixturePdf(pages));
    }

    QString runLog() const { return folder.filePath(QStringLiteral("runs.log")); }
    QStringList runs() const
    {
        return test_support::readTextFile(runLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // An (empty) presentation file; the stand-in converters never read it.
    QString presentation(QString const& name)
    {
        QString const path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir folder;
};

} // namespace presentation_test
