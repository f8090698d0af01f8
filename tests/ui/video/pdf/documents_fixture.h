#pragma once

// The overlay controls of documents and presentations over a real layer of the live scene on a real engine root,
// with a real interface application object for the theme and the icons, on an X display of their own: the control
// lies on a widget that shows the composed live picture, as the layer controls manager lies on the live view, and
// the pointer, wheel and keys come from xdotool.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/source.h"
#include "platform/presentation/slide_conversion.h"
#include "tests/support/eventually.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/player_source.h"
#include "tests/support/presentation_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"
#include "ui/video/layer_controls/label.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace documents_fixture {

namespace info = core::video::source::info;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// The live scene's composed picture, drawn as the live view draws it, 25 times a second. It stands for the layer
// controls manager too: it counts what the controls over it leave to it.
class SceneView : public QWidget
{
public:
    explicit SceneView(core::video::ICore* video) : video(video)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        QObject::connect(&repaints, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        repaints.start(40);
    }

    int wheels = 0;
    int presses = 0;
    int moves = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        video->drawLiveFrame(&painter, rect());
    }
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        ++moves;
        event->accept();
    }

private:
    core::video::ICore* const video;
    QTimer repaints;
};

// A distinct colour per page, so that the live picture tells which page shows.
inline QColor pageColour(int page)
{
    return QColor::fromHsv(page * 30 % 360, 200, 220);
}

inline bool near(QRgb a, QColor const& b, int tolerance = 24)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

inline QString n(int value)
{
    return QString::number(value);
}

// The table cases reach its helpers: they are public.
class DocumentsTest : public ::testing::Test, public test_support::InterfaceEngine
{
public:
    void SetUp() override
    {
        startInterface(Rendering::AsWhileShown);
        scene = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(scene, nullptr);
        // The scenes are stored in the home the suite's tests share: each starts from one plain layer over the
        // whole frame.
        scene->setPipMode(core::video::pip::FreePip);
        while (scene->layerCount() > 1)
            scene->removeLayer(scene->layers().back());
        if (scene->layerCount() == 0)
            scene->createLayer();
        layer = scene->layers().front();
        layer->setLock(false);
        layer->setLayerTransform(core::video::LayerTransform());
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        layer->player()->playlist()->clear();
        layerId = layers().order(scene->id()).value(0);
        ASSERT_GT(layerId, 0);

        view = std::make_unique<SceneView>(video());
        view->setGeometry(QRect(QPoint(60, 60), ui::helpers::considerDpi(QSize(640, 360))));
        // The pointer waits away from the view, so that moving onto it is an enter.
        ASSERT_TRUE(test_support::runXdotool({"mousemove", "5", "5"}));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle(50);
    }

    void TearDown() override
    {
        controls.clear();
        view.reset();
        layer.reset();
        qunsetenv(platform::presentation::kConverterProgramVariable);
        stopInterface();
    }

    core::facade::Layers& layers() const { return core()->layers(); }
    QString file(QString const& name) const { return QString::fromStdString(folder.str()) + QLatin1Char('/') + name; }

    // A control of the type over the view, bound to the layer.
    template <class Control> Control* makeControl(int bound)
    {
        auto made = std::make_unique<Control>(view.get(), core());
        Control* const control = made.get();
        controls.push_back(std::move(made));
        control->setLayer(bound);
        settle();
        return control;
    }

    // Makes the item the layer's only and current one, shown at once.
    bool show(QSharedPointer<info::Info> const& item)
    {
        core::video::player::Player* const player = layer->player();
        bool const shown = test_support::showSource(
            *player, item, [&] { return player->currentSource() && player->currentSource()->info() == item; }, 20);
        settle();
        return shown;
    }

    // A PDF of that many A4 pages in the colours of pageColour().
    bool showPdf(int pages)
    {
        std::vector<QColor> colours;
        for (int page = 0; page < pages; ++page)
            colours.push_back(pageColour(page));
        QString const path = file(QStringLiteral("pages-%1.pdf").arg(pages));
        return test_support::writeColourPagesPdf(path, colours, test_support::a4PortraitPoints) &&
               show(QSharedPointer<info::PdfInfo>::create(path));
    }

    // A presentation on the layer, playing; its slides are made by the office program of the moment.
    void playPresentation(QString const& path)
    {
        core::video::player::Player* const player = layer->player();
        player->playlist()->clear();
        player->playlist()->pushSource(QSharedPointer<info::PresentationInfo>::create(path));
        player->activateItem(player->playlist()->orderedIdentifiers().back());
        player->play();
    }

