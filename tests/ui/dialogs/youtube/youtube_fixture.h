#pragma once

// The web video dialog over a main window on the offscreen screen, against the test's web-video resolver (which
// checks the program's signed form) and nginx serving the thumbnails the answers point at.

#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/support/pointer.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/youtube/dialog.h"
#include "ui/dialogs/youtube/info_widget.h"
#include "ui/dialogs/youtube/pages.h"
#include "ui/dialogs/youtube/thumbnail.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTest>
#include <QThreadPool>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace youtube_test {

using namespace dialog_kit;
using ui::dialogs::youtube::Dialog;

// Addresses of the recognised form, and one that is not.
inline QString const kVideo = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
inline QString const kOtherVideo = QStringLiteral("https://youtu.be/abcdefghijk");
inline QString const kNotVideo = QStringLiteral("https://example.org/watch?v=dQw4w9WgXcQ");

enum Page
{
    Start = 0,
    Loading = 1,
    Error = 2,
    InfoPage = 3,
};

// A picture file in a format Qt writes.
inline QByteArray imageBytes(QSize const& size, QColor const& color, char const* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG whose header claims a picture of width by height: nothing but the header is big.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = imageBytes(QSize(4, 4), Qt::red);
    // The signature (8 bytes), then the IHDR chunk: length (4), type (4), width and height (4 each), the rest of its
    // data (5) and its CRC over type and data.
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
    };
    put32(16, width);
    put32(20, height);
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, crc ^ 0xffffffffu);
    return bytes;
}

// The dialog over the main window, with the store of built-in icons the program's start makes (the error page's
// sign is one).
class YoutubeDialogBase : public DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        ui::common::initSvgIconRendererChacher();
    }

    void TearDown() override
    {
        ui::common::deinitSvgIconRendererChacher();
        DialogKitTest::TearDown();
    }
};

class YoutubeTest : public YoutubeDialogBase
{
protected:
    void SetUp() override
    {
        YoutubeDialogBase::SetUp();
        servers = std::make_unique<web_video_servers::WebVideoServers>();
    }

    void TearDown() override
    {
        // Every lookup a test left running ends soon after its dialog went; none may outlive the servers.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        servers.reset();
        test_support::moveCursorAway();
        YoutubeDialogBase::TearDown();
    }

    // Serves the bytes under the path and returns their address.
    QString serve(std::string const& path, QByteArray const& bytes)
    {
        std::filesystem::path const file = servers->nginx.root() / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
        return QString::fromStdString(servers->streamUrl(path));
    }

    // Points the resolver at an answer of these fields.
    void answer(QJsonObject const& fields) { servers->answerText(QJsonDocument(fields).toJson().toStdString()); }

    // A complete answer of a video with a 160 x 90 thumbnail.
    QJsonObject goodAnswer()
    {
        return QJsonObject{{"duration", 3725},
                           {"title", "A test video"},
                           {"description", "<p>First <b>line</b> &amp; more</p>"},
                           {"thumbnailUrl", serve("/thumbs/good.png", imageBytes(QSize(160, 90), QColor(30, 140, 60)))},
                           {"streams", QJsonArray{}}};
    }

    // Lets every page switch asked for so far end: a switch asked for during another starts when that one ends.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            advance(400);
        }
        QApplication::processEvents();
    }

    // Processes events (and moves the animation clock) until the condition holds or the milliseconds pass.
    bool waitUntil(std::function<bool()> const& condition, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::sendPostedEvents();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            advance(50);
        }
        return true;
    }

    static ui::controls::LineEdit* field(Dialog& dialog) { return dialog.findChild<ui::controls::LineEdit*>(); }
    static ui::controls::StackedWidget* pages(Dialog& dialog)
    {
        return dialog.findChild<ui::controls::StackedWidget*>();
    }
    static int page(Dialog& dialog) { return pages(dialog)->currentId(); }
    static bool okEnabled(Dialog& dialog)
    {
        return dialog.findChild<ui::common::DialogButtons*>()->isOkButtonEnabled();
    }
    static ui::dialogs::youtube::Thumbnail* thumbnail(Dialog& dialog)
    {
        return dialog.findChild<ui::dialogs::youtube::Thumbnail*>();
    }

    // Types the text key by key, as the user does, each key to whatever holds the keyboard focus then: the field,
    // which takes the focus by itself half a second after the dialog opened. With pageAtLastKey, the page the last
    // key left is kept there before any event runs: a lookup of a local server can end, and show its page, within
    // the events that follow.
    void type(Dialog& dialog, QString const& text, int* pageAtLastKey = nullptr)
    {
        ASSERT_TRUE(waitFor([&] { return field(dialog)->hasFocus(); })) << "the field has the focus";
        for (QChar const c : text) {
            QWidget* const target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(c));
        }
        if (pageAtLastKey)
            *pageAtLastKey = page(dialog);
        QApplication::processEvents();
    }

    // A click into the field, as the user gives it the focus again (Return and Escape take it away).
    void clickField(Dialog& dialog)
    {
        test_support::pointerClick(field(dialog));
        QApplication::processEvents();
    }

    void clear(Dialog& dialog)
    {
        ASSERT_TRUE(field(dialog)->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QApplication::processEvents();
    }

    // Waits until the lookup for the field's text has ended on the info or the error page.
    bool lookedUp(Dialog& dialog)
    {
        return waitUntil([&] { return page(dialog) == InfoPage || page(dialog) == Error; });
    }

    // A press and release on the thumbnail's badge; the quality menu it opens is handed to the step, which picks
    // an entry or leaves it to be closed.
    void onBadgeMenu(Dialog& dialog, std::function<void(QMenu&)> step)
    {
        auto* const picture = thumbnail(dialog);
        ASSERT_NE(picture, nullptr);
        ASSERT_FALSE(picture->badgeRect().isEmpty()) << "the thumbnail has been painted";
        bool seen = false;
        // The poll holds itself only weakly, and each pending timer holds it: it goes once it has run its course.
        auto const look = std::make_shared<std::function<void()>>();
        *look = [&seen, step, self = std::weak_ptr<std::function<void()>>(look)] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(5, [again = self.lock()] { (*again)(); });
                return;
            }
            seen = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            step(*menu);
            if (menu->isVisible())
                menu->close();
        };
        QTimer::singleShot(0, [look] { (*look)(); });
        QPoint const badge = picture->badgeRect().center();
        test_support::moveCursorTo(picture, badge);
        QTest::mouseClick(picture->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          picture->mapTo(picture->window(), badge));
        EXPECT_TRUE(seen) << "a click on the badge opens the quality menu";
    }

    // Clicks the menu's entry of that text with the pointer, coming in as a hand does.
    static void chooseEntry(QMenu& menu, QString const& text)
    {
        QAction* chosen = nullptr;
        for (QAction* const action : menu.actions())
            if (action->text() == text)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        QPoint const global = menu.mapToGlobal(menu.actionGeometry(chosen).center());
        for (int step = 8; step >= 0; --step) {
            QCursor::setPos(global - QPoint(2 * step, 0));
            QCoreApplication::processEvents();
        }
        QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, Qt::NoModifier, menu.mapFromGlobal(global));
    }

    std::unique_ptr<web_video_servers::WebVideoServers> servers;
};

} // namespace youtube_test
