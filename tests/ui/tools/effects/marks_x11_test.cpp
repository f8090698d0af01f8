#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/base_button.h"
#include "ui/tools/effects/asset_store_thumbnail.h"
#include "ui/tools/effects/download_item_view.h"

#include <QHBoxLayout>
#include <QSignalSpy>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_marks {

using ui::tools::effects::AssetStoreThumbnail;
using ui::tools::effects::DownloadItemView;

// The tiles clicked as a person clicks them on an X display: the pointer and the Ctrl key through the X server.
class EffectMarksOnX11 : public EffectMarksTest
{
protected:
    void TearDown() override
    {
        host.reset();
        EffectMarksTest::TearDown();
    }

    // Clicks that follow each other on one tile land apart, so that the window system does not take two for a
    // double click.
    static bool clickAt(QWidget* widget, int offset, bool control)
    {
        QPoint const global = widget->mapToGlobal(widget->rect().center() + QPoint(offset, 0));
        QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
        if (control)
            arguments << QStringLiteral("keydown") << QStringLiteral("ctrl");
        arguments << QStringLiteral("click") << QStringLiteral("1");
        if (control)
            arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
        return test_support::runXdotool(arguments);
    }

    std::unique_ptr<QWidget> host;
};

// Each tile, and the download tile in both looks, reports a click with the modifiers held: none, or Ctrl.
TEST_F(EffectMarksOnX11, ClicksReportTheirModifiers)
{
    host = std::make_unique<QWidget>();
    host->setGeometry(300, 200, 500, 120);
    paintThemeGround(*host);
    auto* const row = new QHBoxLayout(host.get());
    auto* const store = new AssetStoreThumbnail();
    auto* const download = new DownloadItemView();
    download->setName(QStringLiteral("Neon Pack"));
    row->addWidget(store);
    row->addWidget(download);
    showTopLevel(host.get());
    settle();
    QSignalSpy storeActivated(store, &AssetStoreThumbnail::activated);
    QSignalSpy downloadActivated(download, &DownloadItemView::activated);

    struct Case
    {
        char const* what;
        QWidget* tile;
        QSignalSpy* spy;
        bool downloading;
        bool control;
    };
    Case const cases[] = {
        {"store", store, &storeActivated, false, false},
        {"store with Ctrl", store, &storeActivated, false, true},
        {"idle download", download, &downloadActivated, false, false},
        {"idle download with Ctrl", download, &downloadActivated, false, true},
        {"downloading", download, &downloadActivated, true, false},
        {"downloading with Ctrl", download, &downloadActivated, true, true},
    };
    int offset = -40;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        offset = offset >= 40 ? -40 : offset + 16;
        download->setDownloading(c.downloading);
        download->setProgress(0.5);
        settle();
        int const before = c.spy->count();
        // The tile's content, where a person sees it: the grid gives the tile no more room than that.
        QWidget* const content = c.tile->findChild<ui::controls::BaseButton*>();
        ASSERT_TRUE(content && content->isVisible());
        ASSERT_TRUE(clickAt(content, offset, c.control));
        ASSERT_TRUE(waitFor([&] { return c.spy->count() > before; }));
        ASSERT_EQ(c.spy->count(), before + 1);
        auto const modifiers = c.spy->last().at(0).value<Qt::KeyboardModifiers>();
        EXPECT_EQ(modifiers, c.control ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::KeyboardModifiers());
    }
    EXPECT_EQ(storeActivated.count(), 2);
    EXPECT_EQ(downloadActivated.count(), 4);
}

} // namespace effect_marks
