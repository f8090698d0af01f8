#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/ui/controls/text_edits/text_edits_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/title_line_edit.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::LineEdit;
using ui::controls::TitleLineEdit;

class TitleLineEditTest : public test_support::TextEditsFixture
{
protected:
    void SetUp() override
    {
        TextEditsFixture::SetUp();
        title = new TitleLineEdit();
        title->setFixedSize(200, 24);
        title->setText(QStringLiteral("My scene"));
        place(title);
        changed = std::make_unique<QSignalSpy>(title, &TitleLineEdit::titleTextChanged);
    }

    void TearDown() override
    {
        changed.reset();
        TextEditsFixture::TearDown();
    }

    // The title's background, right of its short text.
    QColor ground(QImage const& picture) const { return picture.pixelColor(picture.width() - 3, picture.height() / 2); }

    // How far the underline's row stands out from the title's background, between the rounded corners: 0 without
    // the underline.
    int underlineInk() const
    {
        QImage const picture = title->grab().toImage();
        QColor const back = ground(picture);
        int const y = title->height() - 2;
        int ink = 0;
        for (int x = 8; x < picture.width() - 8; ++x) {
            QColor const c = picture.pixelColor(x, y);
            ink +=
                std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue());
        }
        return ink;
    }

    void focusTitle()
    {
        title->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(title->hasFocus());
    }

    // What the application does while a popup is up over the focused title (its own menu, say): the title keeps
    // the focus and is only told that the popup has the keyboard for a while.
    void popupOverTitle()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(title, &out);
        ASSERT_TRUE(title->hasFocus());
        QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(title, &in);
    }

    TitleLineEdit* title = nullptr;
    std::unique_ptr<QSignalSpy> changed;
};

TEST_F(TitleLineEditTest, HoverFadesTheUnderlineInAndOut)
{
    EXPECT_EQ(underlineInk(), 0) << "an idle title reads as a label";
    EXPECT_EQ(title->grab().toImage().pixelColor(100, 4),
              application->themeManager()->currentTheme()->backgroundLight())
        << "on the theme's light background";
    test_support::keepWidgetPicture(*title, QStringLiteral("title_line_edit_idle"));

    sendEnter(title);
    stepAt(m_now + 150);
    int const halfway = underlineInk();
    stepAt(m_now + 150);
    int const full = underlineInk();
    EXPECT_GT(halfway, 0);
    EXPECT_GT(full, halfway) << "in over 300 ms";
    test_support::keepWidgetPicture(*title, QStringLiteral("title_line_edit_hovered"));

    title->setTextCursorPosition(5);
    sendLeave(title);
    EXPECT_EQ(title->textCursorPosition(), 0) << "leaving puts the cursor at the start";
    stepAt(m_now + 150);
    EXPECT_LT(underlineInk(), full);
    stepAt(m_now + 150);
    EXPECT_EQ(underlineInk(), 0);
}

TEST_F(TitleLineEditTest, WhileEditingThePointerLeavesTheUnderlineAlone)
{
    focusTitle();
    stepAt(m_now + 300);
    int const shown = underlineInk();
    EXPECT_GT(shown, 0) << "the focus shows the underline";
    sendLeave(title);
    stepAt(m_now + 300);
    EXPECT_EQ(underlineInk(), shown);
    sendEnter(title);
    stepAt(m_now + 300);
    EXPECT_EQ(underlineInk(), shown);
    test_support::keepWidgetPicture(*title, QStringLiteral("title_line_edit_editing"));

    sendLeave(title);
    other->setFocus();
    QApplication::processEvents();
    stepAt(m_now + 300);
    EXPECT_EQ(underlineInk(), 0) << "the end of the edit hides it";
}

TEST_F(TitleLineEditTest, EndingAnEditReportsOnlyARealChange)
{
    struct
    {
        char const* what;
        QString typed;  // typed over the selected title; empty: the title is deleted
        Qt::Key endKey; // Qt::Key_unknown: the focus goes elsewhere
        char const* expectedText;
        int reports;
    } const cases[] = {
        {"unchanged, Return", QStringLiteral("My scene"), Qt::Key_Return, "My scene", 0},
        {"emptied, Return", QString(), Qt::Key_Return, "My scene", 0},
        {"emptied, focus lost", QString(), Qt::Key_unknown, "My scene", 0},
        {"changed, Enter", QStringLiteral("Intro"), Qt::Key_Enter, "Intro", 1},
        {"changed, focus lost", QStringLiteral("Outro"), Qt::Key_unknown, "Outro", 1},
    };
    QSignalSpy entered(title, &LineEdit::enterPressed);
    for (auto const& c : cases) {
        title->setText(QStringLiteral("My scene"));
        changed->clear();
        focusTitle();
        title->selectAll();
        if (c.typed.isEmpty())
            QTest::keyClick(title, Qt::Key_Delete);
        else
            QTest::keyClicks(title, c.typed);
        if (c.endKey == Qt::Key_unknown) {
            other->setFocus();
            QApplication::processEvents();
        } else {
            QTest::keyClick(title, c.endKey);
        }
        EXPECT_FALSE(title->hasFocus()) << c.what;
        EXPECT_EQ(title->text(), QString::fromUtf8(c.expectedText)) << c.what;
        ASSERT_EQ(changed->count(), c.reports) << c.what;
        if (c.reports) {
            EXPECT_EQ(changed->front().front().toString(), QString::fromUtf8(c.expectedText)) << c.what;
        }
    }
    EXPECT_EQ(entered.count(), 0) << "Return ends the edit of a title instead of reporting Enter";
}

