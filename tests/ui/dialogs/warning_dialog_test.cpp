#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/floating_widget.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/dpi.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace dialog_test;
using ui::dialogs::WarningDialog;

using test_support::StandardThemeCase;

using Ink = test_support::InkOnGround;

// The rectangle's most frequent colour is the ground; the ink is the pixel that stands out from it the most, which
// a text's stroke cores and a link's underline reach in full. The rectangle is the widget's; a picture of a screen
// scaled up holds more pixels to it.
Ink measure(QImage const& picture, QRect const& rect)
{
    double const ratio = picture.devicePixelRatio();
    return test_support::inkOnGround(
        picture, QRect((QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize()));
}

// The label showing the text; a rich text may carry a style ahead of it.
QLabel* labelWithText(QWidget const& dialog, QString const& text)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().endsWith(text))
            return label;
    return nullptr;
}

// The window the dialog is shown in: a floating window of its own, or the main window it is laid over.
QWidget* hostWindowOf(QWidget& dialog)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* const window = qobject_cast<ui::controls::FloatingWidget*>(widget))
            if (window->content() == &dialog)
                return window;
    return dialog.window();
}

class WarningDialogTest : public DialogTest
{
protected:
    // A main window of the same size in design points whatever the screen's DPI, as a user's window would be.
    void SetUp() override
    {
        DialogTest::SetUp();
        window->resize(ui::helpers::considerDpi(QSize(640, 480)));
    }

    void loadTheme(StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
    }

    // Runs the look while the dialog is shown by the way the program shows it, then answers it.
    static void whileShown(WarningDialog& dialog, bool inMainWindow, std::function<void()> const& look)
    {
        whileWaiting([&] {
            ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
            QApplication::processEvents();
            look();
            dialog.accept();
        });
        int const result = inMainWindow ? dialog.showInMainWindow(-1) : dialog.showDialog(-1);
        EXPECT_EQ(result, QDialog::Accepted);
    }
};

// The title and the text are set in the theme's own faces, and both and a link read on the dialog's ground in
// either theme: the link is measured from the pixels of a text that is a link alone.
TEST_F(WarningDialogTest, TextsUseTheThemesFontsAndReadOnTheDialogInBothThemes)
{
    QString const title = QStringLiteral("Vezmora was unable to open the presentation");
    QString const link = QStringLiteral("<a href=\"https://help.example.org/presentations\">this guide</a>");
    for (StandardThemeCase const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        loadTheme(theme);
        auto const current = application->themeManager()->currentTheme();
        WarningDialog dialog(title, link);
        QLabel* const titleLabel = labelWithText(dialog, title);
        QLabel* const textLabel = labelWithText(dialog, link);
        ASSERT_NE(titleLabel, nullptr);
        ASSERT_NE(textLabel, nullptr);

        QFont const titleFont = current->titleFont();
        QFont const textFont = current->textFont();
        EXPECT_EQ(titleLabel->font().family().toStdString(), titleFont.family().toStdString());
        EXPECT_EQ(titleLabel->font().pixelSize(), titleFont.pixelSize());
        EXPECT_EQ(titleLabel->font().styleName().toStdString(), titleFont.styleName().toStdString());
        // The text asks for its face by weight, so that a bold run of the rich text can take a heavier one.
        QFontInfo const textFace(textLabel->font());
        EXPECT_EQ(textFace.family().toStdString(), "Roboto") << "the face really in use";
        EXPECT_EQ(textFace.styleName().toStdString(), QFontInfo(textFont).styleName().toStdString());
        EXPECT_EQ(textLabel->font().pixelSize(), textFont.pixelSize());
        QFont bold = textLabel->font();
        bold.setBold(true);
        EXPECT_GT(QFontInfo(bold).weight(), textFace.weight()) << "<strong> is drawn heavier";

        Ink titleInk;
        Ink linkInk;
        whileShown(dialog, false, [&] {
            QImage const shot = picture(dialog);
            test_support::keepPicture(shot, QStringLiteral("warning_link_%1").arg(QLatin1String(theme.name)));
            titleInk = measure(shot, titleLabel->geometry());
            linkInk = measure(shot, textLabel->geometry());
        });
        QColor const ground = current->backgroundLight();
        EXPECT_EQ(linkInk.ground.name().toStdString(), ground.name().toStdString())
            << "the link is measured on the dialog's own ground";
        EXPECT_GE(titleInk.ratio, 4.5) << "title " << titleInk.ink.name().toStdString() << " on "
                                       << titleInk.ground.name().toStdString();
        EXPECT_GE(linkInk.ratio, 4.5) << "link " << linkInk.ink.name().toStdString() << " on "
                                      << linkInk.ground.name().toStdString();
        // The link still stands apart from the plain text: it is drawn in a colour of its own.
        EXPECT_NE(linkInk.ink.name().toStdString(), current->text().normal(0).name().toStdString());
    }
}

