#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/test_main.h"
#include "tests/support/translation_file.h"
#include "tests/ui/language_change.h"
#include "ui/helpers/im_feature.h"
#include "ui/helpers/language_change_watch.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

// Shows one translated text and applies it again on each language change, as the interface's widgets do.
class Caption : public QWidget
{
public:
    explicit Caption(QWidget* parent = nullptr) : QWidget(parent) { retranslate(); }

    QString text;
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            retranslate();
        }
        QWidget::changeEvent(event);
    }

private:
    void retranslate() { text = QCoreApplication::translate("Mix", "Volume"); }
};

// One translator installed for the whole run, as the program installs its own before the first language: Qt says
// nothing when an empty one is installed, so each language is loaded into it and announced.
class LanguageChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(test_support::writeTranslationFile(
            dutch, {{"Mix", "Volume", QStringLiteral("Geluid")}, {"Mix", "Settings", QStringLiteral("Instellingen")}}));
        QCoreApplication::installTranslator(&translator);
    }

    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        test_support::deliverLanguageChange();
    }

    // What the program does on a switch; English has no file.
    void switchTo(QString const& path)
    {
        (void)translator.load(path);
        test_support::postLanguageChange();
    }

    QTemporaryDir folder;
    QString const dutch = folder.filePath(QStringLiteral("dutch.qm"));
    QTranslator translator;
};

TEST_F(LanguageChange, ALoadedLanguageReachesEveryWidgetAndWatchOnceWhenTheEventsAreDelivered)
{
    Caption hidden; // a top-level never shown
    QWidget window;
    auto* const row = new QWidget(&window);
    auto* const nested = new Caption(row);
    window.show();
    int heard = 0;
    ui::LanguageChangeWatch const watch([&] { ++heard; });

    switchTo(dutch);
    EXPECT_EQ(heard, 0) << "posted, not sent";
    EXPECT_EQ(nested->text, QStringLiteral("Volume"));
    test_support::deliverLanguageChange();
    // The reload posts an event of its own; it is merged with the program's while both wait.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(hidden.changes, 1);
    EXPECT_EQ(nested->changes, 1);
    EXPECT_EQ(hidden.text, QStringLiteral("Geluid"));
    EXPECT_EQ(nested->text, QStringLiteral("Geluid"));
    EXPECT_EQ(QCoreApplication::translate("Mix", "Settings"), QStringLiteral("Instellingen"));

    switchTo(QString());
    test_support::deliverLanguageChange();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(hidden.text, QStringLiteral("Volume"));
    EXPECT_EQ(nested->text, QStringLiteral("Volume"));
}

TEST_F(LanguageChange, AWatchHearsTheApplicationAloneFromTheEventLoopAndNothingOnceItWent)
{
    Caption caption;
    int kept = 0;
    int dropped = 0;
    ui::LanguageChangeWatch const keptWatch([&] { ++kept; });
    auto droppedWatch = std::make_unique<ui::LanguageChangeWatch>([&] { ++dropped; });
    // An owner takes its watch along.
    auto owner = std::make_unique<QObject>();
    int owned = 0;
    new ui::LanguageChangeWatch([&] { ++owned; }, owner.get());

    // The copy a widget receives is not the application's.
    QEvent toWidget(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&caption, &toWidget);
    EXPECT_EQ(caption.changes, 1);
    EXPECT_EQ(kept, 0);

    // Sent twice, as an installed and then a removed translator are: one call, from the event loop.
    QEvent toApplication(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &toApplication);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &toApplication);
    EXPECT_EQ(kept, 0);
    // Gone before their turn.
    droppedWatch.reset();
    owner.reset();
    test_support::deliverLanguageChange();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(owned, 0);

    test_support::changeLanguage();
    EXPECT_EQ(kept, 2);
}

TEST(IMFeature, FollowsTheBuildsHiddenFeatures)
{
    bool const disabled = core::feature::manager()->uiFeatureManager()->hiddenFeatures()->disableInstantMessaging();
    EXPECT_EQ(ui::misc::isIMFeatureEnabled(), !disabled);
    EXPECT_EQ(ui::misc::isIMFeatureEnabled(), !disabled);
}

} // namespace