    std::shared_ptr<core::video::presentation::PresentationControl> engineControl(QString const& path) const
    {
        return video()->presentationExplorer()->presentation(path);
    }

    // The office program of the conversions started from now on: it hands back a PDF of `slides` pages once the
    // file "go" exists (at once when `held` is false); a presentation whose name holds "bad" fails.
    void useStandInOffice(int slides, bool held)
    {
        QString const pdf = file(QStringLiteral("slides-%1.pdf").arg(slides));
        ASSERT_TRUE(test_support::writeTestPdf(pdf, std::vector<QSizeF>(slides, test_support::a4LandscapePoints)));
        QString const body = QStringLiteral("case \"$document\" in *bad*) exit 1;; esac\n"
                                            "while [ '%1' = held ] && [ ! -e '%2' ]; do sleep 0.05; done\n"
                                            "cp '%3' \"$out/made.pdf\"\n")
                                 .arg(held ? QStringLiteral("held") : QStringLiteral("free"), file("go"), pdf);
        QString const script =
            test_support::writeConverterScript(QString::fromStdString(folder.str()), QStringLiteral("office"), body);
        ASSERT_FALSE(script.isEmpty());
        qputenv(platform::presentation::kConverterProgramVariable, QFile::encodeName(script));
    }

    // An empty file the stand-in office never reads.
    QString emptyPresentation(QString const& name) const
    {
        QString const path = file(name);
        QFile deck(path);
        EXPECT_TRUE(deck.open(QIODevice::WriteOnly));
        return path;
    }

    // The view's point at the fractions of its size, on the screen.
    QPoint screen(double x, double y) const
    {
        return view->mapToGlobal(QPoint(int(x * view->width()), int(y * view->height())));
    }
    static QPoint centreOf(QWidget const* widget) { return widget->mapToGlobal(widget->rect().center()); }

    static bool pointAt(QPoint const& at) { return test_support::runXdotool({"mousemove", n(at.x()), n(at.y())}); }
    static bool clickAt(QPoint const& at)
    {
        return test_support::runXdotool({"mousemove", n(at.x()), n(at.y()), "click", "1"});
    }
    // A wheel notch at the point (down: the content moves up), with the keys held.
    static bool wheelAt(QPoint const& at, bool down, QStringList const& keys = {})
    {
        QStringList arguments{"mousemove", n(at.x()), n(at.y())};
        for (QString const& key : keys)
            arguments << "keydown" << key;
        arguments << "click" << (down ? "5" : "4");
        for (QString const& key : keys)
            arguments << "keyup" << key;
        return test_support::runXdotool(arguments);
    }
    // A left-button drag from one point to another, with the keys held throughout.
    static bool dragWith(QPoint const& from, QPoint const& to, QStringList const& keys)
    {
        QStringList arguments{"mousemove", n(from.x()), n(from.y())};
        for (QString const& key : keys)
            arguments << "keydown" << key;
        arguments << "mousedown"
                  << "1"
                  << "mousemove" << n((from.x() + to.x()) / 2) << n((from.y() + to.y()) / 2) << "mousemove" << n(to.x())
                  << n(to.y()) << "mouseup"
                  << "1";
        for (QString const& key : keys)
            arguments << "keyup" << key;
        return test_support::runXdotoolRunningEvents(arguments);
    }

    // The composed live frame's colour at the fractions of its size; 0 without a frame.
    QRgb liveColourAt(double x, double y) const
    {
        auto const frame = video()->currentLiveFrame();
        if (!frame)
            return 0;
        QImage const image = frame->image();
        if (image.isNull())
            return 0;
        return image.pixel(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
    }

    // The control's buttons from left to right, and its counter label.
    static std::vector<ui::controls::IconedButton*> buttonsOf(QWidget const* control)
    {
        auto buttons = control->findChildren<ui::controls::IconedButton*>();
        std::vector<ui::controls::IconedButton*> sorted(buttons.begin(), buttons.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        return sorted;
    }
    static QString counterOf(QWidget const* control)
    {
        auto* const label = control->findChild<ui::video::Label*>();
        return label ? label->text() : QStringLiteral("(no label)");
    }

    core::video::box::IBox* scene = nullptr;
    LayerPtr layer;
    int layerId = 0;
    std::unique_ptr<SceneView> view;
    std::vector<std::unique_ptr<QWidget>> controls;
    test_support::TempFolder folder;
};

} // namespace documents_fixture
