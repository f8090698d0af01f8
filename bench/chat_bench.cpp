// A plain timing program for the messaging window's two long lists, each against plain Qt over the same data:
//
//     build/bench/vz_chat_bench [messages, default 100000] [wheel step in pixels, default 240]
//                               [contacts, default 2000] [new messages, default 1000]
//
// 1. The conversation: that many messages (lengths from a word to a few thousand characters, over 1,000 days) in
//    ui::im::ChatView at 1280 x 900, scrolled by the wheel from the bottom to the top, against a QListView with
//    QStyledItemDelegate (word wrap, no uniform sizes) over the same texts. Per wheel step the time from the wheel
//    event to the end of its paint (p50, p99), and the process's resident peak. Goals: p99 at most 2 x the plain
//    list's, resident peak at most the plain list's + 64 MiB.
// 2. The contact list: that many contacts in ui::im::ContactModelAdapter under the contact list's sort (newest
//    activity first) in its view, re-sorted by each of the new messages, against QSortFilterProxyModel over a
//    QStandardItemModel of the same names and times in a QListView. Per message the time from its arrival to the
//    end of the paint that shows its contact on top. Goal: total at most 1.5 x the plain list's. The adapter's
//    engine is signed in to the test stand-ins (tests/ui/im/messaging_fixture.h) and each message goes into its
//    message storage, as a received one does; the storage's own write into the history file is timed apart and
//    left out, since the plain side has no storage.
//
// Each side runs in a process of its own (forked before any Qt object exists), so that neither inherits the other's
// heap; its set-up up to the first paint is reported apart from its steps. Without a display it runs offscreen.

#include "bench/elapsed.h"
#include "bench/percentile.h"
#include "bench/run_until.h"
#include "bench/temporary_home.h"
#include "core/core/core.h"
#include "libcore/im/core.h"
#include "libcore/im/message.h"
#include "libcore/im/message_storage.h"
#include "tests/support/paint_counter.h"
#include "tests/support/peak_memory.h"
#include "tests/ui/im/messaging_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/chat/chat_view.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

QSize const kChatSize(1280, 900);
QSize const kContactsSize(300, 900);
int const kDays = 1000;
int const kLastActivityRole = Qt::UserRole + 4;
// The engine's contacts: ids from here on.
int const kFirstContact = 100;

// ---- the data both sides show

struct ChatText
{
    QString text;
    QDateTime time;
    bool own = false;
};

// Deterministic texts spread over kDays days, as a conversation mixes them: of every 1,000, 700 short lines of 1 to
// 12 words, 250 of 12 to 60 words, 45 paragraphs of 60 to 300 words and 5 long texts of 300 to 600 words (about
// 4,000 characters).
std::vector<ChatText> makeTexts(int count)
{
    static char const* const words[] = {
        "hello",  "video", "stream",     "tonight", "camera", "scene",    "overlay",
        "thanks", "see",   "you",        "at",      "the",    "meeting",  "link",
        "great",  "sound", "microphone", "check",   "please", "tomorrow", "https://example.com/page"};
    std::mt19937 random(97);
    std::uniform_int_distribution<int> kind(0, 999);
    std::vector<ChatText> texts;
    texts.reserve(static_cast<size_t>(count));
    QDateTime const start(QDate(2024, 1, 1), QTime(8, 0), Qt::LocalTime);
    qint64 const span = qint64(kDays) * 86400;
    for (int i = 0; i < count; ++i) {
        int const k = kind(random);
        auto const between = [&](int least, int most) { return least + int(random() % unsigned(most - least + 1)); };
        int const wordsWanted = k < 700   ? between(1, 12)
                                : k < 950 ? between(12, 60)
                                : k < 995 ? between(60, 300)
                                          : between(300, 600);
        QString text;
        for (int w = 0; w < wordsWanted; ++w) {
            if (w)
                text += QLatin1Char(' ');
            text += QLatin1String(words[random() % (sizeof(words) / sizeof(words[0]))]);
        }
        ChatText made;
        made.text = text;
        made.time = start.addSecs(span * i / count);
        made.own = random() % 3 == 0;
        texts.push_back(std::move(made));
    }
    return texts;
}

