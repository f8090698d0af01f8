// The incoming-call popups on a real engine signed in to the stand-ins and a real X display: the service rings
// invitations over the messaging socket, the popups show where the presenter places them (as the X server has
// them), and the user's answer reaches the call manager and, for a rejection, the service. The call manager runs
// on the test's clock, so that a minute without an answer passes at once.

#include "core/core/core.h"
#include "core/facade/calls.h"
#include "libcore/im/core.h"
#include "libcore/media/video_call/factory.h"
#include "tests/libcore/media/video_call/stepped_time.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/im/incoming_call/incoming_call_popup.h"
#include "ui/im/incoming_call/incoming_call_widget.h"
#include "ui/im/video_call/incoming_calls_presenter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>

VZ_USE_TEST_MAIN(interface_application);

namespace incoming_calls_test {

using namespace im_test;
namespace video_call = core::media::video_call;

namespace {

// The linked contacts beyond B and the offline one that the tests let ring.
constexpr int kFirstExtra = 13;
constexpr int kLastExtra = 29;

QString run(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Where the X server has the window's top-left corner, as xwininfo reads it; (-1, -1) when it could not.
QPoint onScreen(QWidget const* window)
{
    QString const info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    QRegularExpressionMatch const x =
        QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    QRegularExpressionMatch const y =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    if (!x.hasMatch() || !y.hasMatch())
        return {-1, -1};
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

// The root window's children as the X server stacks them, the lowest first.
std::vector<WId> stackingOrder()
{
    QString const tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    std::vector<WId> ids;
    QRegularExpression const child(QStringLiteral("^\\s+(0x[0-9a-f]+)\\s"), QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(tree); it.hasNext();)
        ids.push_back(WId(it.next().captured(1).toULongLong(nullptr, 16)));
    // xwininfo lists the topmost child first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

int stackPosition(QWidget const* window)
{
    std::vector<WId> const ids = stackingOrder();
    auto const found = std::find(ids.begin(), ids.end(), window->winId());
    return found == ids.end() ? -1 : int(found - ids.begin());
}

// A top-level window standing in for the program's main window.
class Window : public QWidget
{
public:
    explicit Window(QRect const& geometry) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setGeometry(geometry);
    }
};

} // namespace

class IncomingCalls : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        // The call manager anew on the test's clock; the calls facade is made after it, to hear its invitations.
        core::Core& root = engine();
        video_call::Factory::initialize(root.videoCore(), root.audioCore(), root.webClient(), root.imCore(),
                                        root.imCore(), time.timing());
        calls = std::make_unique<core::facade::Calls>(root);
        ASSERT_TRUE(signIn());
        QJsonArray list = contacts();
        for (int id = kFirstExtra; id <= kLastExtra; ++id)
            list.append(contactJson(id, "linked", QStringLiteral("Caller %1").arg(id)));
        ASSERT_TRUE(changeContacts(list));
        presenter = std::make_unique<ui::video_call::IncomingCallsPresenter>(calls.get(), [this] { bringToFront(); });
    }

    void TearDown() override
    {
        presenter.reset();
        settle();
        calls.reset();
        // The call manager's waits run on the test's clock, which goes before the engine root.
        video_call::Factory::deinitialize();
        ThemedWidgets::TearDown();
    }

    // What the program's main window does when brought to the front.
    void bringToFront()
    {
        ++broughtToFront;
        if (!mainWindow)
            return;
        mainWindow->showNormal();
        mainWindow->raise();
        mainWindow->activateWindow();
    }

    static QString channelOf(int contactId, int invitation = 1)
    {
        return QStringLiteral("call-in-%1-%2").arg(contactId).arg(invitation);
    }

    static QJsonObject invitation(int contactId, int invitation = 1)
    {
        return {{"command", "video_call_invitation"},
                {"data", QJsonObject{{"channel", channelOf(contactId, invitation)},
                                     {"from", QJsonObject{{"user_id", QStringLiteral("u%1").arg(contactId)}}}}}};
    }