// A theme switch while the dialog exists recolours its texts and link at once.
TEST_F(WarningDialogTest, ALiveDialogFollowsAThemeSwitch)
{
    loadTheme(test_support::standardThemes()[0]);
    QString const link = QStringLiteral("<a href=\"https://help.example.org\">help</a>");
    WarningDialog dialog(QString(), link);
    QLabel* const textLabel = labelWithText(dialog, link);
    ASSERT_NE(textLabel, nullptr);
    dialog.resize(dialog.sizeHint());
    Ink const night = measure(picture(dialog), textLabel->geometry());
    loadTheme(test_support::standardThemes()[1]);
    auto const day = application->themeManager()->currentTheme();
    EXPECT_EQ(dialog.text(), link) << "the text reads back as given";
    EXPECT_EQ(textLabel->palette().color(QPalette::WindowText).name().toStdString(),
              day->text().normal(0).name().toStdString());
    Ink const switched = measure(picture(dialog), textLabel->geometry());
    EXPECT_EQ(switched.ground.name().toStdString(), day->backgroundLight().name().toStdString());
    EXPECT_GE(switched.ratio, 4.5) << switched.ink.name().toStdString();
    EXPECT_NE(switched.ink.name().toStdString(), night.ink.name().toStdString())
        << "night's link colour does not read on white";
}

// A long text wraps, and the dialog grows to the height the wrapped text needs at the dialog's width: the text is
// not cut and the OK button lies wholly inside the dialog, which lies wholly inside its window, in either host and
// theme.
TEST_F(WarningDialogTest, ALongWrappedTextKeepsTheButtonInsideTheDialog)
{
    QString text = QStringLiteral("<strong>Vezmora was unable to open the presentation</strong><p>");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Make sure that LibreOffice is up-to-date and that the presentation opens in it. ");
    text += QStringLiteral("For more information, please see <a href=\"https://help.example.org\">this guide</a></p>");
    struct Host
    {
        bool inMainWindow;
        char const* name;
    } const hosts[] = {{false, "own_window"}, {true, "main_window"}};
    for (StandardThemeCase const& theme : test_support::standardThemes()) {
        loadTheme(theme);
        for (Host const& host : hosts) {
            SCOPED_TRACE(std::string(theme.name) + " " + host.name);
            WarningDialog dialog(QString(), text);
            QLabel* const label = labelWithText(dialog, text);
            ASSERT_NE(label, nullptr);
            whileShown(dialog, host.inMainWindow, [&] {
                QWidget* const window = hostWindowOf(dialog);
                test_support::keepPicture(
                    picture(*window),
                    QStringLiteral("warning_long_%1_%2").arg(QLatin1String(theme.name)).arg(QLatin1String(host.name)));
                auto* const ok = dialog.findChild<ui::controls::FlatButton*>();
                ASSERT_NE(ok, nullptr);
                QRect const button(ok->mapTo(&dialog, QPoint(0, 0)), ok->size());
                EXPECT_TRUE(dialog.rect().contains(button)) << "button " << button.y() << "+" << button.height()
                                                            << " in a dialog " << dialog.height() << " high";
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the wrapped text is cut";
                EXPECT_GT(label->height(), 4 * label->fontMetrics().height()) << "the text wraps to many lines";
                QRect const placed(dialog.mapTo(window, QPoint(0, 0)), dialog.size());
                EXPECT_TRUE(window->rect().contains(placed)) << "the dialog lies inside its window";
            });
        }
    }
}

} // namespace
