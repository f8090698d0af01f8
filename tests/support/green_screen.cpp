#include "tests/support/green_screen.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace test_support {

GreenScreen const& greenScreenOf(QString const& screen, QSize size)
{
    static TempFolder const folder;
    static std::map<QString, GreenScreen> made;
    QString const name = QStringLiteral("%1_%2x%3").arg(screen).arg(size.width()).arg(size.height());
    auto found = made.find(name);
    if (found == made.end()) {
        found =
            made.emplace(name, makeGreenScreen(QString::fromStdString(folder.str()) + '/' + name, size, screen)).first;
        EXPECT_TRUE(found->second.error.isEmpty()) << found->second.error.toStdString();
    }
    return found->second;
}

} // namespace test_support