// The interface's application object (theme, fonts) and its icon store, which the messaging widgets draw with;
// every side makes them, so that the plain sides start from the same memory.
struct IconStore
{
    IconStore() { ui::common::initSvgIconRendererChacher(); }
    ~IconStore() { ui::common::deinitSvgIconRendererChacher(); }
};

struct InterfaceServices
{
    IconStore icons;
    ui::Application application;
};

// ---- measuring

// What a side sends back to the parent, in one line of numbers.
struct SideResult
{
    double p50 = 0;
    double p99 = 0;
    double totalMs = 0;
    double setUpMs = 0;
    long steps = 0;
    long peakKiB = 0;
    // The resident size once the data was made, and at the end of the steps (freed heap given back).
    long dataKiB = 0;
    long endKiB = 0;
    // Time of the run spent outside what is measured (the engine's message storage), left out of the steps.
    double outsideMs = 0;
    bool ok = false;
};

// Waits until the window is on screen and painted once.
void showAndSettle(QWidget& window, QWidget* viewport)
{
    test_support::PaintCounter counter(viewport);
    window.show();
    if (!bench::runUntil([&] { return counter.paints > 0; }, 120000))
        throw std::runtime_error("the window was never painted");
}

// Wheel steps of stepPx pixels from the bottom of the view to its top; per step the time from the wheel event to
// the end of the paint it caused.
std::vector<double> wheelBottomToTop(QAbstractItemView& view, int stepPx)
{
    QScrollBar* const bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QWidget* const viewport = view.viewport();
    test_support::PaintCounter counter(viewport);
    QPoint const at(viewport->width() / 2, viewport->height() / 2);
    std::vector<double> steps;
    int guard = 0;
    while (bar->value() > 0 && ++guard < 10000000) {
        // One notch scrolls wheelScrollLines single steps: the notch's angle makes that stepPx pixels.
        double const perNotch = double(QApplication::wheelScrollLines()) * std::max(1, bar->singleStep());
        int const angle = std::max(1, int(120.0 * stepPx / perNotch + 0.5));
        int const before = bar->value();
        int const paints = counter.paints;
        QElapsedTimer clock;
        clock.start();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        if (bar->value() == before)
            throw std::runtime_error("a wheel step did not scroll");
        if (!bench::runUntil([&] { return counter.paints > paints; }, 10000))
            throw std::runtime_error("a wheel step was never painted");
        steps.push_back(bench::msSince(clock));
    }
    return steps;
}

SideResult summary(std::vector<double> const& steps, double setUpMs, long dataKiB, double outsideMs = 0)
{
    SideResult result;
    result.p50 = bench::percentile(steps, 0.5);
    result.p99 = bench::percentile(steps, 0.99);
    for (double const step : steps)
        result.totalMs += step;
    result.setUpMs = setUpMs;
    result.steps = static_cast<long>(steps.size());
    result.peakKiB = long(test_support::peakResidentKiB());
    result.dataKiB = dataKiB;
    // Freed heap handed back first, so that the end shows what the side still holds.
    malloc_trim(0);
    result.endKiB = long(test_support::residentKiB());
    result.outsideMs = outsideMs;
    result.ok = true;
    return result;
}

// ---- the plain sides

SideResult plainChat(int count, int stepPx)
{
    InterfaceServices const services;
    std::vector<ChatText> const texts = makeTexts(count);
    QStringList lines;
    lines.reserve(count);
    for (ChatText const& text : texts)
        lines.append(text.text);
    long const dataKiB = long(test_support::residentKiB());
    QElapsedTimer clock;
    clock.start();
    QStringListModel model(lines);
    QListView view;
    view.setItemDelegate(new QStyledItemDelegate(&view));
    view.setWordWrap(true);
    view.setUniformItemSizes(false);
    view.setResizeMode(QListView::Adjust);
    view.setSpacing(4);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setModel(&model);
    view.resize(kChatSize);
    showAndSettle(view, view.viewport());
    double const setUpMs = bench::msSince(clock);
    return summary(wheelBottomToTop(view, stepPx), setUpMs, dataKiB);
}

