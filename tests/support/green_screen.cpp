/*
 * Hands out green- or blue-screen fixtures, loading each screen and size once per process. A first
 * request goes through sharedFixture, which gets makeGreenScreen as the step that fills a folder,
 * and the pictures are then read from the folder it returns. Failures end up in the error field of
 * the remembered entry.
 */
#include "tests/support/green_screen.h"

#include "tests/support/shared_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace test_support {

GreenScreen const& greenScreenOf(QString const& screen, QSize size)
{
    // Map nodes do not move on insertion, so references returned earlier stay valid while further
    // fixtures are added. No lock guards the map.
    static std::map<QString, GreenScreen> made;
    QString const name = QStringLiteral("%1_%2x%3").arg(screen).arg(size.width()).arg(size.height());
    auto found = made.find(name);
    if (found == made.end()) {
        // Made once per build tree (the script takes seconds, and each entry is a program of its own).
        GreenScreen fixture;
        QString const script = greenScreenScript();
        try {
            std::filesystem::path const folder =
                sharedFixture({"green-screen-" + name.toStdString(),
                               "/usr/bin/python3 green_screen_fixture.py " + std::to_string(size.width()) + " " +
                                   std::to_string(size.height()) + " composite.png alpha.png " + screen.toStdString(),
                               {script.toStdString()}},
                              [&](std::filesystem::path const& into) {
                                  GreenScreen const fresh =
                                      makeGreenScreen(QString::fromStdString(into.string()), size, screen, script);
                                  // makeGreenScreen reports failure as text; throwing it carries
                                  // the reason out of the callback as an exception.
                                  if (!fresh.error.isEmpty())
                                      throw std::runtime_error(fresh.error.toStdString());
                              });
            QString const in = QString::fromStdString(folder.string());
            fixture.compositePath = in + QStringLiteral("/composite.png");
            fixture.alphaPath = in + QStringLiteral("/alpha.png");
            fixture.composite = QImage(fixture.compositePath).convertToFormat(QImage::Format_ARGB32);
            fixture.alpha = QImage(fixture.alphaPath).convertToFormat(QImage::Format_Grayscale8);
            // An image that could not be read is null and has size 0 x 0, so this also catches a
            // missing or damaged file.
            if (fixture.composite.size() != size || fixture.alpha.size() != size)
                fixture.error = QStringLiteral("the kept fixture holds no pictures of the size asked for");
        } catch (std::exception const& e) {
            fixture.error = QString::fromUtf8(e.what());
        }
        // Failed entries are kept as well: later calls return the same error without running the
        // script again, and the expectation fails only in the call that made the entry.
        found = made.emplace(name, fixture).first;
        EXPECT_TRUE(found->second.error.isEmpty()) << found->second.error.toStdString();
    }
    return found->second;
}

} // namespace test_support
