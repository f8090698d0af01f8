// A plain timing program for the settings area, each figure against its plain Qt peer in the same run:
//
//     xvfb-run -a build/bench/vz_settings_page_bench [rounds, default 20]
//
// 1. Typing: 200 characters typed key by key into the Network view's proxy address field, each keystroke stored in
//    the settings database as the field does it, against the same characters typed into a plain QLineEdit that
//    stores nothing. A key's time runs from its press until the events it caused (the store, the view's checks)
//    have run. Figures: p50, p99 and the longest key of each field, and the longest stall of the interface thread
//    while the Network field was typed into: the longest gap between two ticks of a 1 ms timer.
// 2. Building: ui::settings::Page with every view it holds, shown and laid out once, against a plain Qt tree of as
//    many labels, check boxes, drop-downs, line edits, lists and buttons as the page holds, in a scroll area, shown
//    and laid out the same way. Figures: the median of the rounds, each way.

#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/facade/facades.h"
#include "core/facade/settings.h"
#include "tests/support/ui_services.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/settings/page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// 200 characters of a host name (labels of 14 letters and digits, dots between).
QString typedHost()
{
    QString text;
    for (int label = 0; text.size() < 200; ++label)
        text += QStringLiteral("studio%1camera.").arg(label % 10).left(15);
    text.truncate(199);
    return text + QLatin1Char('x');
}

// The longest gap between two ticks of a 1 ms timer while it runs: how long the interface thread went without
// coming back to its event loop.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            Clock::time_point const now = Clock::now();
            if (m_last != Clock::time_point{})
                m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
        });
    }
    void start() { m_timer.start(); }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

struct Typing
{
    std::vector<double> keysMs;
    double stallMs = 0;
};

// Each character as a key press and release to the widget with the focus, then the events it caused.
Typing typeInto(QWidget* field, QString const& text)
{
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    StallWatch stalls;
    stalls.start();
    Typing typing;
    for (QChar const c : text) {
        Clock::time_point const start = Clock::now();
        QTest::keyClick(field, c.toLatin1());
        QApplication::processEvents();
        typing.keysMs.push_back(msSince(start));
        // The heartbeat gets its turn between keys, as between a person's keystrokes.
        QTest::qWait(2);
    }
    typing.stallMs = stalls.longestMs();
    return typing;
}

void printKeys(char const* name, Typing const& typing)
{
    std::printf("  %-34s p50 %6.3f ms  p99 %6.3f ms  longest %6.3f ms  UI stall %6.2f ms\n", name,
                bench::percentile(typing.keysMs, 0.5), bench::percentile(typing.keysMs, 0.99),
                *std::max_element(typing.keysMs.begin(), typing.keysMs.end()), typing.stallMs);
}

int typingBench(test_support::FacadedRoot& root)
{
    QString const text = typedHost();
    core::facade::Settings& settings = root.facades.settings();
    settings.setProxyEnabled(true);
    settings.setProxyAddress(QString());

    Typing stored;
    {
        ui::settings::Page page(&root.facades, test_support::uiServices());
        page.resize(480, 800);
        page.show();
        page.showView(ui::settings::ViewId::network);
        QTest::qWait(500);
        auto* const address = page.findChild<ui::controls::LineEdit*>(QStringLiteral("proxyAddress"));
        if (!address || !address->isEnabled()) {
            std::fprintf(stderr, "no enabled proxy address field in the Network view\n");
            return 1;
        }
        // The keys go to the field's own editor, as they do once the field has the focus.
        auto* const inner = address->findChild<QLineEdit*>();
        stored = typeInto(inner ? static_cast<QWidget*>(inner) : address, text);
        if (settings.proxyAddress() != text) {
            std::fprintf(stderr, "the field stored \"%s\", not the typed text\n",
                         settings.proxyAddress().left(40).toUtf8().constData());
            return 1;
        }
    }
    Typing plain;
    {
        QLineEdit edit;
        edit.resize(440, 32);
        edit.show();
        QTest::qWait(200);
        plain = typeInto(&edit, text);
        if (edit.text() != text) {
            std::fprintf(stderr, "the plain field holds something else than the typed text\n");
            return 1;
        }
    }
    std::printf("Typing %d characters (each keystroke until its events have run):\n", int(text.size()));
    printKeys("Network address field (stored)", stored);
    printKeys("plain QLineEdit (nothing stored)", plain);
    double const extra = bench::percentile(stored.keysMs, 0.99) - bench::percentile(plain.keysMs, 0.99);
    std::printf("  p99 difference %.3f ms (target at most 2 ms: %s); longest UI stall while typing into the Network "
                "field %.2f ms\n",
                extra, extra <= 2.0 ? "met" : "missed", stored.stallMs);
    settings.setProxyEnabled(false);
    settings.setProxyAddress(QString());
    return 0;
}

// How many widgets of each kind a tree holds.
struct Kinds
{
    int labels = 0;
    int checkBoxes = 0;
    int dropDowns = 0;
    int fields = 0;
    int lists = 0;
    int buttons = 0;
    int others = 0;
    int total() const { return labels + checkBoxes + dropDowns + fields + lists + buttons + others; }
};

