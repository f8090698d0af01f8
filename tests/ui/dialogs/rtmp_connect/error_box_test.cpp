// The streaming error box shown for real over a main window on the offscreen screen: its message wrapped in the
// box's width, the help link for web pages only and built from the translated sentence, and its close and OK
// buttons closing it.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/error.h"
#include "ui/helpers/dpi.h"

#include <QLabel>
#include <QTranslator>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace error_box_test {

using namespace dialog_kit;
using ui::dialogs::rtmp_connect::Error;

QString const kMessage = QStringLiteral("Your Twitch channel cannot stream right now.");

ui::controls::PlainText* messageOf(Error& box)
{
    return box.findChild<ui::controls::PlainText*>();
}

QLabel* linkOf(Error& box)
{
    return box.findChild<QLabel*>();
}

int dp(int points)
{
    return ui::helpers::considerDpi(QSize(points, points)).width();
}

// The box laid out at the size its host gives it.
void layOut(Error& box)
{
    box.resize(box.sizeHint());
    box.show();
    QApplication::processEvents();
}

// The sentence of the link in another wording, as a translation may give it.
class Wording : public QTranslator
{
public:
    explicit Wording(QString sentence) : m_sentence(std::move(sentence)) {}
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        if (QLatin1String(context) == QLatin1String("VirtualWebcamsDialog") &&
            QLatin1String(source) == QLatin1String("[Click here] to learn possible solutions."))
            return m_sentence;
        return QString();
    }

private:
    QString m_sentence;
};

class ErrorBox : public DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        loadTheme(test_support::standardThemes()[0]);
    }
};

// Only an http or https address with a host gets the sentence and its link; every other address, an empty one
// included, gives the box without it, and nothing of the address can add markup of its own.
TEST_F(ErrorBox, OnlyAWebPageGetsTheLink)
{
    struct Row
    {
        char const* name;
        QString url;
        char const* href; // null: no link
    } const rows[] = {
        {"https", "https://help.example.org/streaming?x=1", "https://help.example.org/streaming?x=1"},
        {"http", "http://127.0.0.1:8080/help", "http://127.0.0.1:8080/help"},
        {"upper-case scheme", "HTTPS://help.example.org/", "https://help.example.org/"},
        {"quote in the address", "https://help.example.org/a\"onclick=\"x",
         "https://help.example.org/a%22onclick=%22x"},
        {"empty", "", nullptr},
        {"blank", "   ", nullptr},
        {"file", "file:///etc/passwd", nullptr},
        {"javascript", "javascript:alert(1)", nullptr},
        {"a program's scheme", "vezmora://open?x", nullptr},
        {"ftp", "ftp://example.org/help", nullptr},
        {"no host", "https://", nullptr},
        {"relative", "/help/streaming", nullptr},
    };
    auto const theme = application->themeManager()->currentTheme();
    ui::common::State const normal(0, ui::common::VisualState::normal);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Error box(kMessage, row.url);
        ASSERT_NE(messageOf(box), nullptr);
        EXPECT_EQ(messageOf(box)->text(), kMessage);
        QLabel* const link = linkOf(box);
        if (!row.href) {
            EXPECT_EQ(link, nullptr);
            continue;
        }
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->openExternalLinks());
        EXPECT_EQ(link->text().toStdString(),
                  QStringLiteral("<a style=\"color: %1; text-decoration: none;\" href=\"%2\">Click here</a> to learn "
                                 "possible solutions.")
                      .arg(theme->accent().color(normal).name(), QLatin1String(row.href))
                      .toStdString());
        EXPECT_EQ(link->styleSheet(), QStringLiteral("color: %1;").arg(theme->text().color(normal).name()));
        EXPECT_EQ(link->width(), dp(290));
    }
}

// A wording without brackets is shown as it is, without a link; one with markup characters shows them as text.
TEST_F(ErrorBox, ASentenceWithoutBracketsHasNoLink)
{
    struct Row
    {
        char const* name;
        QString sentence;
        QString shown;
    } const rows[] = {
        {"no brackets", "Possible solutions are on our help pages.", "Possible solutions are on our help pages."},
        {"markup", "<b>Help</b> & [more]", "&lt;b&gt;Help&lt;/b&gt; &amp; <a"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Wording wording(row.sentence);
        QCoreApplication::installTranslator(&wording);
        Error box(kMessage, QStringLiteral("https://help.example.org/"));
        QCoreApplication::removeTranslator(&wording);
        QLabel* const link = linkOf(box);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->text().startsWith(row.shown)) << link->text().toStdString();
        if (!row.sentence.contains(QLatin1Char('[')))
            EXPECT_FALSE(link->text().contains(QLatin1String("<a"))) << link->text().toStdString();
    }
}

// The message wraps inside 360 points and the box never grows past 420, however long the message; under the
// message lies the link's 19-point gap, or the 47-point gap alone without a link.
TEST_F(ErrorBox, TheMessageWrapsInsideTheBox)
{
    QString longMessage;
    for (int i = 0; i < 20; ++i)
        longMessage += QStringLiteral("The streaming service refused the request for your broadcast. ");
    QString const unbroken(300, QLatin1Char('W'));
    struct Row
    {
        char const* name;
        QString message;
        QString url;
    } const rows[] = {
        {"short, no link", kMessage, QString()},
        {"long, link", longMessage, QStringLiteral("https://help.example.org/")},
        {"long, no link", longMessage, QString()},
        {"one long word", unbroken, QString()},
        {"empty", QString(), QString()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Error box(row.message, row.url);
        layOut(box);
        ui::controls::PlainText* const text = messageOf(box);
        EXPECT_EQ(text->width(), dp(360));
        EXPECT_LE(box.width(), dp(420));
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the wrapped message is cut";
        if (row.message == longMessage)
            EXPECT_GT(text->height(), 5 * QFontMetrics(text->font()).height()) << "the message wraps";
        int const below = text->geometry().bottom() + 1;
        auto* const ok = buttonWithText(box, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        QRect const okRect(ok->mapTo(&box, QPoint(0, 0)), ok->size());
        EXPECT_TRUE(box.rect().contains(okRect)) << "the OK button lies inside the box";
        QWidget const* const buttonRow = ok->parentWidget();
        if (QLabel* const link = linkOf(box)) {
            EXPECT_EQ(link->geometry().top() - below, dp(19));
            EXPECT_EQ(buttonRow->geometry().top() - (link->geometry().bottom() + 1), dp(47));
        } else {
            EXPECT_EQ(buttonRow->geometry().top() - below, dp(47));
        }
        box.hide();
    }
}

// The OK button and the close cross each close the box and end the modal run.
TEST_F(ErrorBox, OkAndCloseEndTheBox)
{
    struct Row
    {
        char const* name;
        std::function<void(Error&)> action;
    } const rows[] = {
        {"OK", [](Error& box) { click(buttonWithText(box, QStringLiteral("OK"))); }},
        {"close", [](Error& box) { click(box.findChild<ui::controls::IconedButton*>()); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Error box(kMessage, QStringLiteral("https://help.example.org/"));
        bool closed = false;
        runModal<Error>(box, row.action, &closed);
        EXPECT_TRUE(closed);
    }
}

} // namespace error_box_test
