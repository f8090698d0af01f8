#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/youtube_editor_fixture.h"

#include <QSignalSpy>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_editor_test {
namespace {

using core::facade::YoutubeDescription;
using core::facade::YoutubeMadeForKids;
using core::facade::YoutubePrivacy;

// A fresh description shows empty texts, "Public", no category, no kids' declaration, no thumbnail and the three
// options on.
TEST_F(YoutubeEditor, AFreshDescriptionShowsTheDefaults)
{
    YoutubeEditWidget* const e = editor(false);
    EXPECT_EQ(e->serviceType(), 0);
    EXPECT_EQ(title(e)->text(), QString());
    EXPECT_EQ(text(e)->toPlainText(), QString());
    EXPECT_EQ(privacy(e)->currentText(), "Public");
    EXPECT_EQ(category(e)->currentText(), "Not specified");
    EXPECT_EQ(kids(e)->currentText(), "Not specified");
    EXPECT_EQ(itemTexts(privacy(e)), (QStringList{"Public", "Unlisted", "Private"}));
    EXPECT_EQ(itemTexts(kids(e)),
              (QStringList{"Not specified", "Yes, it's made for kids", "No, it's not made for kids"}));
    EXPECT_EQ(thumbnail(e)->filename(), QString());
    EXPECT_TRUE(lowLatency(e)->isChecked());
    EXPECT_TRUE(dvr(e)->isChecked());
    EXPECT_TRUE(embedding(e)->isChecked());
}

// The categories come from the web API with the YouTube token and are ordered by their titles' UTF-16 code units,
// "Not specified" first wherever it would sort; the stored category is selected once they arrive.
TEST_F(YoutubeEditor, CategoriesAreOrderedByCodeUnitsAfterNotSpecified)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<QString, QString>> answered;
        QStringList shown;
    };
    std::vector<Case> const cases = {
        {"capitals before lower case",
         {{"1", "film"}, {"2", "Autos"}, {"10", "Music"}, {"19", "apple"}, {"15", "Zebra"}},
         {"Not specified", "Autos", "Music", "Zebra", "apple", "film"}},
        {"titles that begin alike go by their next characters",
         {{"20", "Gaming"}, {"21", "Games"}, {"22", "Game"}, {"23", "Gam"}},
         {"Not specified", "Gam", "Game", "Games", "Gaming"}},
        {"titles sorting before \"Not specified\" come after it",
         {{"3", "Zoo"}, {"4", "A"}, {"5", "Nature"}, {"6", "Not"}},
         {"Not specified", "A", "Nature", "Not", "Zoo"}},
        {"letters beyond ASCII after every ASCII letter, emoji after them",
         {{"7", "\u00C4rger"}, {"8", "zoo"}, {"9", "\u0639\u0631\u0628\u064A"}, {"11", "\U0001F3AE Games"}},
         {"Not specified", "zoo", "\u00C4rger", "\u0639\u0631\u0628\u064A", "\U0001F3AE Games"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        editors.clear();
        // A new root: the account keeps its categories for its life.
        root.reset();
        answerCategories(c.answered, kYoutubeToken);
        api->clearRequests();
        root = std::make_unique<test_support::FacadedRoot>();
        rtmp().getYoutubeSettings()->resetToDefault();
        rtmp().setYoutubeToken(kYoutubeToken);
        description().setVideoCategoryId(c.answered.front().first);
        YoutubeEditWidget* const e = editor(true);
        // "Not specified" is there before the answer; the stored id is not yet.
        EXPECT_GE(category(e)->count(), 1);
        EXPECT_EQ(category(e)->itemText(0), "Not specified");
        ASSERT_TRUE(waitFor([&] { return category(e)->count() == c.shown.size(); }));
        EXPECT_EQ(itemTexts(category(e)), c.shown);
        EXPECT_EQ(category(e)->itemData(0).toString(), "-1");
        EXPECT_EQ(category(e)->currentText(), c.answered.front().second);
        ASSERT_EQ(categoryRequests(), 1u);
        for (auto const& request : api->requests())
            if (request.command() == kCategoriesCommand)
                EXPECT_EQ(request.json().value("command").toObject().value("data").toObject().value("token"),
                          kYoutubeToken);
    }
}

// Each editor made while the account has no categories asks once; after an answer, new editors ask no more, and
// every editor shows what any answer brought.
TEST_F(YoutubeEditor, CategoriesAreAskedForUntilOneRequestSucceeded)
{
    api->setScript({QJsonObject{{"command", kCategoriesCommand}, {"result", QJsonObject{{"status", "error"}}}}});
    std::string const log = test_support::textLoggedBy([&] {
        // Listening before the editor asks: the answer may come before the stand-in's record of the request is read.
        QSignalSpy complete(youtube(), &core::facade::StreamingAccount::videoCategoriesRequestComplete);
        YoutubeEditWidget* const first = editor(false);
        ASSERT_TRUE(waitFor([&] { return categoryRequests() == 1; }));
        ASSERT_TRUE(complete.count() > 0 || complete.wait(10000));
        EXPECT_FALSE(complete.at(0).at(0).toBool());
        EXPECT_EQ(itemTexts(category(first)), QStringList{"Not specified"});
    });
    EXPECT_NE(log.find("Can't get video categories: "), std::string::npos) << log;
    EXPECT_EQ(log.find(kYoutubeToken.toStdString()), std::string::npos);

    answerCategories({{"10", "Music"}, {"2", "Autos"}});
    YoutubeEditWidget* const second = editor(true);
    ASSERT_TRUE(waitFor([&] { return category(second)->count() == 3; }));
    EXPECT_EQ(categoryRequests(), 2u);
    // The first editor follows the answer the second one asked for.
    EXPECT_EQ(itemTexts(category(editors.front().get())), (QStringList{"Not specified", "Autos", "Music"}));
    YoutubeEditWidget* const third = editor(false);
    settle();
    EXPECT_EQ(itemTexts(category(third)), (QStringList{"Not specified", "Autos", "Music"}));
    EXPECT_EQ(categoryRequests(), 2u);
}

// An answer that brings the list an editor already shows leaves its open category list open; one that changes
// the list refills it.
TEST_F(YoutubeEditor, AnUnchangedAnswerLeavesTheOpenListOpen)
{
    answerCategories({{"10", "Music"}, {"2", "Autos"}});
    YoutubeEditWidget* const e = editor(false);
    ASSERT_TRUE(waitFor([&] { return category(e)->count() == 3; }));
    category(e)->showPopup();
    ASSERT_TRUE(waitFor([&] { return category(e)->isPopupVisible(); }));

    QSignalSpy complete(youtube(), &core::facade::StreamingAccount::videoCategoriesRequestComplete);
    youtube()->requestVideoCategories();
    ASSERT_TRUE(complete.wait(10000));
    settle();
    EXPECT_TRUE(category(e)->isPopupVisible());

    answerCategories({{"10", "Music"}, {"2", "Autos"}, {"15", "Pets"}});
    youtube()->requestVideoCategories();
    ASSERT_TRUE(complete.wait(10000));
    EXPECT_EQ(itemTexts(category(e)), (QStringList{"Not specified", "Autos", "Music", "Pets"}));
}

// In the immediate mode each edit is stored at once: the title on every key, a box on its choice, a switch on its
// click, the thumbnail when its name changes.
TEST_F(YoutubeEditor, TheImmediateModeStoresEveryEditAtOnce)
{
    YoutubeEditWidget* const e = editor(false);
    ASSERT_TRUE(waitFor([&] { return category(e)->count() == 3; }));
    YoutubeDescription& d = description();
    struct Case
    {
        char const* what;
        std::function<void()> edit;
        std::function<bool()> stored;
    };
    std::vector<Case> const cases = {
        {"a key in the title", [&] { typeText(title(e), "L"); }, [&] { return d.title() == "L"; }},
        {"a second key", [&] { typeText(title(e), "i"); }, [&] { return d.title() == "Li"; }},
        {"a key in the description", [&] { typeText(textField(e), "D"); }, [&] { return d.description() == "D"; }},
        {"privacy", [&] { choose(privacy(e), 2); }, [&] { return d.privacy() == YoutubePrivacy::Private; }},
        {"category", [&] { choose(category(e), 2); }, [&] { return d.videoCategoryId() == "10"; }},
        {"made for kids", [&] { choose(kids(e), 2); },
         [&] { return d.madeForKids() == YoutubeMadeForKids::NotMadeForKids; }},
        {"low latency", [&] { click(lowLatency(e)); }, [&] { return !d.isLowLatency(); }},
        {"DVR", [&] { click(dvr(e)); }, [&] { return !d.isDVREnabled(); }},
        {"embedding", [&] { click(embedding(e)); }, [&] { return !d.isEmbeddingAllowed(); }},
        {"a thumbnail", [&] { thumbnail(e)->setFilename(files->png); },
         [&] { return d.thumbnailFilename() == files->png; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        EXPECT_TRUE(c.stored());
    }
}

// A thumbnail that is not one is never stored: the editor leaves the name empty, and the immediate mode stores that.
TEST_F(YoutubeEditor, OnlyAUsableThumbnailIsStored)
{
    YoutubeEditWidget* const e = editor(false);
    struct Case
    {
        QString file;
        QString stored;
        QString error;
    };
    QString const unsupported = "Unsupported file format or corrupted file.";
    std::vector<std::pair<QString, Case>> const cases = {
        {"a PNG of exactly 2 MiB", {files->limit, files->limit, {}}},
        {"one byte more", {files->over, {}, "Maximum file size: 2MB"}},
        {"a picture", {files->jpeg, files->jpeg, {}}},
        {"a text under a PNG's name", {files->text, {}, unsupported}},
        {"a picture again", {files->png, files->png, {}}},
        {"a PNG declaring 30000x30000", {files->huge, {}, unsupported}},
        {"a picture once more", {files->png, files->png, {}}},
        {"an empty file", {files->empty, {}, unsupported}},
        {"a picture, last", {files->png, files->png, {}}},
        {"a folder", {files->directory, {}, unsupported}},
    };
    for (auto const& [what, c] : cases) {
        SCOPED_TRACE(what.toStdString());
        thumbnail(e)->setFilename(c.file);
        EXPECT_EQ(description().thumbnailFilename(), c.stored);
        EXPECT_EQ(thumbnail(e)->errorText(), c.error);
    }
    // A stored name that is no picture (written before, or changed since) shows as none and stays as it is.
    description().setThumbnailFilename(files->text);
    EXPECT_EQ(thumbnail(e)->filename(), QString());
    EXPECT_EQ(description().thumbnailFilename(), files->text);
}

// In the deferred mode edits stay in the form: reset() and a language change bring the stored values back, and
// applyChanges() stores all nine, signalling only the values that changed.
TEST_F(YoutubeEditor, TheDeferredModeStoresOnlyOnApply)
{
    YoutubeDescription& d = description();
    d.setTitle("Stored");
    YoutubeEditWidget* const e = editor(true);
    ASSERT_TRUE(waitFor([&] { return category(e)->count() == 3; }));
    auto edit = [&] {
        title(e)->moveCursorToEnd();
        typeText(title(e), "+");
        typeText(textField(e), "Words");
        choose(privacy(e), 1);
        choose(category(e), 1);
        choose(kids(e), 1);
        click(lowLatency(e));
        click(dvr(e));
        click(embedding(e));
        thumbnail(e)->setFilename(files->jpeg);
    };
    auto expectStored = [&] {
        EXPECT_EQ(d.title(), "Stored");
        EXPECT_EQ(d.description(), QString());
        EXPECT_EQ(d.privacy(), YoutubePrivacy::Public);
        EXPECT_EQ(d.videoCategoryId(), "-1");
        EXPECT_EQ(d.madeForKids(), YoutubeMadeForKids::NotSpecified);
        EXPECT_EQ(d.thumbnailFilename(), QString());
        EXPECT_TRUE(d.isLowLatency());
        EXPECT_TRUE(d.isDVREnabled());
        EXPECT_TRUE(d.isEmbeddingAllowed());
    };
    auto expectFormStored = [&] {
        EXPECT_EQ(title(e)->text(), "Stored");
        EXPECT_EQ(text(e)->toPlainText(), QString());
        EXPECT_EQ(privacy(e)->currentText(), "Public");
        EXPECT_EQ(category(e)->currentText(), "Not specified");
        EXPECT_EQ(kids(e)->currentText(), "Not specified");
        EXPECT_EQ(thumbnail(e)->filename(), QString());
        EXPECT_TRUE(lowLatency(e)->isChecked());
        EXPECT_TRUE(dvr(e)->isChecked());
        EXPECT_TRUE(embedding(e)->isChecked());
    };

    edit();
    expectStored();
    e->reset();
    expectFormStored();

    edit();
    QEvent language(QEvent::LanguageChange);
    QApplication::sendEvent(e, &language);
    expectFormStored();
    expectStored();

    edit();
    QSignalSpy titles(&d, &YoutubeDescription::titleChanged);
    QSignalSpy privacies(&d, &YoutubeDescription::privacyChanged);
    EXPECT_TRUE(e->applyChanges());
    EXPECT_EQ(d.title(), "Stored+");
    EXPECT_EQ(d.description(), "Words");
    EXPECT_EQ(d.privacy(), YoutubePrivacy::Unlisted);
    EXPECT_EQ(d.videoCategoryId(), "2");
    EXPECT_EQ(d.madeForKids(), YoutubeMadeForKids::MadeForKids);
    EXPECT_EQ(d.thumbnailFilename(), files->jpeg);
    EXPECT_FALSE(d.isLowLatency());
    EXPECT_FALSE(d.isDVREnabled());
    EXPECT_FALSE(d.isEmbeddingAllowed());
    EXPECT_EQ(titles.count(), 1);
    // Applying the same form again changes nothing.
    EXPECT_TRUE(e->applyChanges());
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(privacies.count(), 1);
}

// The row's editor (immediate) and the description page's (deferred) on one description follow each other.
TEST_F(YoutubeEditor, TwoEditorsFollowEachOther)
{
    YoutubeEditWidget* const row = editor(false);
    YoutubeEditWidget* const page = editor(true);
    ASSERT_TRUE(waitFor([&] { return category(page)->count() == 3 && category(row)->count() == 3; }));
    typeText(title(row), "From the row");
    EXPECT_EQ(title(page)->text(), "From the row");
    choose(category(row), 1);
    EXPECT_EQ(category(page)->currentText(), "Autos");
    click(dvr(row));
    EXPECT_FALSE(dvr(page)->isChecked());
    thumbnail(row)->setFilename(files->png);
    EXPECT_EQ(thumbnail(page)->filename(), files->png);

    title(page)->moveCursorToEnd();
    typeText(title(page), " and the page");
    choose(privacy(page), 2);
    thumbnail(page)->setFilename(QString());
    // Nothing stored yet: the row still shows what was.
    EXPECT_EQ(title(row)->text(), "From the row");
    EXPECT_TRUE(page->applyChanges());
    EXPECT_EQ(title(row)->text(), "From the row and the page");
    EXPECT_EQ(privacy(row)->currentText(), "Private");
    EXPECT_EQ(thumbnail(row)->filename(), QString());
    EXPECT_EQ(description().thumbnailFilename(), QString());
}

// The title takes at most 128 characters and the description 10000, typed or pasted, a megabyte included; NUL,
// right-to-left text and emoji are stored as they are, and a pair of surrogates is never cut in half.
TEST_F(YoutubeEditor, TextsAreBoundedAndStoredAsTyped)
{
    YoutubeEditWidget* const e = editor(false);
    YoutubeDescription& d = description();
    QString const megabyte(1 << 20, QLatin1Char('m'));
    QString const emoji = QString::fromUtf8("\xF0\x9F\x8E\xA5");
    QString const rtl = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB9\xD8\xA7\xD9\x84\xD9\x85");
    QString const withNul = QString("a") + QChar(0) + QString("b");

    struct Case
    {
        char const* what;
        bool inTitle;
        bool pasted;
        QString before;
        QString entered;
        QString stored;
    };
    std::vector<Case> const cases = {
        {"128 characters in the title", true, false, QString(127, 'x'), "y", QString(127, 'x') + "y"},
        {"a 129th is refused", true, false, QString(128, 'x'), "y", QString(128, 'x')},
        {"a megabyte pasted into the title is refused whole", true, true, "kept", megabyte, "kept"},
        {"NUL in the title", true, true, {}, withNul, withNul},
        {"right-to-left text in the title", true, true, {}, rtl, rtl},
        {"emoji in the title", true, false, {}, emoji + emoji, emoji + emoji},
        {"a megabyte pasted into the description keeps 10000", false, true, {}, megabyte, megabyte.left(10000)},
        {"an emoji over the 10000th unit goes whole", false, true, QString(9999, 'd'), emoji, QString(9999, 'd')},
        {"NUL, right-to-left text and emoji in the description",
         false,
         true,
         {},
         withNul + rtl + emoji,
         withNul + rtl + emoji},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inTitle) {
            d.setTitle(c.before);
            title(e)->moveCursorToEnd();
            c.pasted ? paste(title(e), c.entered) : typeText(title(e), c.entered);
            EXPECT_EQ(title(e)->text(), c.stored);
            EXPECT_EQ(d.title(), c.stored);
        } else {
            d.setDescription(c.before);
            textField(e)->moveCursor(QTextCursor::End);
            c.pasted ? paste(textField(e), c.entered) : typeText(textField(e), c.entered);
            EXPECT_EQ(text(e)->toPlainText(), c.stored);
            EXPECT_EQ(d.description(), c.stored);
        }
    }
    // Read back from the store by a new editor.
    YoutubeEditWidget* const again = editor(true);
    EXPECT_EQ(title(again)->text(), emoji + emoji);
    EXPECT_EQ(text(again)->toPlainText(), withNul + rtl + emoji);
}

// The editor says so the first time it is shown, and only then.
TEST_F(YoutubeEditor, TheFirstShowIsReportedOnce)
{
    YoutubeEditWidget widget(true, youtube(), &description());
    QSignalSpy shown(&widget, &YoutubeEditWidget::needShowWidgetToUser);
    showTopLevel(&widget);
    widget.hide();
    showTopLevel(&widget);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).value<QWidget*>(), &widget);
}

} // namespace
} // namespace youtube_editor_test
