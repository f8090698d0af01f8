#pragma once

// The source properties dialog over a layer of a real engine root: the layer plays a picture file of four upright
// stripes (red, green, blue, white, a quarter of the width each), the dialog is shown on the offscreen screen, and
// the crop editor is driven with mouse events at fractions of the frame it shows.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/engine_root.h"
#include "tests/support/player_source.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/dialogs/camera_preview_widget.h"
#include "ui/dialogs/source_properties_dialog.h"
#include "ui/dialogs/source_settings_widget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace source_properties_test {

using core::video::layer::ILayer;
using core::video::source::Source;
namespace info = core::video::source::info;

inline QColor const kStripes[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

inline bool nearColour(QColor const& a, QColor const& b, int levels = 8)
{
    return std::abs(a.red() - b.red()) <= levels && std::abs(a.green() - b.green()) <= levels &&
           std::abs(a.blue() - b.blue()) <= levels;
}

class SourcePropertiesTest : public dialog_test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        application->setCore(&facades);
        ASSERT_TRUE(folder.isValid());
        QImage stripes(400, 200, QImage::Format_RGB32);
        QPainter painter(&stripes);
        for (int i = 0; i < 4; ++i)
            painter.fillRect(i * 100, 0, 100, 200, kStripes[i]);
        painter.end();
        picturePath = folder.filePath(QStringLiteral("stripes.png"));
        ASSERT_TRUE(stripes.save(picturePath));

        collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        live->setPipMode(core::video::pip::FreePip);
        if (live->layerCount() == 0)
            live->createLayer();
        layer = live->layers().first();
        layerId = facades.layers().order(live->id()).first();
        ASSERT_GT(layerId, 0);
        // The scene's first layer starts locked in place; a cropped layer changes its shape only when it may move.
        ASSERT_TRUE(facades.layers().setLocked(layerId, false));
    }

    void TearDown() override
    {
        dialog.reset();
        layer.reset();
        application->setCore(nullptr);
        DialogTest::TearDown();
    }

    // The layer plays the striped picture, loaded.
    bool playStripes(ILayer& target)
    {
        core::video::player::Player& player = *target.player();
        auto const image = QSharedPointer<info::ImageInfo>::create(picturePath);
        return test_support::showSource(
            player, image,
            [&] {
                return player.currentSource() && player.currentSource()->info() == image &&
                       player.currentSource()->state() == Source::Ready;
            },
            250, std::chrono::milliseconds(20));
    }

    Source* source() const { return layer->player()->currentSource().data(); }

    // The layer plays a movie that cannot be opened: its source never has a frame.
    bool playFrameless(ILayer& target)
    {
        core::video::player::Player& player = *target.player();
        auto const movie = QSharedPointer<info::MovieInfo>::create(folder.filePath(QStringLiteral("missing.mp4")));
        return test_support::showSource(
            player, movie, [&] { return player.currentSource() && player.currentSource()->info() == movie; }, 50);
    }

    // Opens the dialog for the layer, shown, its preview painted with a picture of that size (none for an empty
    // size).
    void open(int id, QSizeF const& pictureSize = QSizeF(400, 200))
    {
        dialog = std::make_unique<ui::dialogs::SourcePropertiesDialog>(&facades, id);
        // The size the main window's host gives it.
        dialog->resize(dialog->sizeForPresenter());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* const preview = this->preview();
        if (preview && !pictureSize.isEmpty()) {
            ASSERT_TRUE(dialog_test::waitFor([&] {
                preview->repaint();
                return preview->sourceSize() == pictureSize;
            })) << "the preview shows no picture";
        }
    }

    ui::dialogs::CameraPreviewWidget* preview() const
    {
        return dialog && dialog->page() ? dialog->page()->preview() : nullptr;
    }

    ui::controls::FlatButton* button(char const* text) const
    {
        for (auto* const found : dialog->findChildren<ui::controls::FlatButton*>())
            if (found->text() == QLatin1String(text))
                return found;
        return nullptr;
    }

    // A point of the frame the preview shows, at fractions of it, in the preview's pixels.
    QPoint at(QPointF const& fraction) const
    {
        QRectF const frame = preview()->frameRect();
        return QPointF(frame.x() + fraction.x() * frame.width(), frame.y() + fraction.y() * frame.height()).toPoint();
    }

    void mouse(QEvent::Type type, QPointF const& fraction, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QPoint const pos = at(fraction);
        Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButtons const buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, preview()->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(preview(), &event);
    }

    // A press, moves in steps of a hundredth of the way, and a release.
    void drag(QPointF const& from, QPointF const& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, modifiers);
        for (int step = 1; step <= 20; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * (step / 20.0), modifiers);
        mouse(QEvent::MouseButtonRelease, to, modifiers);
    }

    // A click as the button reports one, which a hidden or disabled button never does.
    void click(ui::controls::FlatButton* target)
    {
        ASSERT_NE(target, nullptr);
        if (target->isVisible() && target->isEnabled())
            emit target->clicked(Qt::NoModifier);
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    QTemporaryDir folder;
    QString picturePath;
    core::video::box::ICollection* collection = nullptr;
    core::video::box::IBox* live = nullptr;
    QSharedPointer<ILayer> layer;
    int layerId = 0;
    std::unique_ptr<ui::dialogs::SourcePropertiesDialog> dialog;
};

} // namespace source_properties_test