// The conversation's model and view over the same texts, as messages of B's channel, half of them unread.
SideResult chatView(int count, int stepPx)
{
    InterfaceServices const services;
    std::vector<ChatText> const texts = makeTexts(count);
    ui::im::ChatModel::MessageList messages;
    messages.reserve(count);
    quint64 id = 1000;
    for (ChatText const& text : texts) {
        auto made = std::make_shared<core::im::Message>();
        made->setChannel(QStringLiteral("chat-7"));
        made->setId(id++);
        made->setText(text.text);
        made->setTime(text.time);
        made->setOutgoing(text.own);
        made->setRead(true);
        made->setSenderUserId(text.own ? QStringLiteral("me") : QStringLiteral("u7"));
        made->setStatus(core::im::Message::Received);
        messages.append(std::move(made));
    }
    long const dataKiB = long(test_support::residentKiB());
    QElapsedTimer clock;
    clock.start();
    ui::im::ChatModel model;
    model.addRangeMessasgeBack(messages);
    ui::im::ChatView view(nullptr);
    view.setModel(&model);
    view.resize(kChatSize);
    showAndSettle(view, view.viewport());
    double const setUpMs = bench::msSince(clock);
    return summary(wheelBottomToTop(view, stepPx), setUpMs, dataKiB);
}

// The re-sort of a contact list: each new message makes one contact the newest; the time until the view painted
// that contact on top. deliver() returns the milliseconds of its own that belong to neither the model nor the
// view (the message storage's write on the engine's side), which the steps leave out and `outside` adds up.
template <typename Deliver, typename OnTop>
std::vector<double> resortOnMessages(QListView& view, int contacts, int messages, Deliver deliver, OnTop onTop,
                                     double& outside)
{
    test_support::PaintCounter counter(view.viewport());
    std::mt19937 random(42);
    std::vector<double> steps;
    outside = 0;
    for (int i = 0; i < messages; ++i) {
        int const contact = int(random() % unsigned(contacts));
        int const paints = counter.paints;
        QElapsedTimer clock;
        clock.start();
        double const own = deliver(contact, i);
        if (!bench::runUntil([&] { return onTop(contact) && counter.paints > paints; }, 10000))
            throw std::runtime_error("the contact of a new message did not come to the top");
        steps.push_back(bench::msSince(clock) - own);
        outside += own;
    }
    return steps;
}

QDateTime contactStart(int contact)
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(contact * 60);
}

QDateTime messageTime(int message)
{
    return QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC).addSecs(message + 1);
}

QString contactName(int contact)
{
    return QStringLiteral("Contact %1 %2").arg(contact).arg(QChar('A' + contact % 26));
}

SideResult plainContacts(int contacts, int messages)
{
    InterfaceServices const services;
    QStandardItemModel model;
    for (int i = 0; i < contacts; ++i) {
        auto* const item = new QStandardItem(contactName(i));
        item->setData(i, Qt::UserRole);
        item->setData(contactStart(i), kLastActivityRole);
        model.appendRow(item);
    }
    long const dataKiB = long(test_support::residentKiB());
    QElapsedTimer clock;
    clock.start();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(kLastActivityRole);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0, Qt::DescendingOrder);
    QListView view;
    view.setItemDelegate(new QStyledItemDelegate(&view));
    view.setUniformItemSizes(true);
    view.setModel(&proxy);
    view.resize(kContactsSize);
    showAndSettle(view, view.viewport());
    double const setUpMs = bench::msSince(clock);
    double outside = 0;
    std::vector<double> const steps = resortOnMessages(
        view, contacts, messages,
        [&](int contact, int message) {
            model.item(contact)->setData(messageTime(message), kLastActivityRole);
            return 0.0;
        },
        [&](int contact) { return proxy.index(0, 0).data(Qt::UserRole).toInt() == contact; }, outside);
    return summary(steps, setUpMs, dataKiB, outside);
}

