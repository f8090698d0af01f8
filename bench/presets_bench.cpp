// A plain timing program for the Scenes tab's preset and the source menu, each against its baseline in the same run:
//
// 1. presenter: the preset widget of a real engine root's scene with 10 colour layers and 10 text objects, on the
//    offscreen platform. Every round reorders the scene's layers and objects, so that each row must show another
//    layer or object. Measured is the time from the box's reports (layersChanged, objectsChanged) until every row
//    shows its new content and what the reports left for the event loop (panel updates, layout, paint, deletions)
//    has run, and the same from the engine's change itself: the preset widget, whose presenter reassigns its rows,
//    against a preset of the same header and row widgets that deletes its rows and makes new ones on the same
//    signals, and against a scene without any view.
// 2. menu: the full source menu (3 cameras, 2 displays, 100 windows, 5 IP cameras, 10 NDI names, 16 colours) from the
//    start of its build to its first paint, against a plain QMenu tree of the same entries (see runMenu); and, with
//    each menu open, its "Desktop/App Window" sub-menu of 100 windows from its pop-up to its first paint.
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_presets_bench [presenter|menu] [rounds]
//
// Without a part both run, each in a process of its own: the presenter part on the offscreen platform, the menu part
// on the display in a network namespace of its own. Defaults: 200 rounds of the presenter, 50 of the menu.

#include "bench/elapsed.h"
#include "bench/interface_session.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/media/ndi/find/notifier.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/text/text.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/ndi/runtime_api.h"
#include "tests/support/engine_root.h"
#include "tests/support/netns.h"
#include "tests/support/ui_services.h"
#include "tests/support/x_test_display.h"
#include "tests/ui/facaded_root.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/presets/types.h"
#include "ui/tools/presets/video_layer_item.h"
#include "ui/tools/presets/video_object_item.h"
#include "ui/tools/presets/video_preset.h"
#include "ui/tools/presets/video_preset_header.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QList>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using core::video::IObjectItem;
using core::video::box::IBox;
using core::video::box::ICollection;
using ui::containers::drag_and_drop::Container;
using ui::tools::presets::VideoLayerItem;
using ui::tools::presets::VideoLayerState;
using ui::tools::presets::VideoObjectItem;
using ui::tools::presets::VideoPreset;
using ui::tools::presets::VideoPresetHeader;
using ui::tools::presets::VideoPresetType;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ObjectPtr = QSharedPointer<IObjectItem>;

constexpr int kLayers = 10;
constexpr int kObjects = 10;
constexpr QSize kPresetSize(320, 900);

using bench::msSince;

// Runs what a change left for the event loop: queued signals (the layer rows' panel updates come one turn after
// the row is given its layer), layout requests, paints and deferred deletions. Four turns, the same for every
// case; the rows are checked after each round.
void runPendingEvents()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

Container* makeRowContainer(QWidget* parent)
{
    auto* const container = new Container(parent);
    container->setContentsMargins(0, 0, 0, 0);
    container->setItemSpacing(0);
    container->setAutoOrderMode(false);
    return container;
}

// The baseline: the preset's own header and row widgets in the same containers, laid out as the preset widget lays
// them out, but on every change of the scene's layers or objects it deletes the rows of that kind and makes new
// ones for the scene's content, in the order the preset shows it.
class RebuildingPreset : public QWidget
{
public:
    RebuildingPreset(core::facade::Facades& facades, IBox* box) : facades(facades), box(box)
    {
        auto* const mainLayout = new QVBoxLayout(this);
        mainLayout->setContentsMargins(0, 0, 0, 0);
        mainLayout->setSpacing(0);
        header = new VideoPresetHeader(&facades, box->id(), VideoPresetType::Live, test_support::uiServices(), this);
        header->setBoxName(box->name());
        mainLayout->addWidget(header);
        auto* const list = new QWidget();
        objects = makeRowContainer(list);
        layers = makeRowContainer(list);
        auto* const listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(1, 0, 0, 8);
        listLayout->setSpacing(0);
        listLayout->addWidget(objects);
        listLayout->addWidget(layers);
        auto* const scroll = ui::containers::scrolling::ScrollArea::createDefault(this);
        scroll->setScrollBackColor(Qt::transparent);
        scroll->setWidget(list);
        mainLayout->addWidget(scroll);
        // The same connections as the presenter's.
        QObject::connect(
            box, &IBox::layersChanged, this, [this] { rebuildLayers(); }, Qt::QueuedConnection);
        QObject::connect(box, &IBox::objectsChanged, this, [this] { rebuildObjects(); });
        rebuildObjects();
        rebuildLayers();
    }

