/*
 * Checks the tab bar and the settings page built on it: the list of entries, reaching a page by
 * click or by id, the slide between pages, the way back to the selector and the change of
 * language. Most tests call makeBar() first, which fills the bar and stack members they work on;
 * the last two build a whole Page instead and leave those members null. ViewId::none stands for
 * the selector throughout, so a test that leaves a page expects that value. Changes of page are
 * animated or queued, so a step or settle() comes before what depends on their end.
 */
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/controls/stacked_widget.h"
#include "ui/services.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar/tab_bar_button.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace settings_page_test {

using settings_fixture::framedTextView;
using settings_fixture::SettingsWidgets;
using ui::settings::TabBar;
using ui::settings::ViewId;

class SettingsTabBar : public SettingsWidgets
{
protected:
    void TearDown() override
    {
        // The bar goes while what the base class set up still stands; left to the member's
        // destructor it would go only after the whole TearDown.
        bar.reset();
        SettingsWidgets::TearDown();
    }

    // A bar with three pages in the order of the settings area, shown.
    void makeBar()
    {
        bar = std::make_unique<TabBar>();
        bar->resize(320, 480);
        for (auto [id, text] : {std::pair{ViewId::general, "General"}, std::pair{ViewId::audio, "Audio"},
                                std::pair{ViewId::network, "Network"}})
            bar->addTab(QStringLiteral("settings/tab_general"), QString::fromLatin1(text), id,
                        framedTextView(QString::fromLatin1(text)));
        showTopLevel(bar.get());
        // The stack belongs to the bar and is only borrowed here: it is valid after makeBar() and
        // until the bar is reset.
        stack = test_support::descendantOfType<ui::controls::StackedWidget>(bar.get());
        ASSERT_NE(stack, nullptr);
    }

    // Moves the test's clock on by ms from where it stands and runs the events that follow, so
    // steps add up: 299 and then 1 reach 300.
    void step(int ms)
    {
        stepAt(m_now + ms);
        QApplication::processEvents();
    }

    std::unique_ptr<TabBar> bar;
    ui::controls::StackedWidget* stack = nullptr;
};

TEST_F(SettingsTabBar, ListsItsEntriesInTheOrderAddedAndRefusesARepeatedId)
{
    makeBar();
    // The bar already has an audio page. It takes this view over all the same and destroys it,
    // which the QPointer shows after settle().
    QPointer<ui::settings::tab_bar::View> const twice = framedTextView(QStringLiteral("again"));
    bar->addTab(QStringLiteral("settings/tab_audio"), QStringLiteral("Again"), ViewId::audio, twice);
    settle();
    EXPECT_TRUE(twice.isNull());
    QStringList texts;
    for (TabBar::Button* const button : bar->tabButtons())
        texts << button->text();
    EXPECT_EQ(texts, (QStringList{"General", "Audio", "Network"}));
    // Three pages and the selector make 4; the refused view added nothing.
    EXPECT_EQ(bar->count(), 4) << "the selector counts";
    // No tab has this id, so the call has to pass without effect.
    bar->setTabButtonText(ViewId::hotkeys, QStringLiteral("nobody"));
    bar->setTabButtonText(ViewId::audio, QStringLiteral("Sound"));
    EXPECT_EQ(bar->tabButton(ViewId::audio)->text(), QStringLiteral("Sound"));
}

TEST_F(SettingsTabBar, AClickSlidesToThePageInThreeHundredMillisecondsAndBackReturns)
{
    makeBar();
    bar->showTabSelector();
    settle();
    ASSERT_EQ(bar->currentActiveTab(), ViewId::none);
    // The spy starts after settle(), so changes made while the selector was brought up are not
    // counted.
    QSignalSpy finished(stack, &ui::controls::StackedWidget::currentTabChanged);

    test_support::pointerClick(bar->tabButton(ViewId::audio));
    // The active tab is the new one as soon as the click is handled; only the signal waits for the
    // slide to end.
    EXPECT_EQ(bar->currentActiveTab(), ViewId::audio);
    step(299);
    EXPECT_EQ(finished.count(), 0) << "still sliding";
    step(1);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }, 1000));
    EXPECT_TRUE(bar->pageOf(ViewId::audio)->isVisible());

    auto* const page = qobject_cast<ui::settings::tab_bar::View*>(bar->pageOf(ViewId::audio));
    ASSERT_NE(page, nullptr);
    // Emitted by the content, the request passes through the view to the bar. The view relays it
    // queued, hence the settle() before the checks.
    emit page->widget()->backRequested();
    settle();
    EXPECT_EQ(bar->currentActiveTab(), ViewId::none);
    EXPECT_TRUE(bar->selector()->isVisible());
}