Kinds kindsOf(QWidget const& root)
{
    Kinds kinds;
    for (QWidget const* const widget : root.findChildren<QWidget*>()) {
        if (widget->inherits("ui::controls::PlainText") || widget->inherits("QLabel"))
            ++kinds.labels;
        else if (widget->inherits("ui::controls::CheckBox"))
            ++kinds.checkBoxes;
        else if (widget->inherits("ui::controls::ComboBox"))
            ++kinds.dropDowns;
        else if (widget->inherits("ui::controls::LineEdit"))
            ++kinds.fields;
        else if (widget->inherits("QAbstractItemView") || widget->inherits("ui::settings::ItemList") ||
                 widget->inherits("ui::settings::virtual_webcams::ItemsList"))
            ++kinds.lists;
        else if (widget->inherits("ui::controls::BaseButton") || widget->inherits("QAbstractButton"))
            ++kinds.buttons;
        else
            ++kinds.others;
    }
    return kinds;
}

// A plain tree of as many widgets of each kind, in a scroll area; the line edits and drop-downs are Qt's own, each of
// which brings its own inner widgets as the program's do.
std::unique_ptr<QWidget> plainTree(Kinds const& kinds)
{
    auto root = std::make_unique<QWidget>();
    auto* const layout = new QVBoxLayout(root.get());
    auto* const scroll = new QScrollArea;
    layout->addWidget(scroll);
    auto* const content = new QWidget;
    auto* const column = new QVBoxLayout(content);
    for (int i = 0; i < kinds.labels; ++i)
        column->addWidget(new QLabel(QStringLiteral("Label %1").arg(i)));
    for (int i = 0; i < kinds.checkBoxes; ++i)
        column->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(i)));
    for (int i = 0; i < kinds.dropDowns; ++i) {
        auto* const box = new QComboBox;
        box->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        column->addWidget(box);
    }
    for (int i = 0; i < kinds.fields; ++i)
        column->addWidget(new QLineEdit(QStringLiteral("Field %1").arg(i)));
    for (int i = 0; i < kinds.lists; ++i) {
        auto* const list = new QListWidget;
        list->addItems({QStringLiteral("First"), QStringLiteral("Second")});
        column->addWidget(list);
    }
    for (int i = 0; i < kinds.buttons; ++i)
        column->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i)));
    for (int i = 0; i < kinds.others; ++i)
        column->addWidget(new QWidget);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    return root;
}

// Made, shown and laid out, until the first paint has been handled.
template <typename Make> double timeBuild(Make const& make)
{
    Clock::time_point const start = Clock::now();
    std::unique_ptr<QWidget> widget = make();
    widget->resize(480, 800);
    widget->show();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->repaint();
    double const ms = msSince(start);
    widget.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return ms;
}

int buildBench(test_support::FacadedRoot& root, int rounds)
{
    Kinds kinds;
    {
        ui::settings::Page page(&root.facades, test_support::uiServices());
        kinds = kindsOf(page);
    }
    auto const makePage = [&root] {
        return std::unique_ptr<QWidget>(new ui::settings::Page(&root.facades, test_support::uiServices()));
    };
    auto const makePlain = [&kinds] { return plainTree(kinds); };
    // One of each first: the fonts, styles and pictures are loaded once.
    timeBuild(makePage);
    timeBuild(makePlain);
    std::vector<double> pageMs;
    std::vector<double> plainMs;
    for (int i = 0; i < rounds; ++i) {
        pageMs.push_back(timeBuild(makePage));
        plainMs.push_back(timeBuild(makePlain));
    }
    double const page = bench::percentile(pageMs, 0.5);
    double const plain = bench::percentile(plainMs, 0.5);
    std::printf("Building the settings page with its views, %d rounds (median; made, shown, laid out, painted):\n",
                rounds);
    std::printf("  widgets: %d (labels %d, check boxes %d, drop-downs %d, fields %d, lists %d, buttons %d, other %d)\n",
                kinds.total(), kinds.labels, kinds.checkBoxes, kinds.dropDowns, kinds.fields, kinds.lists,
                kinds.buttons, kinds.others);
    std::printf("  ui::settings::Page %8.2f ms\n  plain Qt tree      %8.2f ms\n", page, plain);
    double const ratio = plain > 0 ? page / plain : 0;
    std::printf("  ratio %.2fx (target at most 3x: %s)\n", ratio, ratio <= 3.0 ? "met" : "missed");
    return 0;
}

int run(int rounds)
{
    ui::common::initSvgIconRendererChacher();
    auto application = std::make_unique<ui::Application>();
    auto root = std::make_unique<test_support::FacadedRoot>();
    application->setCore(&root->facades);
    int failed = typingBench(*root);
    failed += buildBench(*root, rounds);
    std::fflush(stdout);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application->setCore(nullptr);
    root.reset();
    application.reset();
    ui::common::deinitSvgIconRendererChacher();
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    return bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_settings_page_bench",
                                                     [rounds](int, char**) { return run(rounds); });
}