    void rebuildObjects()
    {
        objects->clear();
        QList<core::facade::ObjectInfo> const all = facades.objects().objects(box->id());
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            auto* const row = new VideoObjectItem(&facades);
            row->setScene(box->id());
            objects->addDragable(row);
            // The preset's rows hand their clicks on through queued connections; the baseline makes as many.
            QObject::connect(
                row, &VideoObjectItem::clicked, this, [] {}, Qt::QueuedConnection);
            QObject::connect(
                row, &VideoObjectItem::deletionRequired, this, [] {}, Qt::QueuedConnection);
            QObject::connect(
                row, &VideoObjectItem::propertiesRequired, this, [] {}, Qt::QueuedConnection);
            row->setObject(it->id);
            row->setSelected(false);
        }
    }

    void rebuildLayers()
    {
        layers->clear();
        QList<int> shown = facades.layers().order(box->id());
        if (box->pipMode() == core::video::pip::FreePip && shown.size() >= 2)
            std::reverse(shown.begin(), shown.end());
        for (int const layer : qAsConst(shown)) {
            auto* const row = new VideoLayerItem(&facades, test_support::uiServices());
            row->setScene(box->id());
            layers->addDragable(row);
            QObject::connect(
                row, &VideoLayerItem::clicked, this, [] {}, Qt::QueuedConnection);
            QObject::connect(
                row, &VideoLayerItem::propertiesRequired, this, [] {}, Qt::QueuedConnection);
            QObject::connect(
                row, &VideoLayerItem::deletionRequired, this, [] {}, Qt::QueuedConnection);
            row->setLayer(layer);
            row->setState(VideoLayerState::NotSelected);
        }
    }

private:
    core::facade::Facades& facades;
    IBox* const box;
    VideoPresetHeader* header = nullptr;
    Container* objects = nullptr;
    Container* layers = nullptr;
};

// The scene as a preset shows it, by the facades' IDs: object rows top to bottom (the object drawn last on top), then
// layer rows.
struct Shown
{
    std::vector<int> objects;
    std::vector<int> layers;
    bool operator==(Shown const& other) const { return objects == other.objects && layers == other.layers; }
};

Shown expectedRows(core::facade::Facades& facades, IBox* box)
{
    Shown shown;
    QList<core::facade::ObjectInfo> const objects = facades.objects().objects(box->id());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        shown.objects.push_back(it->id);
    QList<int> layers = facades.layers().order(box->id());
    if (box->pipMode() == core::video::pip::FreePip && layers.size() >= 2)
        std::reverse(layers.begin(), layers.end());
    shown.layers.assign(layers.begin(), layers.end());
    return shown;
}

template <class Row> std::vector<Row*> visibleRows(QWidget* preset)
{
    std::vector<Row*> found;
    for (Row* const row : preset->findChildren<Row*>()) {
        if (row->isVisible())
            found.push_back(row);
    }
    std::sort(found.begin(), found.end(),
              [preset](Row* a, Row* b) { return a->mapTo(preset, QPoint()).y() < b->mapTo(preset, QPoint()).y(); });
    return found;
}

Shown rowsOf(QWidget* preset)
{
    Shown shown;
    for (VideoObjectItem* const row : visibleRows<VideoObjectItem>(preset))
        shown.objects.push_back(row->objectId());
    for (VideoLayerItem* const row : visibleRows<VideoLayerItem>(preset))
        shown.layers.push_back(row->layerId());
    return shown;
}

