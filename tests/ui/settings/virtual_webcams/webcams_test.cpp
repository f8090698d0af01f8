#include "tests/support/test_main.h"
#include "tests/ui/settings/virtual_webcams/webcams_fixture.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"

#include <QSignalSpy>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace webcams_test {

TEST_F(WebcamsTest, ANewNameIsStoredAndTheFormCloses)
{
    QString const before = general()->virtualWebcamName();
    form->setDeviceName(before);
    EXPECT_EQ(field->text(), before);
    QSignalSpy completed(form.get(), &ItemForm::completed);
    erase(field);
    typeInto(field, QStringLiteral("Studio 7"));
    form->applyChanges();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(general()->virtualWebcamName(), QStringLiteral("Studio 7"));
    EXPECT_EQ(form->deviceName(), before) << "the name it was opened with";
}

TEST_F(WebcamsTest, AnEmptyNameShowsTheWarningMarksTheFieldAndKeepsTheName)
{
    ASSERT_TRUE(root->facades.outputs().setCameraName(QStringLiteral("Studio 2")));
    form->setDeviceName(QStringLiteral("Studio 2"));
    QSignalSpy completed(form.get(), &ItemForm::completed);
    erase(field);
    bool markedWhileShown = false;
    QStringList const texts =
        withDialogClosed([&] { form->applyChanges(); }, [&](QWidget&) { markedWhileShown = true; });
    // A rich text may carry a style ahead of the message.
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [](QString const& text) {
        return text.endsWith(QStringLiteral("Name field can not be blank."));
    })) << texts.join('|').toStdString();
    EXPECT_TRUE(markedWhileShown);
    EXPECT_TRUE(field->isError());
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(general()->virtualWebcamName(), QStringLiteral("Studio 2"));
    // The field gets the keys half a second later, and the mark goes with the next keystroke.
    QApplication::setActiveWindow(form.get());
    field->clearFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    typeInto(field, QStringLiteral("S"));
    EXPECT_FALSE(field->isError());
}

TEST_F(WebcamsTest, WhatTheFieldRefusesCannotBeTyped)
{
    form->setDeviceName(QStringLiteral("Cam"));
    struct Case
    {
        char const* what;
        QString typed;
        QString kept;
    } const cases[] = {
        {"a 31st character", QString(31, QLatin1Char('a')), QString(30, QLatin1Char('a'))},
        {"a leading blank", QStringLiteral(" Cam"), QStringLiteral("Cam")},
        {"an accented letter", QStringLiteral("Caf\u00e9"), QStringLiteral("Caf")},
        {"a CJK character", QStringLiteral("\u6771A"), QStringLiteral("A")},
        {"a hyphen", QStringLiteral("A-B"), QStringLiteral("AB")},
        {"inner blanks and digits", QStringLiteral("Studio 2 B"), QStringLiteral("Studio 2 B")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        erase(field);
        typeInto(field, c.typed);
        EXPECT_EQ(field->text(), c.kept);
    }
}

TEST_F(WebcamsTest, ApplyingWithoutAChangeStoresNothing)
{
    ASSERT_TRUE(root->facades.outputs().setCameraName(QStringLiteral("Studio 2")));
    QSignalSpy changed(general(), &core::settings::General::virtualWebcamNameChanged);
    QSignalSpy completed(form.get(), &ItemForm::completed);
    form->setDeviceName(QStringLiteral("Studio 2"));
    form->applyChanges();
    // Outer blanks go before the comparison: a name differing only by them is the same name.
    typeInto(field, QStringLiteral("  "));
    form->applyChanges();
    EXPECT_EQ(completed.count(), 2);
    EXPECT_EQ(changed.count(), 0);

    // A form opened for a new webcam offers the default text, which is stored when applied as it is; emptied, it
    // equals the empty starting name and closes without storing.
    form->setDeviceName(QString());
    EXPECT_EQ(field->text(), QStringLiteral("Camera Name"));
    form->applyChanges();
    EXPECT_EQ(general()->virtualWebcamName(), QStringLiteral("Camera Name"));
    form->setDeviceName(QString());
    erase(field);
    changed.clear();
    form->applyChanges();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(completed.count(), 4);
}

TEST_F(WebcamsTest, CancelStoresNothing)
{
    QString const before = general()->virtualWebcamName();
    form->setDeviceName(before);
    QSignalSpy completed(form.get(), &ItemForm::completed);
    erase(field);
    typeInto(field, QStringLiteral("Other"));
    form->cancel();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(general()->virtualWebcamName(), before);
}

TEST_F(WebcamsTest, TheListShowsOneRowPerWebcamAndRelaysItsEdit)
{
    ItemsList list;
    list.resize(300, 100);
    showTopLevel(&list);
    QSignalSpy edits(&list, &ItemsList::editClicked);
    list.setWebcamList({Desc{QStringLiteral("Studio 2"), false}, Desc{QStringLiteral("Second"), true}});
    auto rows = list.findChildren<ui::settings::virtual_webcams::Item*>();
    ASSERT_EQ(rows.size(), 2);
    emit rows[1]->findChild<ui::controls::Panel*>()->editClicked();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toString(), QStringLiteral("Second"));

    // The old rows go; an empty list leaves the title alone.
    list.setWebcamList({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.findChildren<ui::settings::virtual_webcams::Item*>().isEmpty());
    auto* const title = list.findChild<ui::controls::PlainText*>(QStringLiteral("webcamsTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
}

} // namespace webcams_test
