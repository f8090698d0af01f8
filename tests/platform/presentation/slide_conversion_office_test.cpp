#include "platform/presentation/slide_conversion.h"

#include "tests/support/presentation_fixtures.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

using platform::presentation::ConversionResult;
using platform::presentation::SlideConversion;

namespace {

// LibreOffice's first start in a fresh profile takes tens of seconds on a loaded machine.
constexpr int kOfficeWaitMs = 120000;

} // namespace

// LibreOffice itself converts a deck made by the test, under a name that holds a leading "-", quotes, spaces, a
// newline and dots, into one JPEG per slide.
TEST(SlideConversionOfficeTest, ConvertsAnAwkwardlyNamedDeckIntoOneImagePerSlide)
{
    qRegisterMetaType<ConversionResult>();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const deck = folder.filePath(QStringLiteral("-it's \"the\" deck.v2\nfinal.odp"));
    ASSERT_TRUE(test_support::writeTestPresentation(deck, 3));
    QString const slides = folder.filePath(QStringLiteral("slides"));
    ASSERT_TRUE(QDir().mkpath(slides));

    SlideConversion conversion;
    QSignalSpy finished(&conversion, &SlideConversion::finished);
    ASSERT_TRUE(conversion.start(deck, slides));
    ASSERT_TRUE(finished.wait(kOfficeWaitMs));
    auto const result = finished.first().first().value<ConversionResult>();
    ASSERT_EQ(result.status, ConversionResult::Converted) << result.details.toStdString();

    QStringList expected;
    for (int number = 1; number <= 3; ++number)
        expected.append(QDir(slides).absoluteFilePath(SlideConversion::slideFileName(number)));
    EXPECT_EQ(result.slides, expected);
    // The deck's 28 x 15.75 cm slides, 1080 pixels high.
    EXPECT_EQ(test_support::identifyImages(result.slides),
              QStringList({QStringLiteral("JPEG 1920x1080"), QStringLiteral("JPEG 1920x1080"),
                           QStringLiteral("JPEG 1920x1080")}));
    EXPECT_EQ(QDir(slides).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);
}