// A scene of its own with 10 colour layers and 10 text objects.
IBox* makeScene(ICollection* collection, int index)
{
    while (collection->idAtIndex(index) < 0)
        collection->createBoxAtIndex(index);
    IBox* const box = collection->boxAtIndex(index);
    if (!box)
        throw std::runtime_error("no scene at index " + std::to_string(index));
    box->clear();
    while (box->layerCount() < kLayers) {
        if (!box->createLayer())
            throw std::runtime_error("the scene took no more layers");
    }
    QList<LayerPtr> const layers = box->layers();
    for (int i = 0; i < layers.size(); ++i) {
        auto const playlist = layers.at(i)->player()->playlist();
        playlist->pushSource(
            QSharedPointer<core::video::source::info::BlankInfo>::create(QColor::fromHsv((i * 36) % 360, 180, 200)));
        layers.at(i)->player()->activateItem(playlist->orderedIdentifiers().back());
    }
    for (int i = 0; i < kObjects; ++i) {
        auto* const made = box->createObjectItem(IObjectItem::Type::Text, true);
        if (!made)
            throw std::runtime_error("the scene made no text object");
        ObjectPtr const object(made);
        if (auto* const text = dynamic_cast<core::video::TextObjectItem*>(made))
            text->textInterface()->setText(QStringLiteral("Text %1").arg(i + 1));
        box->objectList()->appendObject(object);
    }
    runPendingEvents();
    if (box->layerCount() != kLayers || int(box->objects().size()) != kObjects)
        throw std::runtime_error("the scene does not hold 10 layers and 10 objects");
    return box;
}

// Every row then shows another layer or object: the first layer goes last, the object drawn first goes on top.
void changeOrder(IBox* box)
{
    QList<LayerPtr> layers = box->layers();
    layers.append(layers.takeFirst());
    box->setLayersOrder(layers);
    std::vector<ObjectPtr> const objects = box->objects();
    box->objectList()->moveObject(objects.front(), int(objects.size()) - 1);
}

struct Case
{
    char const* name;
    IBox* box;
    QWidget* view;                 // null: the engine alone
    std::vector<double> reportsMs; // the box's reports to all shown
    std::vector<double> changeMs;  // the engine's change to all shown
};

// The engine's change with the box's reports held back, then the reports alone, timed until all is shown. The
// change itself writes the scene to the store, which is the engine's cost and the same with any view.
double timeReports(IBox* box)
{
    {
        QSignalBlocker const quiet(box);
        changeOrder(box);
        runPendingEvents();
    }
    QElapsedTimer timer;
    timer.start();
    emit box->layersChanged();
    emit box->objectsChanged();
    runPendingEvents();
    return msSince(timer);
}

double timeChange(IBox* box)
{
    QElapsedTimer timer;
    timer.start();
    changeOrder(box);
    runPendingEvents();
    return msSince(timer);
}

double mean(std::vector<double> const& values)
{
    double sum = 0;
    for (double const value : values)
        sum += value;
    return values.empty() ? 0.0 : sum / double(values.size());
}