// The adapter over the messaging facade of an engine signed in to the stand-ins with that many contacts; each new
// message goes into the message storage as the messaging core puts a received one there.
SideResult adapterContacts(int contacts, int messages)
{
    InterfaceServices const services;
    im_test::MessagingFixture engine;
    if (!engine.signIn())
        throw std::runtime_error("the engine did not sign in to the stand-ins");
    QJsonArray listed;
    for (int i = 0; i < contacts; ++i) {
        QJsonObject contact = im_test::contactJson(kFirstContact + i, QStringLiteral("linked"), contactName(i));
        contact.insert(QStringLiteral("creation_time"), contactStart(i).toString(Qt::ISODate));
        listed.append(contact);
    }
    if (!engine.changeContacts(listed))
        throw std::runtime_error("the stand-in's contacts did not reach the engine");
    core::im::MessageStorage* const storage = engine.engine().imCore()->getMessageStorage();
    long const dataKiB = long(test_support::residentKiB());
    QElapsedTimer clock;
    clock.start();
    ui::im::ContactModelAdapter adapter;
    adapter.setMessaging(&engine.messaging());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&adapter);
    proxy.setSortRole(ui::im::ContactModelAdapter::LastActivityRole);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0, Qt::DescendingOrder);
    // The contact list's view is as tall as its rows; the window scrolls it.
    QScrollArea window;
    window.setWidgetResizable(true);
    window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* const view = new ui::im::ContactListView;
    view->setModel(&proxy);
    window.setWidget(view);
    window.resize(kContactsSize);
    showAndSettle(window, view->viewport());
    double const setUpMs = bench::msSince(clock);
    double outside = 0;
    std::vector<double> const steps = resortOnMessages(
        *view, contacts, messages,
        [&](int contact, int message) {
            QElapsedTimer own;
            own.start();
            auto made = std::make_shared<core::im::Message>();
            made->setChannel(QStringLiteral("chat-%1").arg(kFirstContact + contact));
            made->setId(quint64(100000 + message));
            made->setText(QStringLiteral("new message %1").arg(message));
            made->setTime(messageTime(message));
            made->setSenderUserId(QStringLiteral("u%1").arg(kFirstContact + contact));
            made->setStatus(core::im::Message::Received);
            // The storage writes the message into the history file and tells the facade, whose signals reach the
            // adapter queued: the adapter's work is all after this.
            storage->addMessage(made);
            return bench::msSince(own);
        },
        [&](int contact) {
            return proxy.index(0, 0).data(ui::im::ContactModelAdapter::ContactIdRole).toInt() ==
                   kFirstContact + contact;
        },
        outside);
    return summary(steps, setUpMs, dataKiB, outside);
}

// ---- running a side in a process of its own

SideResult runApart(int argc, char** argv, std::function<SideResult()> const& side)
{
    int pipes[2];
    if (pipe(pipes) != 0)
        throw std::runtime_error("no pipe");
    pid_t const child = fork();
    if (child < 0)
        throw std::runtime_error("no fork");
    if (child == 0) {
        close(pipes[0]);
        int code = 1;
        code = bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_chat_bench", [&](int, char**) {
            SideResult const result = side();
            char line[512];
            int const length = std::snprintf(line, sizeof(line), "%f %f %f %f %ld %ld %ld %f %ld\n", result.p50,
                                             result.p99, result.totalMs, result.setUpMs, result.steps, result.peakKiB,
                                             result.dataKiB, result.outsideMs, result.endKiB);
            return write(pipes[1], line, size_t(length)) == length ? 0 : 1;
        });
        close(pipes[1]);
        _exit(code);
    }
    close(pipes[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof(buffer))) > 0;)
        said.append(buffer, size_t(got));
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    SideResult result;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                std::sscanf(said.c_str(), "%lf %lf %lf %lf %ld %ld %ld %lf %ld", &result.p50, &result.p99,
                            &result.totalMs, &result.setUpMs, &result.steps, &result.peakKiB, &result.dataKiB,
                            &result.outsideMs, &result.endKiB) == 9;
    return result;
}