TEST_F(TitleLineEditTest, APopupOverTheTitleDoesNotEndTheEdit)
{
    // The user empties the title and opens its menu to paste: the old title must not come back under the paste,
    // nor the edit be reported halfway, nor the cursor leave the place the user gave it.
    focusTitle();
    stepAt(m_now + 300);
    int const shown = underlineInk();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    popupOverTitle();
    QGuiApplication::clipboard()->setText(QStringLiteral("Clip"));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), QStringLiteral("Clip"));
    EXPECT_EQ(changed->count(), 0) << "still editing";
    stepAt(m_now + 300);
    EXPECT_EQ(underlineInk(), shown) << "the underline stays";

    title->setTextCursorPosition(2);
    popupOverTitle();
    QTest::keyClick(title, Qt::Key_X);
    EXPECT_EQ(title->text(), QStringLiteral("Clxip"));
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_EQ(changed->count(), 1) << "the change is reported once, when the edit ends";
    EXPECT_EQ(changed->front().front().toString(), QStringLiteral("Clxip"));
}

TEST_F(TitleLineEditTest, ReadonlyTitleShowsNoUnderlineAndKeepsNoEdit)
{
    title->setReadonly(true);
    sendEnter(title);
    stepAt(m_now + 300);
    EXPECT_EQ(underlineInk(), 0);
    focusTitle();
    stepAt(m_now + 300);
    EXPECT_EQ(underlineInk(), 0);
    test_support::keepWidgetPicture(*title, QStringLiteral("title_line_edit_readonly"));
    title->setText(QStringLiteral("Renamed by the program"));
    QTest::keyClick(title, Qt::Key_Return);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(title->text(), QStringLiteral("Renamed by the program"));

    // Made read-only in the middle of an edit and editable again: the next edit starts from the text it finds.
    title->setReadonly(false);
    focusTitle();
    title->setReadonly(true);
    other->setFocus();
    QApplication::processEvents();
    title->setText(QStringLiteral("Renamed again"));
    title->setReadonly(false);
    focusTitle();
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(changed->count(), 0) << "an edit that changed nothing";
    EXPECT_EQ(title->text(), QStringLiteral("Renamed again"));
}

// The title lies on the theme's light background, white in the day theme, in every state the title shows itself
// in; its text reads on that background at rest, under the pointer and while edited, and the underline is seen in
// front of the field's focus look.
TEST_F(TitleLineEditTest, TitleReadsOnTheThemesBackground)
{
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QColor const background = application->themeManager()->currentTheme()->backgroundLight();
        for (int id : {LineEdit::normalStateId(), LineEdit::focusStateId(), LineEdit::readonlyStateId()})
            for (auto visual : {VisualState::normal, VisualState::hover, VisualState::pressed})
                EXPECT_EQ(title->backgroundColors().color(State(id, visual)), background) << id;

        // The text's rows, clear of the rounded corners and of the underline.
        QRect const textArea(4, 3, title->width() - 8, title->height() - 8);
        auto const check = [&](char const* state) {
            SCOPED_TRACE(state);
            QImage const picture = title->grab().toImage();
            test_support::keepPicture(picture, QStringLiteral("title_line_edit_%1_%2").arg(theme.name, state));
            EXPECT_EQ(ground(picture), background);
            test_support::InkOnGround const text = test_support::inkOnGround(picture, textArea);
            EXPECT_GE(text.ratio, 4.5) << text.describe();
        };
        check("idle");
        sendEnter(title);
        stepAt(m_now + 300);
        check("hovered");
        int const hovered = underlineInk();
        {
            // The underline's two rows, which its antialiased line shares.
            QImage const picture = title->grab().toImage();
            test_support::InkOnGround const underline =
                test_support::inkOnGround(picture, QRect(8, title->height() - 3, title->width() - 16, 2), background);
            EXPECT_GE(underline.ratio, 1.5) << "the underline is seen: " << underline.describe();
        }
        focusTitle();
        stepAt(m_now + 300);
        check("editing");
        EXPECT_EQ(underlineInk(), hovered) << "the focus adds nothing over the underline's row";
        sendLeave(title);
        other->setFocus();
        QApplication::processEvents();
        stepAt(m_now + 300);
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

} // namespace
