#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/colors.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::PlainText;

// The strongest alpha in a column range of the picture: how much of the text shows there.
int plainTextMaxAlpha(QImage const& image, int fromX, int toX)
{
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    return strongest;
}

// Counts the layout requests a label's parent gets, which is how updateGeometry() reaches it.
class PlainTextLayoutRequests : public QObject
{
public:
    explicit PlainTextLayoutRequests(QWidget* parent) { parent->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++requests;
        return false;
    }

    int requests = 0;
};

// A widget that counts the clicks it gets, to see what a label lets through.
class PlainTextClickTarget : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// At 72 DPI a design point is a pixel.
class PlainTextTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    // The top-level window holding a label with that text, other than the window given.
    static QWidget* plainTextBalloonWith(QString const& text, QWidget const* besides)
    {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            if (window == besides)
                continue;
            for (PlainText* const label : window->findChildren<PlainText*>())
                if (label->text() == text)
                    return window;
        }
        return nullptr;
    }
};

TEST_F(PlainTextTest, StartsBlackAtTheTopLeftInTheMediumFontAndLetsTheMouseThrough)
{
    PlainText label(nullptr);
    EXPECT_EQ(label.textColor(), QColor(Qt::black));
    EXPECT_EQ(label.alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(label.font(), ui::fonts::medium(9));
    EXPECT_FALSE(label.wordWrap());
    EXPECT_FALSE(label.hasHeightForWidth());
    EXPECT_EQ(label.contentsMargins(), QMargins());
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(label.sizePolicy(), QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum, QSizePolicy::Label));

    PlainText const withText(QStringLiteral("Scenes"), nullptr);
    EXPECT_EQ(withText.text(), QStringLiteral("Scenes"));
    EXPECT_EQ(withText.sizePolicy(), QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));

    std::unique_ptr<PlainText> const title(PlainText::createWidgetTitle());
    EXPECT_EQ(title->parent(), nullptr);
    EXPECT_EQ(title->textColor(), ui::common::colors::widgetTitleColor());
    EXPECT_EQ(title->font(), ui::fonts::widgetTitlePx(12_dpy));
    EXPECT_EQ(title->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
}

TEST_F(PlainTextTest, ClicksPassThroughALabelWithoutATooltipAndItNeverHovers)
{
    // The label lies over a sibling, as a caption over a button; the window finds what gets the click.
    QWidget window;
    window.resize(120, 40);
    auto* const target = new PlainTextClickTarget;
    target->setParent(&window);
    target->setGeometry(0, 0, 120, 40);
    auto* const label = new PlainText(QStringLiteral("Record"), &window);
    label->setGeometry(0, 0, 120, 40);
    QSignalSpy hoverChanges(label, &PlainText::isHoveredChanged);
    showTopLevel(&window);

    test_support::pointerClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(target->presses, 1);
    EXPECT_FALSE(label->isHovered());
    EXPECT_EQ(hoverChanges.count(), 0);

    // With a tool tip the label takes the pointer itself.
    label->setToolTip(QStringLiteral("Start recording"));
    test_support::pointerClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(61, 20));
    EXPECT_EQ(target->presses, 1);
    EXPECT_TRUE(label->isHovered());
}

TEST_F(PlainTextTest, ATooltipMakesTheLabelHoverAndShowsWhileThePointerIsOverIt)
{
    QWidget window;
    window.resize(200, 80);
    auto* const label = new PlainText(QStringLiteral("Stream"), &window);
    label->setGeometry(10, 10, 100, 30);
    label->setToolTip(QStringLiteral("Start streaming"));
    label->setToolTipMargins(QMargins(0, 0, 0, 4));
    EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    QSignalSpy hoverChanges(label, &PlainText::isHoveredChanged);
    showTopLevel(&window);

    test_support::moveCursorTo(label);
    EXPECT_TRUE(label->isHovered());
    EXPECT_EQ(hoverChanges.count(), 1);
    QWidget* const balloon = plainTextBalloonWith(QStringLiteral("Start streaming"), &window);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    // Below the label, moved down by the bottom margin.
    EXPECT_EQ(balloon->geometry().top(), label->mapToGlobal(QPoint(0, label->height())).y() + 4);
    test_support::keepWidgetPicture(*balloon, QStringLiteral("plain_text_tooltip"));

    test_support::moveCursorTo(&window, QPoint(190, 70));
    EXPECT_FALSE(label->isHovered());
    EXPECT_EQ(hoverChanges.count(), 2);
    EXPECT_FALSE(balloon->isVisible());

    // Hiding the label while its tool tip is shown takes the tool tip with it.
    test_support::moveCursorTo(label);
    ASSERT_TRUE(balloon->isVisible());
    label->hide();
    EXPECT_FALSE(balloon->isVisible());
    label->show();

    // An empty text removes the tool tip: the label is a mere picture again.
    label->setToolTip(QString());
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(plainTextBalloonWith(QStringLiteral("Start streaming"), &window), nullptr);
    label->setToolTipMargins(QMargins(1, 1, 1, 1)); // nothing to pass them to, no crash
}

