// The call-link panel: it rolls out only for the open contact holding a link, with that contact's name, follows a
// rename, drops the link on close, shows a link with markup as it is, and its menu copies the selected link.

#include "tests/support/test_main.h"
#include "tests/ui/im/contact_list/link_presenter_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace link_presenter_test {
namespace {

// Several tests compare the label or the clipboard with this whole string, so a query cut off at
// the question mark would fail them.
QString const kLink = QStringLiteral("https://example.com/call/one-time?k=1a2b3c");

class LinkPresenterTest : public LinkPresenterFixture
{
};

TEST_F(LinkPresenterTest, RollsOutOnlyForTheOpenContactThatHasALink)
{
    EXPECT_FALSE(panel->isVisible()) << "hidden at start";
    panel->setPresentingContact(bea);
    settle();
    EXPECT_FALSE(panel->isVisible()) << "no link for the open contact";

    // The panel is visible as soon as the link is given, before the clock moves. That it is rolled
    // out can be checked only after settle() has let the animation finish.
    panel->presentLink(bea, kLink);
    EXPECT_TRUE(panel->isVisible());
    settle();
    EXPECT_TRUE(isOut());
    EXPECT_EQ(linkLabel()->text(), kLink);
    EXPECT_TRUE(message().contains(QStringLiteral("Bea Stone"))) << message().toStdString();

    // There is no settle() between the rename and the check, so the panel has to rewrite its
    // message while setName() runs, not on a later event.
    bea->setName(QStringLiteral("Bea Park"));
    EXPECT_TRUE(message().contains(QStringLiteral("Bea Park"))) << "a rename shows at once";

    // Links are held per contact. Cy's link arrives while Bea is open, so it must neither replace
    // the shown one nor get lost: the switch to Cy below shows it without a second presentLink().
    panel->presentLink(cy, QStringLiteral("https://example.com/cy"));
    settle();
    EXPECT_TRUE(isOut());
    EXPECT_EQ(linkLabel()->text(), kLink) << "another contact's link waits until that contact is open";
    EXPECT_TRUE(message().contains(QStringLiteral("Bea Park")));

    panel->setPresentingContact(cy);
    settle();
    EXPECT_TRUE(isOut());
    EXPECT_EQ(linkLabel()->text(), QStringLiteral("https://example.com/cy"));
    EXPECT_TRUE(message().contains(QStringLiteral("Cy Park")));
    panel->presentLink(cy, QStringLiteral("https://example.com/cy/2"));
    EXPECT_EQ(linkLabel()->text(), QStringLiteral("https://example.com/cy/2")) << "a new link replaces the shown one";
    bea->setName(QStringLiteral("Bea Stone"));

    panel->setPresentingContact(nullptr);
    settle();
    EXPECT_FALSE(panel->isVisible()) << "no contact, no panel";

    // Neither Cy's turn nor the time without a contact may drop Bea's link. It is not given again
    // here, so the panel can show it only from what it kept.
    panel->setPresentingContact(bea);
    settle();
    EXPECT_TRUE(isOut()) << "Bea's link is still held";
    EXPECT_EQ(linkLabel()->text(), kLink);
}

TEST_F(LinkPresenterTest, EmptyLinksAndContactsAreIgnored)
{
    // Bea stays open for both calls. If the empty link were taken for her, or the link without a
    // contact were put down to the open one, the panel would come out and the last check would
    // fail.
    panel->setPresentingContact(bea);
    panel->presentLink(bea, QString());
    panel->presentLink(nullptr, kLink);
    settle();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(LinkPresenterTest, ClosingDropsTheLink)
{
    panel->setPresentingContact(bea);
    panel->presentLink(bea, kLink);
    settle();
    ASSERT_TRUE(isOut());

    // The button is looked up by object name, so renaming it in the panel breaks this test. The
    // assertion stops the test before a null pointer is clicked.
    auto* const close = panel->findChild<QWidget*>(QStringLiteral("linkPresenterCloseButton"));
    ASSERT_TRUE(close);
    test_support::pointerClick(close);
    settle();
    EXPECT_FALSE(panel->isVisible());

    // Going to Cy and back makes Bea's return a real change of contact. Presenting her twice in a
    // row would not show whether a held link is looked up again.
    panel->setPresentingContact(cy);
    panel->setPresentingContact(bea);
    settle();
    EXPECT_FALSE(panel->isVisible()) << "not offered again";

    panel->presentLink(bea, kLink);
    settle();
    EXPECT_TRUE(isOut()) << "until a link is given anew, which shows at once for the contact still open";
}

TEST_F(LinkPresenterTest, AContactPresentedAsTheRollInEndsKeepsThePanel)
{
    panel->setPresentingContact(bea);
    panel->presentLink(bea, kLink);
    settle();
    // Cy has no link, so this starts the roll-in that the next step brings to its end.
    panel->setPresentingContact(cy);
    // The roll-in ends; its hiding waits for the event loop, and Bea comes back first.
    stepAt(m_now += 2000);
    // settle() now runs the hiding left over from the roll-in. It has to take account of Bea being
    // presented again; if it hid the panel regardless, isOut() would be false although her link is
    // held.
    panel->setPresentingContact(bea);
    settle();
    EXPECT_TRUE(isOut());
}

TEST_F(LinkPresenterTest, CopyIsOfferedOnlyForASelection)
{
    panel->setPresentingContact(bea);
    panel->presentLink(bea, kLink);
    settle();
    // Known text is put on the clipboard first, so that finding the link there at the end proves
    // the copy wrote it and that it was not left by an earlier test.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(withContextMenu([](QMenu& menu) {
        QAction* const copy = entry(menu, QStringLiteral("Copy"));
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->isEnabled()) << "nothing selected";
        EXPECT_TRUE(entry(menu, QStringLiteral("Select All")));
    }));

    // The selection made through the first menu must outlive that menu, because Copy is triggered
    // from a second one opened afterwards.
    selectAllAndCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kLink);
}