    // The popups shown now, by the caller's name.
    static std::map<QString, ui::im::IncomingCallPopup*> shownPopups()
    {
        std::map<QString, ui::im::IncomingCallPopup*> shown;
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (auto* const popup = dynamic_cast<ui::im::IncomingCallPopup*>(widget); popup && popup->isVisible())
                shown.emplace(popup->content()->callerName(), popup);
        return shown;
    }

    // How many popups show, whoever's they are.
    static int visiblePopups()
    {
        int count = 0;
        for (QWidget* const widget : QApplication::topLevelWidgets())
            count += dynamic_cast<ui::im::IncomingCallPopup*>(widget) && widget->isVisible();
        return count;
    }

    static ui::im::IncomingCallPopup* popupOf(QString const& name)
    {
        auto const shown = shownPopups();
        auto const found = shown.find(name);
        return found == shown.end() ? nullptr : found->second;
    }

    QString nameOf(int contactId)
    {
        std::shared_ptr<core::im::Contact> const contact = messaging().contact(contactId);
        return contact ? contact->name() : QString();
    }

    // Rings the invitations and waits until the popup of each caller shows; false after 10 s.
    bool ring(QJsonArray const& invitations, std::vector<int> const& callers)
    {
        if (!pushFrames(invitations))
            return false;
        return waitFor([&] {
            return std::all_of(callers.begin(), callers.end(), [&](int id) { return popupOf(nameOf(id)) != nullptr; });
        });
    }

    // The button of the popup: 0 accepts, 1 rejects.
    static void click(ui::im::IncomingCallPopup* popup, int which)
    {
        QList<ui::controls::IconedButton*> const buttons = popup->findChildren<ui::controls::IconedButton*>();
        ASSERT_EQ(buttons.size(), 2);
        test_support::pointerClick(buttons[which]);
    }

    // The channels this side asked the service to leave.
    QStringList leftChannels()
    {
        QStringList channels;
        for (test_support::SocketEvent const& event : messagingServer().events(QStringLiteral("text"))) {
            QJsonObject const frame = QJsonDocument::fromJson(event.text().toUtf8()).object();
            if (frame.value("command").toString() == QLatin1String("channel_leave"))
                channels << frame.value("data").toObject().value("channel").toString();
        }
        return channels;
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    call_test::SteppedTime time;
    std::unique_ptr<core::facade::Calls> calls;
    std::unique_ptr<ui::video_call::IncomingCallsPresenter> presenter;
    Window* mainWindow = nullptr;
    int broughtToFront = 0;
};

TEST_F(IncomingCalls, TheFirstIsCentredTheNextLeftAndRightOfIt)
{
    ASSERT_TRUE(ring({invitation(kB)}, {kB}));
    ui::im::IncomingCallPopup* const b = popupOf(kBName);
    QSize const size = b->size();
    EXPECT_EQ(size, b->sizeHint());
    QRect const area = available();
    QPoint const centre(area.left() + area.width() / 2 - size.width() / 2,
                        area.top() + area.height() / 2 - size.height() / 2);
    EXPECT_EQ(onScreen(b), centre) << "centred on the primary screen's available area";

    ASSERT_TRUE(ring({invitation(kOffline)}, {kOffline}));
    int const gap = ui::common::types::DPIX(4);
    EXPECT_EQ(gap, 4) << "at 72 DPI";
    EXPECT_EQ(onScreen(popupOf(nameOf(kOffline))), centre - QPoint(size.width() + gap, 0)) << "left, with the gap";

    ASSERT_TRUE(ring({invitation(kFirstExtra)}, {kFirstExtra}));
    EXPECT_EQ(onScreen(popupOf(nameOf(kFirstExtra))), centre + QPoint(size.width() + gap, 0)) << "right";
    EXPECT_EQ(onScreen(b), centre) << "the first stays";
    EXPECT_EQ(shownPopups().size(), 3u);

    // The screen as the X server shows it, for a person to look at.
    settle();
    test_support::keepPicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                              QStringLiteral("incoming_calls_three_callers"));
}

TEST_F(IncomingCalls, AcceptingRaisesTheMainWindowAndClosesOnlyThatPopup)
{
    Window main(QRect(0, 0, 600, 400));
    mainWindow = &main;
    showTopLevel(&main);
    Window other(QRect(100, 100, 600, 400));
    showTopLevel(&other);
    ASSERT_GT(stackPosition(&other), stackPosition(&main)) << "made later, the other window is above";
    QSignalSpy accepted(calls.get(), &core::facade::Calls::incomingCallAccepted);

    ASSERT_TRUE(ring({invitation(kB), invitation(kOffline)}, {kB, kOffline}));
    click(popupOf(kBName), 0);

    ASSERT_TRUE(waitFor([&] { return popupOf(kBName) == nullptr; }));
    EXPECT_EQ(broughtToFront, 1);
    ASSERT_TRUE(waitFor([&] { return stackPosition(&main) > stackPosition(&other); }))
        << "the main window is raised above the other";
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted[0][0].value<std::shared_ptr<core::im::Contact>>()->id(), kB);
    auto* const factory = video_call::Factory::getInstance();
    EXPECT_FALSE(factory->hasIncomingCall(kB));
    EXPECT_TRUE(factory->hasIncomingCall(kOffline)) << "the other caller still rings";
    EXPECT_NE(popupOf(nameOf(kOffline)), nullptr) << "and its popup stays";
    EXPECT_FALSE(leftChannels().contains(channelOf(kB))) << "an accepted call keeps its channel";
    mainWindow = nullptr;
}