TEST_F(PlainTextTest, OnlyARealChangeReachesTheLayoutOrThePaint)
{
    QWidget window;
    window.resize(200, 40);
    auto* const label = new PlainText(QStringLiteral("Scenes"), &window);
    label->setGeometry(0, 0, 200, 40);
    showTopLevel(&window);
    PlainTextLayoutRequests layout(&window);
    test_support::PaintCounter paints(label);

    label->setText(QStringLiteral("Scenes"));
    label->setTextColor(Qt::black);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
    label->setFont(label->font());
    QApplication::processEvents();
    EXPECT_EQ(layout.requests, 0);
    EXPECT_EQ(paints.paints, 0);

    label->setText(QStringLiteral("Templates"));
    QApplication::processEvents();
    EXPECT_EQ(layout.requests, 1);
    EXPECT_EQ(paints.paints, 1);

    // A font changes the geometry only: the label is repainted when its host lays it out again.
    label->setFont(ui::fonts::medium(14));
    QApplication::processEvents();
    EXPECT_EQ(layout.requests, 2);
    EXPECT_EQ(paints.paints, 1);

    label->setTextColor(Qt::red);
    QApplication::processEvents();
    EXPECT_EQ(paints.paints, 2);
    label->setAlignment(Qt::AlignRight);
    QApplication::processEvents();
    EXPECT_EQ(paints.paints, 3);
    EXPECT_EQ(layout.requests, 2);
}

// Repainting a label over a changing picture lays its text out once, not once per paint; what changes where or
// how the text lies lays it out again, and a colour does not.
TEST_F(PlainTextTest, RepaintsLayTheTextOutOnlyAfterItsLayoutChanged)
{
    struct Step
    {
        char const* name;
        std::function<void(PlainText*)> change;
        int layouts;
    };
    std::vector<Step> const steps = {
        {"repaints alone", [](PlainText*) {}, 0},
        {"colour", [](PlainText* label) { label->setTextColor(Qt::red); }, 0},
        {"text", [](PlainText* label) { label->setText(QStringLiteral("Templates")); }, 1},
        {"font", [](PlainText* label) { label->setFont(ui::fonts::medium(14)); }, 1},
        {"width", [](PlainText* label) { label->resize(150, 40); }, 1},
        {"height alone", [](PlainText* label) { label->resize(150, 30); }, 0},
        {"wrapping", [](PlainText* label) { label->setWordWrap(true); }, 1},
        {"alignment", [](PlainText* label) { label->setAlignment(Qt::AlignRight); }, 1},
    };
    QWidget window;
    window.resize(200, 40);
    auto* const label = new PlainText(QStringLiteral("Scenes"), &window);
    label->setGeometry(0, 0, 200, 40);
    showTopLevel(&window);
    label->repaint();
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        int const before = label->textLayouts();
        step.change(label);
        for (int i = 0; i < 5; ++i)
            label->repaint();
        EXPECT_EQ(label->textLayouts() - before, step.layouts);
    }
}

TEST_F(PlainTextTest, ATooLongLineFadesOutOrEndsWithAnEllipsis)
{
    PlainText label(QStringLiteral("Broadcasting to three destinations at once"), nullptr);
    label.setTextColor(Qt::black);
    QSignalSpy elidedChanges(&label, &PlainText::renderedTextElidedChanged);
    label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
    int const w = label.width();

    QImage const faded = test_support::paintedAlone(label);
    EXPECT_FALSE(label.isRenderedTextElided());
    EXPECT_EQ(elidedChanges.count(), 0);
    // The letters run to the end but grow faint there.
    EXPECT_GT(plainTextMaxAlpha(faded, w / 4, w / 2), 200);
    int const atTheEnd = plainTextMaxAlpha(faded, w - 3, w);
    EXPECT_LT(atTheEnd, 100);
    test_support::keepPicture(faded, QStringLiteral("plain_text_faded"));

    label.setElidedText(true);
    QImage const elided = test_support::paintedAlone(label);
    EXPECT_TRUE(label.isRenderedTextElided());
    ASSERT_EQ(elidedChanges.count(), 1);
    EXPECT_TRUE(elidedChanges.at(0).at(0).toBool());
    // The ellipsis is drawn at full strength, not faded.
    EXPECT_GT(plainTextMaxAlpha(elided, w / 2, w), atTheEnd);
    test_support::keepPicture(elided, QStringLiteral("plain_text_elided"));

    // Painting again reports nothing new; room for the whole text does.
    test_support::paintedAlone(label);
    EXPECT_EQ(elidedChanges.count(), 1);
    label.resize(label.sizeHint());
    test_support::paintedAlone(label);
    EXPECT_FALSE(label.isRenderedTextElided());
    ASSERT_EQ(elidedChanges.count(), 2);
    EXPECT_FALSE(elidedChanges.at(1).at(0).toBool());
}