int runPresenter(int rounds)
{
    bench::InterfaceSession const session;
    test_support::FacadedRoot* const root = session.root();
    runPendingEvents();
    ICollection* const collection = root->video()->boxCollection();

    int code = 0;
    {
        IBox* const presetScene = makeScene(collection, 1);
        IBox* const rebuiltScene = makeScene(collection, 2);
        IBox* const bareScene = makeScene(collection, 3);

        auto preset = std::make_unique<VideoPreset>(&root->facades, presetScene->id(), VideoPresetType::Live,
                                                    test_support::uiServices());
        auto rebuilt = std::make_unique<RebuildingPreset>(root->facades, rebuiltScene);
        for (QWidget* const view : {static_cast<QWidget*>(preset.get()), static_cast<QWidget*>(rebuilt.get())}) {
            view->resize(kPresetSize);
            view->show();
        }
        runPendingEvents();

        std::vector<Case> cases = {{"preset widget (rows reassigned)", presetScene, preset.get(), {}, {}},
                                   {"rows deleted and made anew", rebuiltScene, rebuilt.get(), {}, {}},
                                   {"no view", bareScene, nullptr, {}, {}}};
        int const warmUp = 10;
        int wrong = 0;
        for (int round = 0; round < warmUp + rounds; ++round) {
            // Each case in turn, in an order that changes, so that all see the same machine.
            for (std::size_t k = 0; k < cases.size(); ++k) {
                Case& c = cases[(k + std::size_t(round)) % cases.size()];
                double const reports = timeReports(c.box);
                if (c.view && !(rowsOf(c.view) == expectedRows(root->facades, c.box)))
                    ++wrong;
                double const change = timeChange(c.box);
                if (c.view && !(rowsOf(c.view) == expectedRows(root->facades, c.box)))
                    ++wrong;
                if (round >= warmUp) {
                    c.reportsMs.push_back(reports);
                    c.changeMs.push_back(change);
                }
            }
        }

        std::printf("scene: %d colour layers, %d text objects; preset %dx%d, offscreen; %d rounds\n", kLayers, kObjects,
                    kPresetSize.width(), kPresetSize.height(), rounds);
        std::printf("%-34s %27s %27s\n", "", "the box's reports to shown", "the change to shown");
        std::printf("%-34s %9s %8s %8s %9s %8s %8s\n", "case", "p50 ms", "p90 ms", "mean", "p50 ms", "p90 ms", "mean");
        for (Case const& c : cases)
            std::printf("%-34s %9.3f %8.3f %8.3f %9.3f %8.3f %8.3f\n", c.name, bench::percentile(c.reportsMs, 0.5),
                        bench::percentile(c.reportsMs, 0.9), mean(c.reportsMs), bench::percentile(c.changeMs, 0.5),
                        bench::percentile(c.changeMs, 0.9), mean(c.changeMs));
        double const update = bench::percentile(cases[0].reportsMs, 0.5);
        double const rebuild = bench::percentile(cases[1].reportsMs, 0.5);
        double const changeUpdate = bench::percentile(cases[0].changeMs, 0.5);
        double const changeRebuild = bench::percentile(cases[1].changeMs, 0.5);
        std::printf("rebuilding the rows over the preset's update (p50 of the reports to shown): %.2fx (goal: at "
                    "least 5x); with the engine's change: %.2fx\n",
                    update > 0 ? rebuild / update : 0.0, changeUpdate > 0 ? changeRebuild / changeUpdate : 0.0);
        if (wrong > 0) {
            std::printf("times the rows did not show the scene after a round: %d\n", wrong);
            code = 1;
        }
        std::fflush(stdout);

        rebuilt.reset();
        preset.reset();
        runPendingEvents();
    }

    return code;
}

// One entry of a menu as a person reads it, for the baseline's plain QMenu tree.
struct Entry
{
    QString text;
    QString right; // the shortcut text shown on the right
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    std::vector<Entry> children;
    bool submenu = false;
};

QString rightTextOf(QAction* action)
{
    auto* const widgetAction = qobject_cast<QWidgetAction*>(action);
    QWidget* const row = widgetAction ? widgetAction->defaultWidget() : nullptr;
    auto* const right = row ? row->findChild<ui::controls::PlainText*>(QStringLiteral("rightText")) : nullptr;
    return right ? right->text() : QString();
}