TEST_F(IncomingCalls, RejectingLeavesTheChannel)
{
    ASSERT_TRUE(ring({invitation(kB), invitation(kOffline)}, {kB, kOffline}));
    click(popupOf(kBName), 1);

    ASSERT_TRUE(waitFor([&] { return popupOf(kBName) == nullptr; }));
    ASSERT_TRUE(messagingServer().waitFor([&](auto const&) { return leftChannels().contains(channelOf(kB)); }))
        << "the service hears the rejection";
    EXPECT_FALSE(video_call::Factory::getInstance()->hasIncomingCall(kB));
    EXPECT_EQ(broughtToFront, 0);
    EXPECT_NE(popupOf(nameOf(kOffline)), nullptr);
    EXPECT_FALSE(leftChannels().contains(channelOf(kOffline)));
}

TEST_F(IncomingCalls, AWithdrawnOrUnansweredInvitationLosesItsPopup)
{
    ASSERT_TRUE(ring({invitation(kB)}, {kB}));
    time.advance(std::chrono::seconds(30));
    ASSERT_TRUE(ring({invitation(kOffline)}, {kOffline}));

    // B gives up: the service ends this side's membership of B's call channel.
    ASSERT_TRUE(
        pushFrames({QJsonObject{{"command", "channel_leave"}, {"data", QJsonObject{{"channel", channelOf(kB)}}}}}));
    ASSERT_TRUE(waitFor([&] { return popupOf(kBName) == nullptr; }));
    EXPECT_NE(popupOf(nameOf(kOffline)), nullptr);

    // The other's invitation came 30 s later: it is withdrawn a minute after its own ringing.
    time.advance(std::chrono::seconds(59));
    settle();
    EXPECT_NE(popupOf(nameOf(kOffline)), nullptr) << "59 s unanswered";
    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitFor([&] { return shownPopups().empty(); })) << "60 s unanswered";
    EXPECT_EQ(broughtToFront, 0);
}