TEST_F(LinkPresenterTest, ALinkWithMarkupIsShownAndCopiedAsItIs)
{
    // The string has tags, an entity and an anchor. Read as rich text it would be shown, and
    // copied, as "bold & click", so comparing the clipboard with the full source tells the two
    // readings apart.
    QString const marked = QStringLiteral("<b>bold</b> &amp; <a href=\"https://evil.example\">click</a>");
    panel->setPresentingContact(bea);
    panel->presentLink(bea, marked);
    settle();
    selectAllAndCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), marked) << "read as text, the markup is part of the link";
    // As rich text the label would need room for the short visible words alone. The comparison is
    // "at least" because a label may add margins to the width of its text.
    EXPECT_GE(linkLabel()->sizeHint().width(), linkLabel()->fontMetrics().horizontalAdvance(marked))
        << "every character of the markup takes its room";
}

TEST_F(LinkPresenterTest, TheNameInTheMessageIsIsolatedAndCutShort)
{
    // U+2068 and U+2069 are Unicode's first strong isolate and pop directional isolate. Between
    // them a name's direction cannot reorder the rest of the sentence, even when it holds an
    // override that is not closed.
    QString const isolateStart(QChar(0x2068));
    QString const isolateEnd(QChar(0x2069));
    // Twelve characters repeated 20 times make 240, far over the length at which the message cuts
    // a name.
    QString const longName = QStringLiteral("Maximiliane ").repeated(20);
    struct Case
    {
        char const* what;
        QString name;
        QString shown; // as the message holds it
    };
    // The long name keeps 47 characters and gains an ellipsis, 48 in all. As 47 is 3 * 12 + 11,
    // the cut falls right after the fourth "Maximiliane" and leaves no space before the ellipsis.
    // The isolate marks come on top of the 48, so the closing one is not cut away.
    for (Case const& c :
         {Case{"markup", QStringLiteral("<b>Bea</b>"), isolateStart + QStringLiteral("<b>Bea</b>") + isolateEnd},
          Case{"an unclosed right-to-left override", QStringLiteral("\u202eBea"),
               isolateStart + QStringLiteral("\u202eBea") + isolateEnd},
          Case{"a long name", longName, isolateStart + longName.left(47) + QChar(0x2026) + isolateEnd}}) {
        // Each case makes a new contact object with the same id 9 and a different name, so the
        // message has to follow the contact now presented and not a name remembered for that id.
        auto const contact = std::make_shared<core::im::Contact>(9, c.name);
        panel->setPresentingContact(contact);
        panel->presentLink(contact, kLink);
        // Checking the end of the message, with the space before the name and the full stop after
        // it, shows that the isolate closes before the sentence goes on. The message is read
        // without settle(), as its text does not wait for the animation.
        EXPECT_TRUE(message().endsWith(QStringLiteral(" ") + c.shown + QStringLiteral(".")))
            << c.what << ": " << message().toStdString();
    }
}

} // namespace
} // namespace link_presenter_test
