#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/thumbnail_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/rtmp_connect/thumbnail_editor.h"
#include "ui/dialogs/rtmp_connect/thumbnail_preview.h"

#include <QCursor>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace thumbnail_test {
namespace {

using ui::dialogs::rtmp_connect::ThumbnailEditor;
using ui::dialogs::rtmp_connect::ThumbnailPreview;

QString const kUnsupported = QStringLiteral("Unsupported file format or corrupted file.");
QString const kNoFile = QStringLiteral("No file selected");

class ThumbnailEditorTest : public test_support::ThemedWidgets
{
protected:
    static void SetUpTestSuite() { files = std::make_unique<ThumbnailFiles>(); }
    static void TearDownTestSuite() { files.reset(); }

    void SetUp() override
    {
        ThemedWidgets::SetUp();
        editor = std::make_unique<ThumbnailEditor>(nullptr);
        editor->resize(420, 110);
        showTopLevel(editor.get());
    }

    void TearDown() override
    {
        editor.reset();
        ThemedWidgets::TearDown();
    }

    QString shownName() const
    {
        return editor->findChild<ui::controls::PlainText*>(QStringLiteral("thumbnailName"))->text();
    }
    bool placeholderShown() const
    {
        return editor->findChild<ui::controls::SvgIconWidget*>(QStringLiteral("thumbnailPlaceholder"))->isVisible();
    }
    ui::controls::IconedButton* deleteButton() const
    {
        return editor->findChild<ui::controls::IconedButton*>(QStringLiteral("thumbnailDelete"));
    }

