#include "core/facade/facades.h"
#include "core/facade/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messages/chat_rows_fixture.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/im/messages/date_message_view.h"
#include "ui/im/messages/message_helper.h"
#include "ui/im/messages/text_message.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_messages_test {

using namespace ui::im;

namespace {

// What another X client reads from the clipboard: xclip asks for it while this process serves it from its loop.
QString clipboardOfXclip()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    bool const ended =
        test_support::eventuallyRunningEvents([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
    if (!ended) {
        xclip.kill();
        xclip.waitForFinished(2000);
        return QStringLiteral("(xclip did not end)");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Takes the links the chat opens.
class OpenedLinks : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(QUrl const& url) { opened.append(url); }
};

// Takes dropped text, as another program's window would.
class TextDropTarget : public QWidget
{
public:
    TextDropTarget()
    {
        setAcceptDrops(true);
        resize(200, 150);
    }

    QStringList dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        dropped.append(event->mimeData()->text());
        event->acceptProposedAction();
    }
};

} // namespace

// Rows of a real conversation on an engine signed in as Ann Lee, on an X display of the test's own.
class RowsOnX11 : public ChatRows, protected im_test::MessagingFixture
{
protected:
    RowsOnX11() { messagingFacade = &MessagingFixture::messaging(); }

    static QString stamp(MessagePtr const& message)
    {
        return utcToLocal(message->time(), QStringLiteral("dd.MM.yy hh:mm"), QLocale::system());
    }
};

TEST_F(RowsOnX11, CopiedRowsCarryTheSendersNameAndTime)
{
    ASSERT_NE(qgetenv("DISPLAY"), QByteArray());
    ASSERT_TRUE(signIn());
    MessagePtr const fromB = pushFromB(QStringLiteral("hello from B"), 501, at(2, 9, 41));
    ASSERT_TRUE(fromB);
    MessagePtr const mine =
        textMessage(QStringLiteral("my answer"), true, at(2, 9, 43), QString::fromLatin1(im_test::kMeUserId));
    MessagePtr const stranger =
        textMessage(QStringLiteral("who is this"), false, at(2, 9, 44), QStringLiteral("nobody"));
    show({fromB, stranger, mine});
    view->move(40, 40);
    // Both rows incoming on the left; the drag into other rows selects all three whole.
    dragSelect(charPoint(0, 2), charPoint(1, 2));
    moveHeld(rowRect(2).center());
    release(rowRect(2).center());
    repaint();
    ASSERT_EQ(view->selectionModel()->selectedIndexes().size(), 3);

    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    // The signed-in user's names as the service lists them.
    QString const own = QStringLiteral("Ann Lee");
    EXPECT_EQ(clipboardOfXclip(), QStringLiteral("%1, [%2]\nhello from B\n\nwho is this\n\n%3, [%4]\nmy answer")
                                      .arg(QString::fromLatin1(im_test::kBName), stamp(fromB), own, stamp(mine)));
}

TEST_F(RowsOnX11, LinksAndSelectedTextAreDraggedAsText)
{
    ASSERT_NE(qgetenv("DISPLAY"), QByteArray());
    show({textMessage(QStringLiteral("look at www.example.com please")),
          textMessage(QStringLiteral("pick this word here"))});
    view->move(40, 40);
    TextDropTarget target;
    target.move(view->geometry().right() + 60, 60);
    showTopLevel(&target);
    QPoint const drop = target.mapToGlobal(target.rect().center());

    OpenedLinks links;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &links, "open");
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        test_support::pointerDragSteps(viewport()->mapToGlobal(charPoint(0, 12)), drop)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return target.dropped.size() == 1; }, 10000));
    EXPECT_EQ(target.dropped.at(0), QStringLiteral("www.example.com"));
    EXPECT_TRUE(links.opened.isEmpty()) << "a dragged link is not opened";

    selectWordAt(charPoint(1, 6));
    ASSERT_EQ(delegate->selectedText(), QStringLiteral("this"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([] { return !TextMessage::lineClickPending(); }, 5000));
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        test_support::pointerDragSteps(viewport()->mapToGlobal(charPoint(1, 7)), drop)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return target.dropped.size() == 2; }, 10000));
    EXPECT_EQ(target.dropped.at(1), QStringLiteral("this"));
}

TEST_F(RowsOnX11, DateRowsAreWrittenInTheInterfaceLanguage)
{
    core::facade::Settings& settings = facades().settings();
    int german = -1;
    for (core::facade::Settings::Language const& language : settings.languages())
        if (language.nativeName == QStringLiteral("Deutsch"))
            german = language.value;
    ASSERT_NE(german, -1);
    settings.setLanguage(german);
    EXPECT_EQ(messaging().interfaceLocale().language(), QLocale::German);
    DateMessageView row(delegate.get());
    row.updateSize(dateRow(at(2, 12, 0)), 640);
    EXPECT_EQ(row.dateText(), QStringLiteral("März 02"));
}

} // namespace im_messages_test

#include "message_x11_test.moc"
