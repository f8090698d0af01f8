#pragma once

// The YouTube stream editor on a real engine root, whose Streaming facade stores the description in the test's own
// settings store and asks the web API stand-in for the categories; typed into, pasted into and clicked as a person
// does, on a real application object for the theme.

#include "core/core/core.h"
#include "core/facade/streaming.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_youtube.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/dialogs/rtmp_connect/thumbnail_fixture.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/rtmp_connect/thumbnail_editor.h"
#include "ui/dialogs/rtmp_connect/youtube_edit_widget.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace youtube_editor_test {

using ui::controls::CheckBox;
using ui::controls::ComboBox;
using ui::controls::LineEdit;
using ui::controls::TextEdit;
using ui::dialogs::rtmp_connect::ThumbnailEditor;
using ui::dialogs::rtmp_connect::YoutubeEditWidget;

// Tests search the captured log for this text to see that the token is not written there, so it
// has to be something no ordinary message would contain.
QString const kYoutubeToken = QStringLiteral("YT-TOKEN-must-not-show-4471");
QString const kCategoriesCommand = QStringLiteral("get_video_categories_from_youtube");

class YoutubeEditor : public test_support::ThemedWidgets
{
protected:
    // The thumbnail files are made once and shared by all tests of the suite, so a test must not
    // change them.
    static void SetUpTestSuite() { files = std::make_unique<thumbnail_test::ThumbnailFiles>(); }
    static void TearDownTestSuite() { files.reset(); }

    void SetUp() override
    {
        ThemedWidgets::SetUp();
        api = std::make_unique<test_support::WebApiServer>();
        // Answered out of title order on purpose of the checks: the editor shows "Not specified",
        // "Autos", "Music", so index 1 is id "2" and index 2 is id "10".
        answerCategories({{"10", "Music"}, {"2", "Autos"}});
        root = std::make_unique<test_support::FacadedRoot>();
        // The settings store lives as long as the program: each test starts from a fresh description.
        rtmp().getYoutubeSettings()->resetToDefault();
        rtmp().setYoutubeToken(kYoutubeToken);
    }

    void TearDown() override
    {
        editors.clear();
        root.reset();
        api.reset();
        ThemedWidgets::TearDown();
    }

    // This and the accessors below dereference root unchecked, so they work only between SetUp()
    // and TearDown(). A test that replaces the root must fetch its references again.
    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }
    core::facade::Streaming& streaming() const { return root->facades.streaming(); }
    core::facade::StreamingAccount* youtube() const
    {
        return &streaming().account(core::facade::StreamingService::YouTube);
    }
    core::facade::YoutubeDescription& description() const { return streaming().youtube(); }

    // Each pair is an id and a title, sent in the given order: {"10", "Music"} becomes ["10",
    // "Music"]. The rule names a token only when one is passed.
    void answerCategories(std::vector<std::pair<QString, QString>> const& categories, QString const& token = {})
    {
        QJsonArray list;
        for (auto const& category : categories)
            list.append(QJsonArray{category.first, category.second});
        QJsonObject rule{{"command", kCategoriesCommand}, {"youtube_categories", list}};
        if (!token.isEmpty())
            rule.insert("youtube_token", token);
        api->setScript({rule});
    }

    size_t categoryRequests() const
    {
        size_t count = 0;
        for (auto const& request : api->requests())
            count += request.command() == kCategoriesCommand ? 1 : 0;
        return count;
    }

    // An editor kept for the test's life and shown as a window of its own.
    YoutubeEditWidget* editor(bool deferred, QSize size = QSize(460, 900))
    {
        // With deferred true, edits stay in the form until applyChanges(); with false, each edit
        // is stored at once.
        auto widget = std::make_unique<YoutubeEditWidget>(deferred, youtube(), &description());
        // Taken before the move below, which leaves widget null. The pointer stays good as the
        // vector grows, since only the unique_ptrs move, and ends when editors is cleared.
        YoutubeEditWidget* const raw = widget.get();
        raw->resize(size);
        editors.push_back(std::move(widget));
        showTopLevel(raw);
        return raw;
    }

    // Searches all descendants and gives null if none has both this name and type T, so a renamed
    // part shows up as a null pointer in the tests.
    template <class T> static T* part(QWidget* editor, char const* name)
    {
        return editor->findChild<T*>(QString::fromLatin1(name));
    }
    static LineEdit* title(QWidget* e) { return part<LineEdit>(e, "youtubeTitle"); }
    static TextEdit* text(QWidget* e) { return part<TextEdit>(e, "youtubeDescription"); }
    static ComboBox* privacy(QWidget* e) { return part<ComboBox>(e, "youtubePrivacy"); }
    static ComboBox* category(QWidget* e) { return part<ComboBox>(e, "youtubeCategory"); }
    static ComboBox* kids(QWidget* e) { return part<ComboBox>(e, "youtubeMadeForKids"); }
    static ThumbnailEditor* thumbnail(QWidget* e) { return part<ThumbnailEditor>(e, "youtubeThumbnail"); }
    static CheckBox* lowLatency(QWidget* e) { return part<CheckBox>(e, "youtubeLowLatency"); }
    static CheckBox* dvr(QWidget* e) { return part<CheckBox>(e, "youtubeDvr"); }
    static CheckBox* embedding(QWidget* e) { return part<CheckBox>(e, "youtubeEmbedding"); }
    // The inner QTextEdit is the widget that takes keys and the cursor. sendEvent() delivers to
    // exactly the widget it is given, so typing has to aim here and not at the TextEdit around it.
    static QTextEdit* textField(QWidget* e) { return text(e)->findChild<QTextEdit*>(); }

    static QStringList itemTexts(ComboBox const* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // The text arrives in one key event, as an input method commits it (a surrogate pair stays whole).
    static void typeText(QWidget* widget, QString const& typed)
    {
        widget->setFocus(Qt::OtherFocusReason);
        // The key code is 0 and the text alone carries the input, so characters without a key of
        // their own can be entered too.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
        QApplication::processEvents();
    }

    // The text arrives as a single insertion, so a length limit meets it whole and not character
    // by character. It also replaces what the clipboard held.
    static void paste(QWidget* widget, QString const& pasted)
    {
        QGuiApplication::clipboard()->setText(pasted);
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }

    static void click(QWidget* widget) { thumbnail_test::clickWithPointer(widget); }

    // Chooses by row, not by text. Category rows appear only once the answer is in, so wait for
    // the expected count before choosing one.
    void choose(ComboBox* box, int index)
    {
        test_support::chooseInComboBox(box, index);
        settle();
    }

    static inline std::unique_ptr<thumbnail_test::ThumbnailFiles> files;
    // Members are destroyed in reverse order, editors, root, api, which is the same order
    // TearDown() uses; keep them declared this way.
    std::unique_ptr<test_support::WebApiServer> api;
    std::unique_ptr<test_support::FacadedRoot> root;
    std::vector<std::unique_ptr<QWidget>> editors;
};

} // namespace youtube_editor_test
