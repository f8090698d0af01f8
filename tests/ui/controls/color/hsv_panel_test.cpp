/*
 * Puts a shown HSVPanel through programmatic changes, slider drags, the modal colour dialog, theme
 * changes and a language change. Input goes as mouse events straight to the child box or slider,
 * and the outcome is read back from the panel's signal, its labels and those same children. The
 * dialog tests must queue their answer before they release the mouse on the box, since that call
 * returns only once the dialog has closed. Label texts and colours that follow a queued event are
 * read after the event loop has run.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/color/mouse.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/color/color_box.h"
#include "ui/controls/color/color_channel.h"
#include "ui/controls/color/hsv_panel.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Names the same test main as the VZ_TEST_MAIN(color_widgets) body, which builds the QApplication
// and sets the settings names before the tests run.
VZ_USE_TEST_MAIN(color_widgets);

namespace {

using test_support::moveHeld;
using test_support::press;
using test_support::release;
using ui::controls::ColorBox;
using ui::controls::ColorChannel;
using ui::controls::HSVPanel;
using ui::controls::PlainText;

// Answers the colour dialog that the panel opens modally: once the dialog runs its own event loop, the answer
// picks a colour and accepts, or cancels.
void answerColorDialog(std::function<void(QColorDialog&)> answer)
{
    // On the heap because this function returns before the dialog exists; the timer has to live on
    // into the dialog's event loop and deletes itself there.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // A tick that finds no colour dialog leaves the timer running, so the search is repeated
        // every 10 ms until one is the active modal widget.
        if (!dialog)
            return;
        // Stopped before the answer runs, so a dialog is answered once even if the answer spins
        // the event loop. deleteLater rather than delete, because this lambda and its captured
        // answer belong to the timer's connection and are still in use.
        timer->stop();
        timer->deleteLater();
        answer(*dialog);
    });
    timer->start();
}

// Holds a shown 200 x 60 panel and its children, looked up by type. The children belong to the
// panel, so labels, box and hue dangle as soon as a test resets the panel.
class HSVPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        panel = std::make_unique<HSVPanel>();
        panel->resize(200, 60);
        panel->show();
        // Lets the show and the layout settle, since the tests read geometry and send positions
        // computed from widths.
        QApplication::processEvents();
        labels = panel->findChildren<PlainText*>();
        box = panel->findChild<ColorBox*>();
        hue = panel->findChild<ColorChannel*>();
    }

    // Tells the two labels apart by the leading '#' of a colour name, not by their order among the
    // children. Gives nullptr if no label matches, so check it before use.
    PlainText* nameLabel() const
    {
        for (auto* label : labels) {
            if (label->text().startsWith(QLatin1Char('#')))
                return label;
        }
        return nullptr;
    }

    PlainText* titleLabel() const
    {
        for (auto* label : labels) {
            if (!label->text().startsWith(QLatin1Char('#')))
                return label;
        }
        return nullptr;
    }

    // Declared before the panel so that it is destroyed after it: members go in reverse order.
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<HSVPanel> panel;
    QList<PlainText*> labels;
    ColorBox* box = nullptr;
    ColorChannel* hue = nullptr;
};

TEST_F(HSVPanelTest, IsBuiltOfTitleNameColourBoxAndHueSlider)
{
    ASSERT_EQ(labels.size(), 2);
    ASSERT_TRUE(box);
    ASSERT_TRUE(hue);
    EXPECT_EQ(hue->type(), ui::controls::ColorChannelType::Hue);
    ASSERT_TRUE(titleLabel());
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Color"));
    ASSERT_TRUE(nameLabel());
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("#000000"));
    EXPECT_EQ(box->size(), QSize(24, 16));
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
    // QRect::bottom() is the last row inside the box, hence the further 1. A box from 0 with
    // height 16 has its bottom at 15; a slider starting at 26 then gives 26 - 15 - 1 = 10 free
    // rows.
    EXPECT_GE(hue->geometry().top() - box->geometry().bottom() - 1, 10) << "10 points between the rows";
    EXPECT_GT(box->geometry().left(), nameLabel()->geometry().right()) << "the box sits right of the name";

    auto const theme = application->themeManager()->currentTheme();
    EXPECT_EQ(titleLabel()->textColor(), theme->text().hover(0));
    EXPECT_EQ(nameLabel()->textColor(), theme->textAccent().disabled(0));
    test_support::keepWidgetPicture(*panel, QStringLiteral("hsv_panel"));
}

TEST_F(HSVPanelTest, SetCurrentColorShowsTheColourEverywhereSilently)
{
    QSignalSpy spy(panel.get(), &HSVPanel::colorChanged);
    // The alpha is not opaque on purpose: it has to survive in the panel, the slider and the box,
    // yet stay out of the name.
    QColor const colour(0x12, 0xab, 0xef, 90);
    panel->setCurrentColor(colour);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel->currentColor(), colour);
    EXPECT_EQ(hue->currentColor(), colour);
    EXPECT_EQ(box->color(), colour);
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("#12ABEF")) << "upper case, without alpha";
}

TEST_F(HSVPanelTest, DraggingTheHueReportsIntermediateThenFinal)
{
    panel->setCurrentColor(QColor(255, 0, 0, 128));
    QSignalSpy spy(panel.get(), &HSVPanel::colorChanged);
    // The hue runs over the width less 6 at either end, so a fraction f lies at x = 6 + span * f.
    // A slider 212 wide has a span of 200, and hue 0.75 is then at x = 156.
    int const span = hue->width() - 12;
    press(*hue, QPointF(6 + span * 0.25, 6));
    moveHeld(*hue, QPointF(6 + span * 0.5, 6));
    moveHeld(*hue, QPointF(6 + span * 0.75, 6));
    release(*hue, QPointF(6 + span * 0.75, 6));

    ASSERT_EQ(spy.count(), 4);
    // The flag is true for an intermediate colour. The press reports a final one, both moves
    // report intermediate ones, and the release closes the drag with a final one.
    bool const flags[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(spy.at(i).at(1).toBool(), flags[i]) << i;
    QColor const last = spy.at(3).at(0).value<QColor>();
    EXPECT_EQ(last, spy.at(2).at(0).value<QColor>()) << "the release repeats the last move's colour";
    EXPECT_NEAR(last.hsvHueF(), 0.75, 0.01);
    EXPECT_EQ(last.alpha(), 128) << "the hue keeps the alpha";
    EXPECT_EQ(panel->currentColor(), last);
    EXPECT_EQ(box->color(), last);
    EXPECT_EQ(nameLabel()->text(), last.name().toUpper());
    test_support::keepWidgetPicture(*panel, QStringLiteral("hsv_panel_dragged"));
}

// A colour from the dialog need not be fully saturated: it stays as chosen, and the slider shows no handle.
TEST_F(HSVPanelTest, ColourChosenInTheDialogIsTakenAsFinal)
{
    QSignalSpy spy(panel.get(), &HSVPanel::colorChanged);
    QColor const chosen(100, 150, 200);
    QColor initial;
    // Capturing the locals by reference is sound here because the release below comes back only
    // after the dialog has been answered.
    answerColorDialog([&](QColorDialog& dialog) {
        initial = dialog.currentColor();
        dialog.setCurrentColor(chosen);
        dialog.accept();
    });
    release(*box, QPointF(5, 5), Qt::LeftButton);

    EXPECT_EQ(initial, QColor(Qt::white)) << "the dialog starts at white";
    ASSERT_EQ(spy.count(), 1);
    // Compared through rgb(), which looks at the 8-bit channels alone, so neither alpha nor the
    // colour's internal representation plays a part.
    EXPECT_EQ(spy.at(0).at(0).value<QColor>().rgb(), chosen.rgb());
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_EQ(panel->currentColor().rgb(), chosen.rgb());
    EXPECT_EQ(box->color().rgb(), chosen.rgb());
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("#6496C8"));
    // The chosen colour has a saturation of (200 - 100) / 200 = 0.5, which has no place on the hue
    // strip; the slider then reports -1 as its value.
    EXPECT_EQ(hue->currentValue(), -1.0);
    test_support::keepWidgetPicture(*panel, QStringLiteral("hsv_panel_unsaturated"));
}

TEST_F(HSVPanelTest, CancellingTheDialogChangesNothing)
{
    panel->setCurrentColor(QColor(Qt::green));
    QSignalSpy spy(panel.get(), &HSVPanel::colorChanged);
    answerColorDialog([](QColorDialog& dialog) {
        // A colour is set before the rejection, so that a panel which read the dialog's colour
        // without regard to its result would turn blue and fail.
        dialog.setCurrentColor(Qt::blue);
        dialog.reject();
    });
    release(*box, QPointF(5, 5), Qt::RightButton);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel->currentColor(), QColor(Qt::green));
}

// The panel may go while the modal dialog runs (its popup closes when the dialog takes the focus): the colour
// chosen then has nowhere to go, and nothing may touch the panel that is gone.
TEST_F(HSVPanelTest, PanelDeletedWhileTheDialogIsOpenTakesNoColour)
{
    int reports = 0;
    QObject::connect(panel.get(), &HSVPanel::colorChanged, [&reports] { ++reports; });
    // A QPointer turns null when its object is destroyed, whereas the plain box pointer would go
    // on holding the old address. It proves that the box really went with the panel.
    QPointer<ColorBox> const watchedBox = box;
    answerColorDialog([this](QColorDialog& dialog) {
        // Destroys the panel, and the box whose mouse release is still being handled further up
        // the stack. The dialog is used right after this, so it must not be owned by the panel.
        panel.reset();
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    release(*box, QPointF(5, 5), Qt::LeftButton);
    EXPECT_TRUE(watchedBox.isNull());
    EXPECT_EQ(reports, 0);
}

// The title and the name take their fonts and colours again from the new theme, once the queued change arrives.
TEST_F(HSVPanelTest, FollowsAThemeChange)
{
    // Day, night and day again check the change in both directions, and leave the day theme in
    // place for the picture kept after the loop.
    ui::common::theme::ThemeManager* const themes = application->themeManager();
    for (QString const& path :
         {QStringLiteral(":/themes/standard-day.json"), QStringLiteral(":/themes/standard-night.json"),
          QStringLiteral(":/themes/standard-day.json")}) {
        themes->load(path);
        QApplication::processEvents();
        auto const theme = themes->currentTheme();
        EXPECT_EQ(titleLabel()->textColor(), theme->text().hover(0)) << path.toStdString();
        EXPECT_EQ(titleLabel()->font().toString(), theme->titleFont().toString()) << path.toStdString();
        // The muted accent text reads on the night theme's grounds; on the day theme's light ones the name takes
        // the theme's dark text.
        bool const day = path.contains(QStringLiteral("day"));
        EXPECT_EQ(nameLabel()->textColor(), day ? theme->text().hover(0) : theme->textAccent().disabled(0))
            << path.toStdString();
        EXPECT_EQ(nameLabel()->font().toString(), theme->textFont().toString()) << path.toStdString();
    }
    test_support::keepWidgetPicture(*panel, QStringLiteral("hsv_panel_day"));
}

// A translator that knows the title in the "Mix" context, installed while the panel is shown.
class MixTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded file counts as empty, and installTranslator sends no
    // LanguageChange event for an empty one; the title would then keep its old text.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        if (QLatin1String(context) == QLatin1String("Mix") && QLatin1String(source) == QLatin1String("Color"))
            return QStringLiteral("Farbe");
        // A null string means "not known here": Qt goes on to the next translator and finally
        // falls back to the source text.
        return QString();
    }
};

TEST_F(HSVPanelTest, TranslatesTheTitleOnALanguageChange)
{
    MixTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The application posts the language change to its top-level widgets, so the title is renewed
    // only when the event loop runs. The same holds after the removal below.
    QApplication::processEvents();
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Farbe"));
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Color"));
}

} // namespace