TEST_F(SettingsTabBar, TheHeadersBackButtonAloneLeavesThePageWhenTheViewRelaysIt)
{
    makeBar();
    bar->activateTab(ViewId::network);
    settle();
    auto* const page = qobject_cast<ui::settings::tab_bar::View*>(bar->pageOf(ViewId::network));
    // The header's Back is the view's to answer (a view with a form of its own cancels it first); a view that
    // leaves relays it as its back request.
    QObject::connect(page->header(), &ui::settings::tab_bar::Header::backClicked, page->widget(),
                     &ui::settings::ViewWidget::backRequested);
    test_support::pointerClick(page->header()->backButton());
    settle();
    EXPECT_EQ(bar->currentActiveTab(), ViewId::none);
}

TEST_F(SettingsTabBar, AnIdWithoutPageShowsTheSelectorInsteadOfNothing)
{
    makeBar();
    // None of these ids was added by makeBar(), and two are made from bare numbers.
    for (ViewId const missing : {ViewId::recordings, ViewId(2), ViewId(12)}) {
        // Each round starts from a real page, so that ending at the selector is a change and not
        // what the round before left.
        bar->activateTab(ViewId::audio);
        settle();
        bar->activateTab(missing);
        settle();
        EXPECT_EQ(bar->currentActiveTab(), ViewId::none) << int(missing);
        EXPECT_TRUE(bar->selector()->isVisible()) << int(missing);
    }
}

TEST_F(SettingsTabBar, SwitchesAtOnceWhileHidden)
{
    makeBar();
    // A hidden bar has nobody to slide for: the page is current at once, and the stack's signal,
    // which marks the end of a slide, never comes.
    bar->hide();
    QSignalSpy finished(stack, &ui::controls::StackedWidget::currentTabChanged);
    bar->activateTab(ViewId::general);
    EXPECT_EQ(bar->currentActiveTab(), ViewId::general);
    bar->show();
    QApplication::processEvents();
    EXPECT_TRUE(bar->pageOf(ViewId::general)->isVisible());
    EXPECT_EQ(finished.count(), 0) << "no animation ran";
}

TEST_F(SettingsTabBar, ActivatingATabLeavesTheListsSelectionAlone)
{
    makeBar();
    // The click selects General in the list. Activating Network by id then changes the page but
    // not that selection, so the two differ on purpose.
    test_support::pointerClick(bar->tabButton(ViewId::general));
    settle();
    bar->activateTab(ViewId::network);
    settle();
    EXPECT_TRUE(bar->tabButton(ViewId::general)->isSelected());
    EXPECT_FALSE(bar->tabButton(ViewId::network)->isSelected());
}

TEST_F(SettingsTabBar, ALanguageChangeRetitlesTheSelectorAndThePagesEntries)
{
    ui::settings::Page page(nullptr, ui::Services{});
    auto* const bar = page.tabBar();
    // Each key is a translation context and a source text joined by a bar, so
    // "SettingsDialog|General" translates "General" in that context only.
    test_support::TextsTranslator german({{"Mix|Settings", "Einstellungen"}, {"SettingsDialog|General", "Allgemein"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(bar->title(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(bar->tabButton(ViewId::general)->text(), QStringLiteral("Allgemein"));
    // The translator is taken out before the second change, so the texts have to return to their
    // source language and not stay as they were.
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(bar->title(), QStringLiteral("Settings"));
}

TEST_F(SettingsTabBar, APageShowsNothingUntilAskedAndAnswersTheViewItShows)
{
    ui::settings::Page page(nullptr, ui::Services{});
    page.resize(320, 480);
    showTopLevel(&page);
    page.showView(ViewId::general);
    settle();
    EXPECT_EQ(page.currentView(), ViewId::general);
    page.showView(ViewId::none);
    settle();
    EXPECT_EQ(page.currentView(), ViewId::none);
    // The page has no such view here, so currentView() answers none: it tells what is shown, not
    // what was last asked for.
    page.showView(ViewId::mobileDevice);
    settle();
    EXPECT_EQ(page.currentView(), ViewId::none);
}

} // namespace settings_page_test