// Twenty invitations in one burst, B's twice: one popup for each caller, placed among the others, and no turn of the
// event loop held up while they arrive.
TEST_F(IncomingCalls, ABurstOfInvitationsGivesOnePopupPerCallerWithoutAStall)
{
    QJsonArray burst{invitation(kB), invitation(kOffline)};
    std::vector<int> callers{kB, kOffline};
    for (int id = kFirstExtra; id <= kLastExtra; ++id) {
        burst.append(invitation(id));
        callers.push_back(id);
    }
    burst.append(invitation(kB, 2));
    ASSERT_EQ(burst.size(), 20);

    // Every turn of the loop fires the zero timer once: the longest gap between two firings is the longest turn.
    qint64 longest = 0;
    QElapsedTimer sinceLast;
    QEventLoop loop;
    QTimer turns;
    turns.setInterval(0);
    auto const allShown = [&] { return shownPopups().size() == callers.size(); };
    ASSERT_EQ(std::set<int>(callers.begin(), callers.end()).size(), 19u);
    QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, sinceLast.restart());
        if (allShown())
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    sinceLast.start();
    turns.start();
    QJsonArray actions;
    for (QJsonValue const& frame : burst)
        actions.append(QJsonObject{{"send", frame}});
    messagingServer().act(actions);
    loop.exec();
    turns.stop();
    ASSERT_TRUE(allShown()) << shownPopups().size() << " popups";
    EXPECT_LT(longest, 100) << "ms, the longest turn of the event loop";
    RecordProperty("longest_turn_ms", int(longest));

    // Nothing more arrives once the invitations are in.
    settle();
    EXPECT_EQ(shownPopups().size(), callers.size()) << "every caller's popup";
    EXPECT_EQ(visiblePopups(), int(callers.size())) << "one popup per caller";
    for (int const id : callers)
        EXPECT_TRUE(video_call::Factory::getInstance()->hasIncomingCall(id)) << id;

    // The area holds three side by side: the rest go over one another at the centre, B's second popup among them.
    QSize const size = popupOf(kBName)->size();
    QRect const area = available();
    QPoint const centre(area.left() + area.width() / 2 - size.width() / 2,
                        area.top() + area.height() / 2 - size.height() / 2);
    int const gap = ui::common::types::DPIX(4);
    ASSERT_LT(centre.x() - 2 * (size.width() + gap), area.left()) << "the test's screen holds three side by side";
    ASSERT_GT(centre.x() + 3 * size.width() + 2 * gap, area.right() + 1);
    ASSERT_LT(centre.y() - size.height() - gap, area.top()) << "and none above or below";
    ASSERT_GT(centre.y() + 2 * size.height() + gap, area.bottom() + 1);
    std::map<QString, QPoint> places;
    for (auto const& [name, popup] : shownPopups())
        places[name] = popup->pos();
    EXPECT_EQ(places[nameOf(kOffline)], centre - QPoint(size.width() + gap, 0));
    EXPECT_EQ(places[nameOf(kFirstExtra)], centre + QPoint(size.width() + gap, 0));
    EXPECT_EQ(places[kBName], centre) << "B's popup, placed anew";
    for (int id = kFirstExtra + 1; id <= kLastExtra; ++id)
        EXPECT_EQ(places[nameOf(id)], centre) << id;

    // Answering B's invitation answers the second one, the one that rings.
    click(popupOf(kBName), 1);
    ASSERT_TRUE(messagingServer().waitFor([&](auto const&) { return leftChannels().contains(channelOf(kB, 2)); }));
    EXPECT_EQ(visiblePopups(), int(callers.size()) - 1);
}

TEST_F(IncomingCalls, DeletingThePresenterClosesEveryPopup)
{
    ASSERT_TRUE(ring({invitation(kB), invitation(kOffline)}, {kB, kOffline}));
    presenter.reset();
    settle();
    EXPECT_TRUE(shownPopups().empty());
    for (QWidget* const widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<ui::im::IncomingCallPopup*>(widget), nullptr) << "none is left behind";
}

} // namespace incoming_calls_test