    static inline std::unique_ptr<ThumbnailFiles> files;
    std::unique_ptr<ThumbnailEditor> editor;
};

// Each file chosen after a good one, with YouTube's limit: what is taken shows its picture and name; what is refused
// empties the name (reported once) and the preview, and says why, without anything decoded that is not a thumbnail.
TEST_F(ThumbnailEditorTest, ChoosingAFileTakesOnlyAPictureWithinTheLimit)
{
    struct Case
    {
        char const* what;
        QString const ThumbnailFiles::*file;
        unsigned long limit;
        bool taken;
        QString error;
    };
    std::vector<Case> const cases = {
        {"a PNG picture", &ThumbnailFiles::png, 2097152, true, {}},
        {"a JPEG picture", &ThumbnailFiles::jpeg, 2097152, true, {}},
        {"a PNG of exactly 2 MiB", &ThumbnailFiles::limit, 2097152, true, {}},
        {"a PNG one byte over 2 MiB", &ThumbnailFiles::over, 2097152, false, "Maximum file size: 2MB"},
        {"the same PNG without a limit", &ThumbnailFiles::over, 0, true, {}},
        {"a PNG over a limit of 3 MiB less a byte", &ThumbnailFiles::over, 3 * 1048576 - 1, true, {}},
        {"a limit of 1.5 MiB shows whole mebibytes", &ThumbnailFiles::limit, 1572864, false, "Maximum file size: 1MB"},
        {"a BMP picture", &ThumbnailFiles::bmp, 2097152, false, kUnsupported},
        {"an empty file", &ThumbnailFiles::empty, 2097152, false, kUnsupported},
        {"a text under a PNG's name", &ThumbnailFiles::text, 2097152, false, kUnsupported},
        {"a cut PNG", &ThumbnailFiles::cut, 2097152, false, kUnsupported},
        {"a folder", &ThumbnailFiles::directory, 2097152, false, kUnsupported},
        {"a PNG declaring 30000x30000", &ThumbnailFiles::huge, 2097152, false, kUnsupported},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        editor->setMaximumFileSize(0);
        editor->setFilename(files->png);
        ASSERT_EQ(editor->filename(), files->png);
        editor->setMaximumFileSize(c.limit);
        QString const path = (*files).*(c.file);
        QSignalSpy changed(editor.get(), &ThumbnailEditor::filenameChanged);
        test_support::resetPeakResident();
        long long const before = test_support::peakResidentKiB();
        editor->setFilename(path);
        settle();
        // The declared picture would take 110 MiB of pixels: it is refused from its header.
        EXPECT_LT(test_support::peakResidentKiB() - before, 40 * 1024);
        EXPECT_EQ(editor->errorText(), c.error);
        if (c.taken) {
            EXPECT_EQ(editor->filename(), path);
            EXPECT_EQ(shownName(), QFileInfo(path).fileName());
            EXPECT_FALSE(editor->preview()->image().isNull());
            EXPECT_FALSE(placeholderShown());
            EXPECT_EQ(changed.count(), path == files->png ? 0 : 1);
        } else {
            EXPECT_EQ(editor->filename(), QString());
            EXPECT_EQ(shownName(), kNoFile);
            EXPECT_TRUE(editor->preview()->image().isNull());
            EXPECT_TRUE(placeholderShown());
            EXPECT_FALSE(deleteButton()->isVisible());
            EXPECT_EQ(changed.count(), 1);
        }
    }
}

// A missing file is refused without a message of its own: the error line keeps what it showed.
TEST_F(ThumbnailEditorTest, AMissingFileEmptiesTheNameSilently)
{
    editor->setMaximumFileSize(2097152);
    editor->setFilename(files->png);
    QSignalSpy changed(editor.get(), &ThumbnailEditor::filenameChanged);
    editor->setFilename(files->missing);
    EXPECT_EQ(editor->filename(), QString());
    EXPECT_EQ(editor->errorText(), QString());
    EXPECT_EQ(changed.count(), 1);

    editor->setFilename(files->over);
    EXPECT_EQ(editor->errorText(), "Maximum file size: 2MB");
    editor->setFilename(files->missing);
    EXPECT_EQ(editor->errorText(), "Maximum file size: 2MB");
    // Nothing was chosen before either: no change to report.
    EXPECT_EQ(changed.count(), 1);
}

// The file already chosen, chosen again, reports nothing and keeps the preview; it hides an earlier error.
TEST_F(ThumbnailEditorTest, ChoosingTheSameFileAgainChangesNothing)
{
    editor->setMaximumFileSize(2097152);
    editor->setFilename(files->png);
    settle();
    qint64 const shown = editor->preview()->image().cacheKey();
    editor->setFilename(files->over);
    editor->setFilename(files->png);
    settle();
    QSignalSpy changed(editor.get(), &ThumbnailEditor::filenameChanged);
    qint64 const again = editor->preview()->image().cacheKey();
    editor->setFilename(files->png);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(editor->preview()->image().cacheKey(), again);
    EXPECT_NE(shown, 0);
    EXPECT_EQ(editor->errorText(), QString());
}

// The delete button is there only over a picture; it empties the name, hides the error line and reports once.
TEST_F(ThumbnailEditorTest, TheDeleteButtonEmptiesTheChoice)
{
    EXPECT_FALSE(deleteButton()->isVisible());
    EXPECT_TRUE(placeholderShown());
    editor->setFilename(files->png);
    settle();
    ASSERT_TRUE(deleteButton()->isVisible());
    EXPECT_EQ(deleteButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(deleteButton()->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy changed(editor.get(), &ThumbnailEditor::filenameChanged);
    clickWithPointer(deleteButton());
    settle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(editor->filename(), QString());
    EXPECT_EQ(shownName(), kNoFile);
    EXPECT_TRUE(placeholderShown());
    EXPECT_FALSE(deleteButton()->isVisible());
    EXPECT_EQ(editor->errorText(), QString());
}

// A chosen file deleted from the disk keeps showing; choosing it again then empties the name.
TEST_F(ThumbnailEditorTest, AFileDeletedAfterItWasChosenGoesAtTheNextChoice)
{
    QString const copy = files->base + "/copy.png";
    ASSERT_TRUE(QFile::copy(files->png, copy));
    editor->setFilename(copy);
    ASSERT_TRUE(QFile::remove(copy));
    settle();
    EXPECT_EQ(editor->filename(), copy);
    EXPECT_FALSE(editor->preview()->image().isNull());
    editor->setFilename(copy);
    EXPECT_EQ(editor->filename(), QString());
    EXPECT_TRUE(editor->preview()->image().isNull());
}

// "Browse..." opens the file dialog in the home folder, or in the chosen file's folder, with the picture filter; the
// answer is chosen, a cancelled dialog changes nothing.
TEST_F(ThumbnailEditorTest, BrowseAsksForAFile)
{
    auto* const browse = editor->findChild<QWidget*>(QStringLiteral("thumbnailBrowse"));
    ASSERT_NE(browse, nullptr);
    struct Case
    {
        char const* what;
        QString before;
        QString startFolder;
        QString answer; // empty: cancelled
        QString after;
    };
    std::vector<Case> const cases = {
        {"from nothing", {}, QDir::homePath(), files->jpeg, files->jpeg},
        {"from a chosen file", files->png, files->base, files->limit, files->limit},
        {"cancelled", files->png, files->base, {}, files->png},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        editor->setFilename(c.before);
        QString folder;
        QStringList filters;
        bool seen = false;
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&, self = std::weak_ptr<std::function<void()>>(poll)] {
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                QTimer::singleShot(20, [again = self.lock()] {
                    if (again)
                        (*again)();
                });
                return;
            }
            seen = true;
            folder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            if (c.answer.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(c.answer);
            static_cast<QDialog*>(dialog)->accept();
        };
        QTimer::singleShot(0, [poll] { (*poll)(); });
        clickWithPointer(browse);
        settle();
        EXPECT_TRUE(seen);
        EXPECT_EQ(QDir(folder).canonicalPath(), QDir(c.startFolder).canonicalPath());
        EXPECT_EQ(filters, QStringList{"*.jpg *.jpeg *.png"});
        EXPECT_EQ(editor->filename(), c.after);
    }
}

// The picture fills the preview's width or height and is centred to within a pixel, and only a display-sized copy is
// kept once it was painted.
TEST_F(ThumbnailEditorTest, ThePreviewFitsThePictureAndCentresIt)
{
    struct Case
    {
        QSize image;
        QRect expected;
    };
    std::vector<Case> const cases = {
        // Wider than 162:91 fills the width: 162x40, top (0 + 90) / 2 - 39 / 2 = 26.
        {{400, 100}, {0, 26, 162, 40}},
        // Narrower fills the height: 100 wide starts at 80 - 49 = 31.
        {{200, 182}, {31, 0, 100, 91}},
        // 16:9 is a hair narrower than 162:91: 161x91, at 80 - 80 = 0.
        {{1280, 720}, {0, 0, 161, 91}},
        // A pixel grows to 91x91, at 80 - 45 = 35.
        {{1, 1}, {35, 0, 91, 91}},
    };
    ThumbnailPreview preview(nullptr);
    preview.setFixedSize(162, 91);
    showTopLevel(&preview);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.image.width());
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::blue);
        preview.setImage(image);
        EXPECT_EQ(preview.calculateImageDrawRect(preview.rect()), c.expected);
        QImage const painted = preview.grab().toImage();
        EXPECT_EQ(preview.image().size(), c.expected.size());
        EXPECT_EQ(painted.pixelColor(c.expected.center()), QColor(Qt::blue));
        if (c.expected.left() > 0)
            EXPECT_NE(painted.pixelColor(c.expected.left() - 1, c.expected.center().y()), QColor(Qt::blue));
        if (c.expected.top() > 0)
            EXPECT_NE(painted.pixelColor(c.expected.center().x(), c.expected.top() - 1), QColor(Qt::blue));
    }
}

} // namespace
} // namespace thumbnail_test
