#include "tests/support/test_main.h"
#include "tests/ui/tools/gallery/preview_fixture.h"
#include "tests/ui/x_keys.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>

VZ_USE_TEST_MAIN(interface_application);

namespace gallery_test {

namespace {

// Takes what is dropped on it, as another program's window would.
class DropTarget : public QWidget
{
public:
    explicit DropTarget(QWidget* parent) : QWidget(parent)
    {
        setAcceptDrops(true);
        setFixedSize(200, 150);
    }

    QList<QUrl> dropped;
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        ++drops;
        dropped = event->mimeData()->urls();
        event->acceptProposedAction();
    }
};

} // namespace

class MediaPreviewDrag : public PreviewFixture
{
};

// A tile whose thumbnail arrived is dragged out as its file's local URL; one whose thumbnail failed is not dragged.
TEST_F(MediaPreviewDrag, TilesAreDraggedOutAsFileUrls)
{
    QString const good = picture(QStringLiteral("good.png"), Qt::darkGreen);
    QString const broken = sources + QStringLiteral("/broken.png");
    album(QStringLiteral("Trip"))->addMediaFiles({good, broken});
    makeContext();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    ASSERT_TRUE(thumbnailsSettled());

    panel = std::make_unique<QWidget>();
    auto* const row = new QHBoxLayout(panel.get());
    MediaPreview* const loaded = fileTile(0);
    MediaPreview* const failed = fileTile(1);
    auto* const target = new DropTarget(panel.get());
    row->addWidget(loaded);
    row->addWidget(failed);
    row->addSpacing(80);
    row->addWidget(target);
    panel->move(700, 100);
    showTopLevel(panel.get());

    QPoint const to = target->mapToGlobal(target->rect().center());
    // The middle of the picture, which a drag starts from (the widget may be higher than its picture).
    QPoint const picture = QRect(QPoint(), context->thumbnailSize()).center();
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        test_support::pointerDragSteps(loaded->thumbnail()->mapToGlobal(picture), to)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->drops > 0; }, 10000)) << "nothing was dropped";
    EXPECT_EQ(target->dropped, (QList<QUrl>{QUrl::fromLocalFile(good)}));
    EXPECT_EQ(loaded->objectName(), QStringLiteral("media_preview"));

    // The whole drag has been made, and its drop handled, when xdotool ends.
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        test_support::pointerDragSteps(failed->thumbnail()->mapToGlobal(picture), to)));
    EXPECT_EQ(target->drops, 1) << "a file without a thumbnail is not dragged";
}

} // namespace gallery_test