std::vector<Entry> entriesOf(QMenu* menu)
{
    std::vector<Entry> entries;
    for (QAction* const action : menu->actions()) {
        if (!action->isVisible())
            continue;
        Entry entry;
        entry.separator = action->isSeparator();
        entry.text = action->text();
        entry.right = rightTextOf(action);
        entry.enabled = action->isEnabled();
        entry.checkable = action->isCheckable();
        entry.checked = action->isChecked();
        if (action->menu()) {
            entry.submenu = true;
            entry.children = entriesOf(action->menu());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

int countEntries(std::vector<Entry> const& entries)
{
    int n = 0;
    for (Entry const& entry : entries)
        n += (entry.separator ? 0 : 1) + countEntries(entry.children);
    return n;
}

Entry const* find(std::vector<Entry> const& entries, QString const& text)
{
    for (Entry const& entry : entries) {
        if (entry.text == text)
            return &entry;
    }
    return nullptr;
}

int itemsIn(std::vector<Entry> const& entries, QStringList const& path)
{
    std::vector<Entry> const* level = &entries;
    for (QString const& name : path) {
        Entry const* const entry = find(*level, name);
        if (!entry)
            return -1;
        level = &entry->children;
    }
    int n = 0;
    for (Entry const& entry : *level)
        n += entry.separator ? 0 : 1;
    return n;
}

// The baseline: stock QMenus with QActions of the same texts, separators, states and shortcut texts.
void fillPlain(QMenu* menu, std::vector<Entry> const& entries)
{
    for (Entry const& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        if (entry.submenu) {
            QMenu* const sub = menu->addMenu(entry.text);
            fillPlain(sub, entry.children);
            sub->menuAction()->setEnabled(entry.enabled);
            continue;
        }
        QAction* const action =
            menu->addAction(entry.right.isEmpty() ? entry.text : entry.text + QLatin1Char('\t') + entry.right);
        action->setEnabled(entry.enabled);
        if (entry.checkable) {
            action->setCheckable(true);
            action->setChecked(entry.checked);
        }
    }
}

// Closes the menu once its window has painted for the first time, and notes when that paint was done.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget* menu, QElapsedTimer const& timer) : menu(menu), timer(timer) { menu->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == menu && event->type() == QEvent::Paint && !seen) {
            seen = true;
            // Runs once the paint and the flush to the display that follows it are done.
            QTimer::singleShot(0, menu, [this] {
                ms = msSince(timer);
                menu->close();
            });
        }
        return false;
    }

    QWidget* const menu;
    QElapsedTimer const& timer;
    bool seen = false;
    double ms = -1;
};

// A safety net: a menu that never painted is closed after a while, and the round is counted as failed.
void closeLater(QWidget* menu)
{
    QPointer<QWidget> const guarded(menu);
    QTimer::singleShot(5000, menu, [guarded] {
        if (guarded)
            guarded->close();
    });
}

constexpr QPoint kMenuAt(200, 100);

// The sub-menu at the path of a menu, by the entries' texts; null where there is none.
QMenu* subMenuAt(QMenu* menu, QStringList const& path)
{
    for (QString const& name : path) {
        QMenu* next = nullptr;
        for (QAction* const action : menu->actions()) {
            if (action->text() == name && action->menu()) {
                next = action->menu();
                break;
            }
        }
        if (!next)
            return nullptr;
        menu = next;
    }
    return menu;
}

// Once the open menu has painted, opens one of its sub-menus beside it and notes the time from that pop-up to the
// sub-menu's first paint; then closes both.
class SubMenuOpening : public QObject
{
public:
    SubMenuOpening(QMenu* menu, QMenu* sub) : menu(menu), sub(sub) { menu->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == menu && event->type() == QEvent::Paint && !started) {
            started = true;
            QTimer::singleShot(0, menu, [this] {
                QObject::connect(sub, &QMenu::aboutToHide, menu, [this] { menu->close(); });
                timer.start();
                paint = std::make_unique<FirstPaint>(sub, timer);
                sub->popup(menu->geometry().topRight());
            });
        }
        return false;
    }

    double ms() const { return paint ? paint->ms : -1; }

    QMenu* const menu;
    QMenu* const sub;
    bool started = false;
    QElapsedTimer timer;
    std::unique_ptr<FirstPaint> paint;
};

// The lists the source menu reads, read the same way: what a plain menu of the same entries must also ask for.
struct Lists
{
    QStringList cameras;
    std::vector<core::misc::monitor::MonitorInfo> monitors;
    std::vector<core::misc::window::WindowInfo> windows;
    QStringList ipCameras;
    QStringList ndi;
    int colours = 0;
};

Lists readLists()
{
    Lists lists;
    lists.cameras = core::media::camera::Explorer::instance()->cameraNames();
    lists.monitors = core::misc::monitor::enumerate();
    lists.windows = core::misc::window::enumerate();
    lists.ipCameras = core::settings::globalSettings()->ipcamera()->cameraNames();
    if (auto* const explorer = core::media::ndi::Explorer::instance())
        lists.ndi = explorer->sources();
    lists.colours = core::misc::embedColors().size();
    return lists;
}

