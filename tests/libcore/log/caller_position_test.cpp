// A record written through a helper names the line and function that called the helper: the helper's own
// position is the same for every failure it reports and points nowhere useful.

#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/detail/value_writes.h"

#include "tests/support/log_capture.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using test_support::LogRecord;

namespace {

// Logs on behalf of its caller, the way the tree's helpers do.
void logOnBehalf(P7::SourceLocation const& where, QString const& text)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::WebApi, where) << "refused: " << text;
}

// Hands its caller's position on to another helper, as a helper that sorts out an exception first does.
void logForwarded(P7::SourceLocation const& where, QString const& text)
{
    logOnBehalf(where, QStringLiteral("forwarded ") + text);
}

int refuseInANamedFunction()
{
    int const line = __LINE__ + 1;
    logOnBehalf(VZ_HERE, QStringLiteral("named"));
    return line;
}

std::string here(int line)
{
    return std::string(__FILE__) + ":" + std::to_string(line);
}

LogRecord const* withText(std::vector<LogRecord> const& records, std::string const& text)
{
    for (auto const& record : records) {
        if (record.text == text)
            return &record;
    }
    return nullptr;
}

TEST(CallerPosition, RecordsNameTheLineAndFunctionOfTheCall)
{
    struct Expected
    {
        std::string text;
        int line;
        std::string function;
        std::string module;
        std::string level;
    };
    std::vector<Expected> expected;
    auto const records = test_support::recordsLoggedBy([&] {
        expected.push_back({"direct", __LINE__ + 1, "operator()", "camera", "WARNING"});
        VZ_LOG(P7::Warning, vz::log::Channel::Camera) << "direct";

        expected.push_back({"refused: from the test", __LINE__ + 1, "operator()", "web-api", "ERROR"});
        logOnBehalf(VZ_HERE, QStringLiteral("from the test"));

        expected.push_back({"refused: forwarded twice", __LINE__ + 1, "operator()", "web-api", "ERROR"});
        logForwarded(VZ_HERE, QStringLiteral("twice"));

        int const line = refuseInANamedFunction();
        expected.push_back({"refused: named", line, "refuseInANamedFunction", "web-api", "ERROR"});
    });

    ASSERT_EQ(records.size(), expected.size());
    for (auto const& e : expected) {
        LogRecord const* record = withText(records, e.text);
        ASSERT_NE(record, nullptr) << e.text;
        EXPECT_EQ(record->position, here(e.line)) << e.text;
        EXPECT_EQ(record->function, e.function) << e.text;
        EXPECT_EQ(record->module, e.module) << e.text;
        EXPECT_EQ(record->level, e.level) << e.text;
    }
}

// ---- Through the product's own helpers ----------------------------------------------------------------------

// The source line a record names, read from the tree the test was built from. The record's file is the path
// the compiler was given, so only its part from sourceFile on is used.
std::string namedSourceLine(LogRecord const& record, std::string const& sourceFile)
{
    std::string const& position = record.position;
    std::size_t const colon = position.rfind(':');
    std::string const file = position.substr(0, colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || file.size() < sourceFile.size() ||
        file.compare(file.size() - sourceFile.size(), sourceFile.size(), sourceFile) != 0)
        return "<not a position in " + sourceFile + ": " + position + ">";
    int const line = std::stoi(position.substr(colon + 1));
    std::ifstream in(qEnvironmentVariable("VZ_SOURCE_DIR").toStdString() + "/" + sourceFile);
    std::string text;
    for (int i = 0; i < line && std::getline(in, text); ++i) {
    }
    return in ? text : "<line " + std::to_string(line) + " not in " + sourceFile + ">";
}

struct ProductHelperCase
{
    char const* name;
    std::function<void()> trigger;
    std::string text;
    std::string sourceFile;
    std::string helper;   // the helper that writes the record
    std::string function; // the function that calls it
};

void PrintTo(ProductHelperCase const& c, std::ostream* out)
{
    *out << c.name;
}

void failSampleReleaseNotifier()
{
    auto pool = std::make_shared<core::media::VideoSamplePool>(nullptr, core::media::VideoSampleType::Image, 0);
    std::shared_ptr<core::media::IVideoSample> sample = pool->getAnySample(QSize(4, 4));
    ASSERT_TRUE(sample);
    sample->m_releaseNotifier = [] { throw std::runtime_error("the notifier broke"); };
    sample.reset();
}

// The native settings file cannot be written when a file stands where its folder belongs.
void refuseNativeWrite()
{
    auto const* features = core::feature::manager();
    QSettings settings(QString::fromStdWString(features->companyNameSystem()),
                       QString::fromStdWString(features->appNameSystem()));
    QString const folder = QFileInfo(settings.fileName()).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << folder.toStdString();
    }
    EXPECT_FALSE(core::settings::detail::writeNativeValue(QStringLiteral("/caller/"), QStringLiteral("key"), 7));
}

class ThroughProductHelpers : public ::testing::TestWithParam<ProductHelperCase>
{
};

TEST_P(ThroughProductHelpers, TheRecordNamesTheHelpersCaller)
{
    ProductHelperCase const& c = GetParam();
    auto const records = test_support::recordsLoggedBy(c.trigger);
    LogRecord const* record = withText(records, c.text);
    ASSERT_NE(record, nullptr) << c.text;

    EXPECT_EQ(record->function, c.function);
    std::string const line = namedSourceLine(*record, c.sourceFile);
    EXPECT_NE(line.find(c.helper + "("), std::string::npos) << "the named line is no call of the helper: " << line;
    EXPECT_EQ(line.find("void " + c.helper), std::string::npos) << "the named line is in the helper: " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, ThroughProductHelpers,
    ::testing::Values(ProductHelperCase{"SamplePool", &failSampleReleaseNotifier,
                                        "A sample's release notifier failed: the notifier broke",
                                        "libcore/media/video_sample_pool.cpp", "logFailure", "operator()"},
                      ProductHelperCase{"NativeSettings", &refuseNativeWrite,
                                        "The value \"/caller/key\" could not be stored; it keeps its old value",
                                        "libcore/settings/detail/value_writes.cpp", "logRefused", "writeNativeValue"}),
    [](::testing::TestParamInfo<ProductHelperCase> const& info) { return std::string(info.param.name); });

} // namespace