TEST_F(PlainTextTest, ADisabledLabelIsDrawnAtItsDisabledOpacity)
{
    PlainText label(QStringLiteral("Mute"), nullptr);
    label.resize(label.sizeHint());
    int const enabled = plainTextMaxAlpha(test_support::paintedAlone(label), 0, label.width());
    ASSERT_EQ(enabled, 255);

    label.setEnabled(false);
    QImage const dimmed = test_support::paintedAlone(label);
    EXPECT_NEAR(plainTextMaxAlpha(dimmed, 0, label.width()), 0.4 * 255, 2);
    test_support::keepPicture(dimmed, QStringLiteral("plain_text_disabled"));

    label.setDisabledOpacity(1.0);
    EXPECT_EQ(plainTextMaxAlpha(test_support::paintedAlone(label), 0, label.width()), 255);

    // draw() paints the same picture onto another painter, at the place given.
    label.setDisabledOpacity(0.4);
    QImage drawn(label.size() + QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        label.draw(&painter, QRect(QPoint(10, 10), label.size()));
        EXPECT_EQ(painter.opacity(), 1.0) << "the caller's painter is left as it was";
    }
    QImage const shifted = drawn.convertToFormat(QImage::Format_ARGB32).copy(QRect(QPoint(10, 10), label.size()));
    EXPECT_EQ(shifted, dimmed);
}

TEST_F(PlainTextTest, SizesFollowTheTextAndTheMargins)
{
    QString const text = QStringLiteral("Add a source to the scene");
    PlainText label(text, nullptr);
    label.setContentsMargins(3, 4, 5, 6);
    QFontMetrics const metrics(label.font());
    QSize const line = metrics.boundingRect(QRect(0, 0, 4800, 0), Qt::TextSingleLine | Qt::AlignLeft, text).size();
    EXPECT_EQ(label.sizeHint(), line + QSize(8, 10));
    // Unwrapped, the whole line is the least it takes.
    EXPECT_EQ(label.minimumSizeHint(), line + QSize(8, 10));

    label.setWordWrap(true);
    EXPECT_TRUE(label.hasHeightForWidth());
    EXPECT_TRUE(label.sizePolicy().hasHeightForWidth());
    // Wrapped, the widest word is the least width; the height stays that of the text at its widest.
    int const widestWord = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::TextWordWrap | Qt::AlignLeft, text).width();
    EXPECT_EQ(label.minimumSizeHint(), QSize(widestWord + 8, line.height() + 10));

    // The height for a width is that of the text wrapped inside the side margins, where it is drawn.
    int const width = line.width() / 2 + 8;
    int const wrapped =
        metrics.boundingRect(QRect(0, 0, width - 8, 0), Qt::TextWordWrap | Qt::AlignLeft, text).height();
    ASSERT_GT(wrapped, line.height());
    EXPECT_EQ(label.heightForWidth(width), wrapped + 10);

    // Given a fixed width, a wrapped label hints the height it takes there.
    label.setFixedWidth(width);
    EXPECT_EQ(label.sizeHint().height(), wrapped + 10);

    label.setWordWrap(false);
    EXPECT_FALSE(label.sizePolicy().hasHeightForWidth());
}

TEST_F(PlainTextTest, AWrappedLabelInALayoutShowsAllItsLines)
{
    QWidget window;
    auto* const label =
        new PlainText(QStringLiteral("The stream is being sent to three destinations at once"), &window);
    label->setWordWrap(true);
    label->setContentsMargins(10, 7, 10, 6);
    label->setTextColor(Qt::black);
    label->resize(140, label->heightForWidth(140));
    QImage const picture = test_support::paintedAlone(*label);
    // The last text row is drawn at full strength: nothing was faded out at the bottom.
    int lastRow = -1;
    for (int y = 0; y < picture.height(); ++y)
        if (plainTextMaxAlpha(picture.copy(0, y, picture.width(), 1), 0, picture.width()) > 0)
            lastRow = y;
    ASSERT_GT(lastRow, 0);
    EXPECT_LT(lastRow, picture.height() - 6 + 1);
    int strongestLow = 0;
    for (int y = lastRow - 4; y <= lastRow; ++y)
        strongestLow = std::max(strongestLow, plainTextMaxAlpha(picture.copy(0, y, picture.width(), 1), 0, 140));
    EXPECT_EQ(strongestLow, 255);
    test_support::keepPicture(picture, QStringLiteral("plain_text_wrapped"));
}

} // namespace