template <typename Predicate> bool eventually(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

struct MenuCase
{
    char const* name;
    std::vector<double> builtMs; // the start to the tree built, before it is shown
    std::vector<double> ms;      // the start to the first paint
};

// The sub-menu a person opens to pick a window: its entries are made (the source menu's rows) or laid out (the
// plain tree's) when it opens.
QStringList const kWindowsSubMenu = {QStringLiteral("Desktop"), QStringLiteral("App Window")};

// The source menu's part: 3 synthetic cameras, 2 RandR monitors, 100 X windows of this program's own, 5 IP cameras
// in the settings, 10 NDI senders of this process (on the loopback of a network namespace of its own) and the 16
// colours. Measured from the start of the build until the menu's window has painted for the first time: the source
// menu as the add-source button builds it (object tools, a layer of the free layout), a plain QMenu tree of the
// same entries with the texts given, and the same tree after reading the same lists through the same calls.
int runMenu(int rounds)
{
    namespace synthetic = platform::capture::synthetic;
    synthetic::setEnabled(true);
    synthetic::reset();
    bench::InterfaceSession const session;
    test_support::FacadedRoot* const root = session.root();
    runPendingEvents();
    ICollection* const collection = root->video()->boxCollection();
    int code = 0;
    {
        synthetic::removeDevice(synthetic::defaultDeviceUniqueID);
        for (int i = 0; i < 3; ++i)
            synthetic::addDevice("Bench camera " + std::to_string(i + 1), "bench-camera-" + std::to_string(i),
                                 synthetic::defaultFormats());

        test_x11::Display x;
        if (!x.ok())
            throw std::runtime_error("no X display (run under xvfb-run)");
        int const width = x.screen()->width_in_pixels;
        int const height = x.screen()->height_in_pixels;
        if (!x.replaceAutomaticMonitor("BENCH-LEFT", 0, 0, width / 2, height, true) ||
            !x.setMonitor("BENCH-RIGHT", width / 2, 0, width - width / 2, height))
            throw std::runtime_error("the X server refused the two monitors");
        std::vector<xcb_window_t> windows;
        std::string const windowClass("bench-window\0BenchWindow\0", 25);
        for (int i = 0; i < 100; ++i) {
            xcb_window_t const window =
                x.createWindow(20 + (i % 10) * 40, 300 + (i / 10) * 30, 160, 120, 0x203040u + std::uint32_t(i));
            x.setText(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Window " + std::to_string(i + 1));
            x.setText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, windowClass);
            windows.push_back(window);
        }
        x.sync();

        for (int i = 0; i < 5; ++i) {
            core::settings::IPCameraDescriptor camera;
            camera.name = QStringLiteral("IP camera %1").arg(i + 1);
            camera.url = QStringLiteral("rtsp://127.0.0.1:8554/camera%1").arg(i + 1);
            if (!core::settings::globalSettings()->ipcamera()->addCamera(camera))
                throw std::runtime_error("the settings took no IP camera");
        }

        platform::ndi::Runtime const* const ndi = core::media::ndi::runtime();
        if (!ndi)
            throw std::runtime_error("no NDI runtime at " + core::media::ndi::runtimeLibraryPath().toStdString());
        std::vector<platform::ndi::Sender*> senders;
        std::vector<std::string> senderNames;
        for (int i = 0; i < 10; ++i)
            senderNames.push_back("Bench NDI " + std::to_string(i + 1));
        for (std::string const& name : senderNames) {
            platform::ndi::SendSettings const settings{name.c_str(), nullptr, false, false};
            if (platform::ndi::Sender* const sender = ndi->NDIlib_send_create(&settings))
                senders.push_back(sender);
        }
        // The explorer asks the runtime only while someone listens.
        auto* const explorer = core::media::ndi::Explorer::instance();
        std::shared_ptr<core::media::ndi::Notifier> const listening =
            explorer ? explorer->subscribeOnSourcesChanges() : nullptr;

        Lists const lists = readLists();
        bool const ndiListed = eventually([&] { return explorer && explorer->sources().size() >= 10; }, 20000);
        bool const windowsListed =
            eventually([&] { return core::misc::window::enumerate().size() >= windows.size(); }, 10000);

        IBox* const box = collection->boxByID(collection->liveBoxID());
        box->setPipMode(core::video::pip::FreePip);
        if (box->layerCount() == 0)
            box->createLayer();
        runPendingEvents();
        // The menu names the scene by its ID and the layer by the layers' facade's ID, which lists the scene's
        // layers in the scene's own order.
        ui::common::SourceMenu::LayerMenuInfo const info{box->id(),
                                                         root->facades.layers().order(box->id()).value(0, 0)};
        auto const makeSourceMenu = [&] {
            return std::make_unique<ui::common::SourceMenu>(&root->facades, false, true, true, info, QVariant(),
                                                            test_support::uiServices(), nullptr);
        };

        std::vector<Entry> recorded;
        {
            auto const menu = makeSourceMenu();
            recorded = entriesOf(static_cast<QMenu*>(menu->qMenu()));
        }
        runPendingEvents();
        Lists const now = readLists();
        std::printf("lists: %d cameras, %d monitors, %d windows, %d IP cameras, %d NDI names, %d colours\n",
                    int(now.cameras.size()), int(now.monitors.size()), int(now.windows.size()),
                    int(now.ipCameras.size()), int(now.ndi.size()), now.colours);
        struct Expected
        {
            QStringList path;
            int items;
        };
        QString const registered = QString::fromUtf8("\u00ae");
        Expected const expected[] = {{{"Cameras"}, 3},
                                     {{"Desktop", "App Window"}, 100},
                                     {{"Desktop", "App Area"}, 100},
                                     {{"IP Cameras"}, 6},
                                     {{QStringLiteral("NDI%1 Input").arg(registered)}, 10},
                                     {{"Color Source"}, 16}};
        for (Expected const& e : expected) {
            int const found = itemsIn(recorded, e.path);
            if (found != e.items) {
                std::printf("the menu's %s holds %d entries, not %d\n", e.path.join('/').toUtf8().constData(), found,
                            e.items);
                code = 1;
            }
        }
        if (!ndiListed || !windowsListed)
            std::printf("not listed in time:%s%s\n", ndiListed ? "" : " NDI names", windowsListed ? "" : " windows");
        std::printf("the source menu: %d entries, %d of them at its top level\n", countEntries(recorded),
                    itemsIn(recorded, {}));

        std::vector<MenuCase> cases = {{"source menu", {}, {}},
                                       {"plain QMenu tree, texts given", {}, {}},
                                       {"plain QMenu tree after reading the lists", {}, {}}};
        std::vector<MenuCase> subCases = {{"source menu: Desktop/App Window", {}, {}},
                                          {"plain QMenu tree: Desktop/App Window", {}, {}}};
        int const warmUp = 5;
        int unpainted = 0;
        for (int round = 0; round < warmUp + rounds; ++round) {
            for (std::size_t k = 0; k < cases.size(); ++k) {
                std::size_t const which = (k + std::size_t(round)) % cases.size();
                QElapsedTimer timer;
                double ms = -1;
                double built = -1;
                timer.start();
                if (which == 0) {
                    auto const menu = makeSourceMenu();
                    built = msSince(timer);
                    FirstPaint paint(menu->qMenu(), timer);
                    closeLater(menu->qMenu());
                    menu->exec(kMenuAt);
                    ms = paint.ms;
                } else {
                    Lists read;
                    if (which == 2)
                        read = readLists();
                    QMenu menu;
                    fillPlain(&menu, recorded);
                    built = msSince(timer);
                    FirstPaint paint(&menu, timer);
                    closeLater(&menu);
                    menu.exec(kMenuAt);
                    ms = paint.ms;
                }
                runPendingEvents();
                if (ms < 0) {
                    ++unpainted;
                } else if (round >= warmUp) {
                    cases[which].builtMs.push_back(built);
                    cases[which].ms.push_back(ms);
                }
            }
            for (std::size_t k = 0; k < subCases.size(); ++k) {
                std::size_t const which = (k + std::size_t(round)) % subCases.size();
                double ms = -1;
                auto const measure = [&](QMenu* top) {
                    QMenu* const sub = subMenuAt(top, kWindowsSubMenu);
                    if (!sub)
                        return;
                    SubMenuOpening opening(top, sub);
                    closeLater(top);
                    closeLater(sub);
                    top->exec(kMenuAt);
                    ms = opening.ms();
                };
                if (which == 0) {
                    auto const menu = makeSourceMenu();
                    measure(static_cast<QMenu*>(menu->qMenu()));
                } else {
                    QMenu menu;
                    fillPlain(&menu, recorded);
                    measure(&menu);
                }
                runPendingEvents();
                if (ms < 0)
                    ++unpainted;
                else if (round >= warmUp)
                    subCases[which].ms.push_back(ms);
            }
        }

        std::printf("%d rounds, the menu opened at (%d, %d) on a %dx%d screen\n", rounds, kMenuAt.x(), kMenuAt.y(),
                    width, height);
        std::printf("%-42s %9s %9s %9s %12s\n", "case (build start to first paint)", "p50 ms", "p90 ms", "mean ms",
                    "built p50 ms");
        for (MenuCase const& c : cases)
            std::printf("%-42s %9.3f %9.3f %9.3f %12.3f\n", c.name, bench::percentile(c.ms, 0.5),
                        bench::percentile(c.ms, 0.9), mean(c.ms), bench::percentile(c.builtMs, 0.5));
        std::printf("%-42s %9s %9s %9s\n", "sub-menu (pop-up to first paint)", "p50 ms", "p90 ms", "mean ms");
        for (MenuCase const& c : subCases)
            std::printf("%-42s %9.3f %9.3f %9.3f\n", c.name, bench::percentile(c.ms, 0.5), bench::percentile(c.ms, 0.9),
                        mean(c.ms));
        double const source = bench::percentile(cases[0].ms, 0.5);
        double const given = bench::percentile(cases[1].ms, 0.5);
        double const read = bench::percentile(cases[2].ms, 0.5);
        std::printf("source menu over the plain tree (p50): %.2fx with the texts given, %.2fx after reading the "
                    "lists (goal: at most 2x)\n",
                    given > 0 ? source / given : 0.0, read > 0 ? source / read : 0.0);
        if (unpainted > 0) {
            std::printf("menus that never painted: %d\n", unpainted);
            code = 1;
        }
        std::fflush(stdout);

        for (platform::ndi::Sender* const sender : senders)
            ndi->NDIlib_send_destroy(sender);
        if (explorer && listening)
            explorer->unsubscribeFromSourcesChanges(listening);
        for (xcb_window_t const window : windows)
            x.destroy(window);
        x.removeMonitor("BENCH-RIGHT");
        x.sync();
        core::settings::globalSettings()->ipcamera()->setCameras({});
        synthetic::reset();
        runPendingEvents();
    }
    return code;
}

// Runs this program again for one part, with the platform that part needs; its output goes to ours.
int runPart(QString const& program, char const* part, int rounds, bool offscreen)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, {QString::fromLatin1(part), QString::number(rounds)});
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "could not start the %s part\n", part);
        return 1;
    }
    if (!child.waitForFinished(10 * 60 * 1000)) {
        child.kill();
        child.waitForFinished(5000);
        std::fprintf(stderr, "the %s part did not end\n", part);
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const part = argc > 1 ? argv[1] : "";
    // As the program runs without --verbose: debug and info messages are dropped, and not made either.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
    if (part == "presenter")
        return bench::runWithTemporaryHome<QApplication>(
            argc, argv, "vz_presets_bench", [rounds](int, char**) { return runPresenter(rounds > 0 ? rounds : 200); });
    // The NDI senders announce themselves by multicast on every interface: the menu part runs in a network
    // namespace of its own with only the loopback up, so that they never leave the machine.
    if (part == "menu" && !test_support::enterPrivateNetwork(argc, argv))
        return 1;
    if (part == "menu")
        return bench::runWithTemporaryHome<QApplication>(
            argc, argv, "vz_presets_bench", [rounds](int, char**) { return runMenu(rounds > 0 ? rounds : 50); });
    if (!part.empty()) {
        std::fprintf(stderr, "usage: %s [presenter|menu] [rounds]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    QString const self = QCoreApplication::applicationFilePath();
    int const presenter = runPart(self, "presenter", 200, true);
    int const menu = runPart(self, "menu", 50, false);
    return presenter != 0 ? presenter : menu;
}
