#pragma once

// The tool panels' widgets shown for real on the offscreen screen: the interface's application object for the
// theme, the store of built-in icons, animations on the test's clock, and the layers of a real engine root.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/player_source.h"
#include "tests/support/pointer.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

// Texts in failure messages as text, not as a list of UTF-16 units.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tool_widgets {

using Seconds = std::chrono::seconds;

class ToolWidgetsTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        box = root->video()->boxCollection()->boxAtIndex(0);
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        box = nullptr;
        root.reset();
        ThemedWidgets::TearDown();
    }

    void loadTheme(test_support::StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settle();
    }

    // Queued slots run, animations finish, and what was deleted later is gone, as after a turn of the event loop.
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        stepAt(m_now + 2000);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The panels' ground of the theme in force, as the tool column shows it.
    void paintThemeGround(QWidget& host) const
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
    }

    // A new layer of the scene each call.
    QSharedPointer<core::video::layer::ILayer> newLayer() const { return box->createLayer(); }

    core::facade::Layers& layers() const { return root->facades.layers(); }

    // The layers' facade's ID of a layer of the scene: the ID at its place; 0 for a layer the scene does not hold.
    int layerId(QSharedPointer<core::video::layer::ILayer> const& layer) const
    {
        int const index = box->layers().indexOf(layer);
        QList<int> const ids = layers().order(box->id());
        return index >= 0 && index < ids.size() ? ids.at(index) : 0;
    }

    // A colour source shown for that many seconds, made the player's only and current item.
    static QSharedPointer<core::video::source::info::BlankInfo>
    showColour(core::video::player::Player& player, Seconds duration, QColor const& colour = Qt::red)
    {
        auto const info = QSharedPointer<core::video::source::info::BlankInfo>(
            new core::video::source::info::BlankInfo(colour), &QObject::deleteLater);
        info->setDuration(duration);
        bool const shown = test_support::showSource(
            player, info, [&] { return player.currentSource() && player.currentSource()->info() == info; }, 20);
        EXPECT_TRUE(shown);
        return info;
    }

    // Colour items appended to the playlist, without playing them.
    static std::vector<int> pushColours(core::video::player::Player& player, int count)
    {
        std::vector<QSharedPointer<core::video::source::info::Info>> infos;
        for (int i = 0; i < count; ++i)
            infos.push_back(QSharedPointer<core::video::source::info::Info>(
                new core::video::source::info::BlankInfo(QColor::fromHsv(i * 30 % 360, 200, 200)),
                &QObject::deleteLater));
        player.playlist()->pushSources(infos);
        return player.playlist()->orderedIdentifiers();
    }

    // The text of the visible balloon that shows a label, empty when none shows.
    static QString visibleBalloonText()
    {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !(window->windowFlags() & Qt::FramelessWindowHint))
                continue;
            for (auto* const label : window->findChildren<ui::controls::PlainText*>())
                if (label->isVisible())
                    return label->text();
        }
        return QString();
    }

    static bool waitFor(std::function<bool()> const& condition, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    core::video::box::IBox* box = nullptr;
};

} // namespace tool_widgets