void printSide(char const* name, SideResult const& result)
{
    if (!result.ok) {
        std::printf("| %-44s | failed |\n", name);
        return;
    }
    std::printf("| %-44s | %8.3f | %8.3f | %10.1f | %9.1f | %7ld | %9.1f | %9.1f | %9.1f |\n", name, result.p50,
                result.p99, result.totalMs, result.setUpMs, result.steps, result.peakKiB / 1024.0,
                result.dataKiB / 1024.0, result.endKiB / 1024.0);
}

void printHeader(char const* what)
{
    std::printf("\n%s\n", what);
    std::printf(
        "| %-44s | p50 ms   | p99 ms   | total ms   | set-up ms | steps   | peak MiB  | data MiB  | end MiB   |\n"
        "|%s|----------|----------|------------|-----------|---------|-----------|-----------|-----------|\n",
        "side", std::string(46, '-').c_str());
}

} // namespace

int main(int argc, char** argv)
{
    int const messages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    int const stepPx = argc > 2 ? std::max(1, std::atoi(argv[2])) : 240;
    int const contacts = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2000;
    int const newMessages = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1000;
    // The stand-ins' scripts, run by the system's python3 (with websockets) before a version manager's on PATH, as
    // the tests' wrapper does.
    if (!std::getenv("VZ_SOURCE_DIR"))
        setenv("VZ_SOURCE_DIR", VZ_BENCH_SOURCE_DIR, 0);
    char const* const path = std::getenv("PATH");
    setenv("PATH", (std::string("/usr/bin:/bin:/usr/sbin:/sbin:") + (path ? path : "")).c_str(), 1);

    std::printf("vz_chat_bench: %d messages over %d days, wheel steps of %d px at %dx%d; %d contacts, %d new "
                "messages\n",
                messages, kDays, stepPx, kChatSize.width(), kChatSize.height(), contacts, newMessages);
    std::fflush(stdout);
    bool ok = true;
    try {
        printHeader("Conversation, wheel from the bottom to the top (per step: wheel event to painted)");
        SideResult const plain = runApart(argc, argv, [&] { return plainChat(messages, stepPx); });
        printSide("QListView + QStyledItemDelegate", plain);
        std::fflush(stdout);
        SideResult const chat = runApart(argc, argv, [&] { return chatView(messages, stepPx); });
        printSide("ChatView", chat);
        if (chat.ok && plain.ok)
            std::printf("p99: %.2f x the plain list's (goal: at most 2 x); resident peak: %+.1f MiB against it (goal: "
                        "at most +64 MiB)\n",
                        chat.p99 / plain.p99, (chat.peakKiB - plain.peakKiB) / 1024.0);
        std::fflush(stdout);

        printHeader("Contact list, re-sorted by each new message (per message: arrival to painted on top)");
        SideResult const proxy = runApart(argc, argv, [&] { return plainContacts(contacts, newMessages); });
        printSide("QSortFilterProxyModel over QStandardItemModel", proxy);
        std::fflush(stdout);
        SideResult const adapter = runApart(argc, argv, [&] { return adapterContacts(contacts, newMessages); });
        printSide("ContactModelAdapter, sorted", adapter);
        if (adapter.ok && proxy.ok)
            std::printf("re-sorts: %.2f x the plain list's total (goal: at most 1.5 x); the message storage's own "
                        "writes, left out, took %.1f ms more\n",
                        adapter.totalMs / proxy.totalMs, adapter.outsideMs);
        ok = plain.ok && chat.ok && proxy.ok && adapter.ok;
    } catch (std::exception const& error) {
        std::fprintf(stderr, "vz_chat_bench: %s\n", error.what());
        return 1;
    }
    return ok ? 0 : 1;
}
