/*
 * Drives a tool window frame, the widget factory, the ids' stream format and the empty-state page,
 * mostly with real pointer clicks whose effects are read from signal spies. Each fixture owns a
 * single top-level widget: a make function builds it, shows it and settles, and the test then
 * attaches its spies, clicks and settles again before reading the counts. The page's tests also
 * route URL schemes to a recording object, so that an opened link ends in a list instead of a
 * browser. The factory and id tests need no window and stand outside the fixtures. The moc file is
 * included at the end because a class with Q_OBJECT is declared in this source.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/frames/frames_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/switcher.h"
#include "ui/tools/dummy.h"
#include "ui/tools/window_tool_frame.h"

#include <QDataStream>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>

VZ_USE_TEST_MAIN(interface_application);

namespace tool_frames_test {

using ui::tools::Dummy;
using ui::tools::WindowToolFrame;

// A frame as the lite layout shows one, alone on the screen.
class WindowFrameTest : public ToolFramesTest
{
protected:
    // The widget goes while the base fixture is still set up, and only then is the base torn down.
    void TearDown() override
    {
        frame.reset();
        ToolFramesTest::TearDown();
    }

    // The fixture keeps ownership; the returned pointer is good until the next call or the end of
    // the test. Callers hand over content made with new and do not delete it themselves.
    WindowToolFrame* makeFrame(bool withSwitch, QWidget* content)
    {
        // On a second call the new frame is built first and the assignment then destroys the old
        // one, so pointers and spies from an earlier call must not be used afterwards.
        frame = std::make_unique<WindowToolFrame>(withSwitch, nullptr);
        frame->setContent(content);
        frame->setFixedWidth(300);
        frame->setTitle(QStringLiteral("Draw & Blur"));
        frame->move(80, 80);
        showTopLevel(frame.get());
        settle();
        return frame.get();
    }

    QWidget* closeButton() const { return frame->findChild<QWidget*>(QStringLiteral("toolFrameCloseButton")); }
    // Null for a frame made without the switch, so tests that click it check it first.
    ui::controls::Switcher* switcher() const
    {
        return frame->findChild<ui::controls::Switcher*>(QStringLiteral("toolFrameEnableSwitch"));
    }

    std::unique_ptr<WindowToolFrame> frame;
};

TEST_F(WindowFrameTest, WithoutTheSwitchTheHeaderHoldsTheTitleAndTheCloseButtonWhichOnlyAsksToClose)
{
    makeFrame(false, new ToolBody(Qt::darkCyan, 120, QStringLiteral("panel")));
    EXPECT_EQ(switcher(), nullptr);
    EXPECT_EQ(frame->findChild<ui::controls::CheckBox*>(), nullptr);
    EXPECT_FALSE(frame->hasEnableSwitch());
    EXPECT_TRUE(frame->enabledState()) << "without a switch the panel's object counts as on";
    auto* const title = frame->findChild<ui::controls::PlainText*>(QStringLiteral("toolFrameTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Draw & Blur"));
    ASSERT_NE(closeButton(), nullptr);
    EXPECT_EQ(closeButton()->size(), QSize(30, 30));
    EXPECT_EQ(closeButton()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(frame->findChild<QWidget*>(QStringLiteral("toolFrameSeparator"))->height(), 1);

    // Attached only after makeFrame() has settled, so what the frame emits while being set up is
    // not counted.
    QSignalSpy closes(frame.get(), &WindowToolFrame::requestClose);
    QSignalSpy switches(frame.get(), &WindowToolFrame::requestChangeEnabled);
    ASSERT_TRUE(clickAt(centreOf(closeButton())));
    settle();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(switches.count(), 0);
    EXPECT_TRUE(frame->isVisible()) << "closing is the owner's";
}

// The switch shows the content's enabled state as it comes; a click asks for the other state and flips the switch,
// and what the content then is stays the owner's to decide.
TEST_F(WindowFrameTest, TheSwitchShowsTheContentsStateAndAClickAsksForTheOther)
{
    struct Case
    {
        bool contentEnabled;
        bool asked;
    };
    // For {false, true} the content is disabled, so the switch starts off; the click asks for true
    // and enabledState() turns true, while the content itself is still disabled.
    for (Case const c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.contentEnabled);
        auto* const content = new ToolBody(Qt::darkCyan, 120, QStringLiteral("panel"));
        content->setEnabled(c.contentEnabled);
        makeFrame(true, content);
        ASSERT_NE(switcher(), nullptr);
        EXPECT_EQ(switcher()->size(), QSize(27, 16));
        EXPECT_EQ(frame->enabledState(), c.contentEnabled);
        QSignalSpy closes(frame.get(), &WindowToolFrame::requestClose);
        QSignalSpy switches(frame.get(), &WindowToolFrame::requestChangeEnabled);
        ASSERT_TRUE(clickAt(centreOf(switcher())));
        settle();
        ASSERT_EQ(switches.count(), 1);
        EXPECT_EQ(switches.at(0).at(0).toBool(), c.asked);
        EXPECT_EQ(frame->enabledState(), c.asked);
        EXPECT_EQ(closes.count(), 0);
        EXPECT_EQ(content->isEnabled(), c.contentEnabled) << "the frame leaves the content alone";
    }
}

TEST_F(WindowFrameTest, ReplacingTheContentDeletesTheOldOneOnceBackInTheEventLoop)
{
    // A QPointer turns null when its object is destroyed, so the deletion can be observed without
    // touching freed memory.
    QPointer<QWidget> const first = new ToolBody(Qt::darkCyan, 120, QStringLiteral("first"));
    makeFrame(true, first);
    QPointer<QWidget> const second = new ToolBody(Qt::darkRed, 80, QStringLiteral("second"));
    // The first content is enabled and this one is not, so enabledState() has to change when the
    // content is replaced.
    second->setEnabled(false);
    frame->setContent(second);
    EXPECT_TRUE(first) << "not while the call runs";
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(frame->content(), second.data());
    EXPECT_FALSE(frame->enabledState()) << "the switch follows the new content";
    // Plain processEvents() does not carry out deferred deletes outside a running event loop, so
    // they are sent by hand here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());

    // Setting the content it holds keeps it.
    frame->setContent(second);
    // settle() also flushes deferred deletes, so content wrongly scheduled for deletion by the
    // repeated call would be gone at the next check.
    settle();
    EXPECT_TRUE(second);

    // No content leaves the frame empty.
    frame->setContent(nullptr);
    settle();
    EXPECT_FALSE(second);
    EXPECT_EQ(frame->content(), nullptr);
    EXPECT_EQ(frame->leastPanelHeight(), 0);
    EXPECT_EQ(frame->preferredPanelHeight(), 0);
}

// No tool is registered in the program: every id, the no-tool one included, makes no widget. A registration answers
// while it lives and hands back to the one before.
TEST(ToolWidgetFactory, NoIdMakesAWidgetAndARegistrationAnswersOnlyWhileItLives)
{
    // The range covers every value one byte can hold.
    for (int value = 0; value <= 255; ++value)
        EXPECT_EQ(WidgetFactory::createWidget(WidgetId(value), nullptr), nullptr) << value;

    // Both live on the stack and are declared before the registrations that return their
    // addresses, so they outlive them. The results are only compared, never shown or deleted.
    QWidget outer;
    QWidget inner;
    {
        WidgetFactory::Registration const first(WidgetId::textTool, [&](auto*) { return &outer; });
        EXPECT_EQ(WidgetFactory::createWidget(WidgetId::textTool, nullptr), &outer);
        {
            // Declared in an inner scope so that it ends first: textTool then falls back to
            // &outer, and to null once the first registration ends too. The drawTool check shows
            // that a registration answers for its own id alone.
            WidgetFactory::Registration const second(WidgetId::textTool, [&](auto*) { return &inner; });
            EXPECT_EQ(WidgetFactory::createWidget(WidgetId::textTool, nullptr), &inner);
            EXPECT_EQ(WidgetFactory::createWidget(WidgetId::drawTool, nullptr), nullptr);
        }
        EXPECT_EQ(WidgetFactory::createWidget(WidgetId::textTool, nullptr), &outer);
    }
    EXPECT_EQ(WidgetFactory::createWidget(WidgetId::textTool, nullptr), nullptr);
}

// The tools' numbers are what stored layouts hold: each is one signed byte in a data stream.
TEST(ToolWidgetIds, EachToolStreamsAsItsOneByte)
{
    struct Case
    {
        WidgetId id;
        // Written out as a literal so that renumbering an id fails here: 0x0a is 10, 0x10 is 16,
        // and 0xff is -1 as a signed byte.
        char byte;
    };
    for (Case const c :
         {Case{WidgetId::textTool, '\x0a'}, Case{WidgetId::drawTool, '\x0b'}, Case{WidgetId::timeTool, '\x0e'},
          Case{WidgetId::titleTool, '\x10'}, Case{WidgetId::noWidget, '\xff'}}) {
        SCOPED_TRACE(int(c.id));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << c.id;
        }
        EXPECT_EQ(bytes, QByteArray(1, c.byte));
        QDataStream in(bytes);
        // Starts at 0, which no case uses, so a read that stored nothing would be noticed.
        WidgetId read = WidgetId(0);
        in >> read;
        EXPECT_EQ(read, c.id);
        // Reading more than the one byte would leave ReadPastEnd here.
        EXPECT_EQ(in.status(), QDataStream::Ok);
    }
}

// Receives what QDesktopServices would hand the desktop, per scheme.
class Opened : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Called by name through the string given to setUrlHandler(), so it must stay a slot taking a
    // QUrl, and a rename has to be made in SetUp() as well.
    void open(QUrl const& url) { urls.append(url); }
};

class DummyTest : public ToolFramesTest
{
protected:
    void SetUp() override
    {
        ToolFramesTest::SetUp();
        for (char const* const scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    }

    // URL handlers are registered for the whole process, so they are removed here, before the
    // object they point to goes with the fixture.
    void TearDown() override
    {
        for (char const* const scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        dummy.reset();
        ToolFramesTest::TearDown();
    }

    // A null key leaves the page without a picture; the subtitle may hold HTML links. Calling it
    // again replaces the page and destroys the one before.
    Dummy* makeDummy(QString const& key, QString const& subtitle)
    {
        dummy = std::make_unique<Dummy>();
        dummy->setSVGImage(key);
        dummy->setTitle(QStringLiteral("Nothing here yet"));
        dummy->setSubtitle(subtitle);
        dummy->resize(300, 300);
        dummy->move(80, 80);
        showTopLevel(dummy.get());
        settle();
        return dummy.get();
    }

    QLabel* subtitle() const { return dummy->findChild<QLabel*>(QStringLiteral("dummySubtitle")); }
    QWidget* picture() const { return dummy->findChild<QWidget*>(QStringLiteral("dummyPicture")); }

    // Covers each scheme in the link test's table, the refused ones too, so that a link let
    // through by mistake is recorded instead of starting a program. A new scheme in that table
    // needs an entry here.
    static constexpr char const* schemes[] = {"http", "https", "file", "javascript", "mailto", "ftp", "vezmora"};
    Opened opened;
    std::unique_ptr<Dummy> dummy;
};

TEST_F(DummyTest, AnEmptyKeyShowsNoPictureAndAKeyShowsIt)
{
    makeDummy(QString(), QStringLiteral("text"));
    // The picture's widget exists even without a key; only its visibility changes.
    ASSERT_NE(picture(), nullptr);
    EXPECT_FALSE(picture()->isVisible());
    dummy->setSVGImage(QStringLiteral("tools/favorites/empty_favorites_96_96"));
    settle();
    EXPECT_TRUE(picture()->isVisible());
    EXPECT_EQ(picture()->size(), QSize(96, 96));
    dummy->setSVGImage(QString());
    settle();
    EXPECT_FALSE(picture()->isVisible());
}

// A clicked link of the subtitle leaves for the browser only when it is a web address with a host; any other goes
// nowhere and is reported.
TEST_F(DummyTest, OnlyWebLinksOfTheSubtitleAreOpened)
{
    struct Case
    {
        char const* link;
        bool opened;
    };
    // QUrl lowercases the scheme and host when it parses, so the upper-case link reaches the
    // "https" handler and equals the QUrl built from the same text.
    Case const cases[] = {
        {"https://example.org/help?topic=favorites", true},
        {"http://127.0.0.1:8080/guide", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org/file", false},
        {"vezmora://open", false},
        {"https:///no-host", false},
        {"relative/page.html", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.link);
        // The recorder lives as long as the fixture, so links from the previous case must be
        // cleared; the page and its spy are new in each round.
        opened.urls.clear();
        makeDummy(QString(), QStringLiteral("<a href=\"%1\">Read how</a>").arg(QString::fromLatin1(c.link)));
        QSignalSpy refusals(dummy.get(), &Dummy::linkRefused);
        ASSERT_NE(subtitle(), nullptr);
        // The link is the subtitle's whole text, so the label's centre lies on it.
        ASSERT_TRUE(clickAt(centreOf(subtitle())));
        settle();
        if (c.opened) {
            ASSERT_EQ(opened.urls.size(), 1);
            EXPECT_EQ(opened.urls.front(), QUrl(QString::fromLatin1(c.link)));
            EXPECT_EQ(refusals.count(), 0);
        } else {
            EXPECT_TRUE(opened.urls.isEmpty());
            ASSERT_EQ(refusals.count(), 1) << "the click reached the link";
            // The refusal carries the link as it was written: "relative/page.html" arrives without
            // being resolved against anything.
            EXPECT_EQ(refusals.at(0).at(0).toString(), QString::fromLatin1(c.link));
        }
    }
}

} // namespace tool_frames_test

#include "frames_test.moc"
