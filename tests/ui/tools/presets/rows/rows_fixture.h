#pragma once

// The pieces of a layer row over the layers and players of a real engine root, shown on the offscreen screen.

#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/tools/common/tool_widgets_fixture.h"

#include <QImage>

namespace rows_test {

using namespace tool_widgets;
namespace info = core::video::source::info;

class RowsTest : public ToolWidgetsTest
{
protected:
    QString file(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // A small picture on disk, for sources named by an existing file.
    QString writeImage(char const* name) const
    {
        QString const path = file(name);
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    template <class Info, class... Args> static QSharedPointer<info::Info> make(Args&&... args)
    {
        return QSharedPointer<info::Info>(new Info(std::forward<Args>(args)...), &QObject::deleteLater);
    }

    // Makes the descriptor the player's current source.
    static bool show(core::video::player::Player& player, QSharedPointer<info::Info> const& shown)
    {
        return test_support::showSource(
            player, shown, [&] { return player.currentSource() && player.currentSource()->info() == shown; }, 20);
    }

    test_support::TempFolder folder;
};

} // namespace rows_test
