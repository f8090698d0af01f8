/*
 * Lets the user pick a picture file as a thumbnail, and shows its preview, its name and any reason
 * for refusal. The browse button, the preview's delete button and setFilename all lead to
 * choose(), which checks the path, sets the error line and hands the result to apply(). There the
 * name, the stored path and the preview are updated, and filenameChanged is emitted if the path
 * differs. A refused file counts as no file, so it also removes the one chosen before.
 */
#include "ui/dialogs/rtmp_connect/thumbnail_editor.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/thumbnail_preview.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

namespace {

// A picture wider or higher than this is no thumbnail; it is refused from the size its header declares, since a
// small PNG may declare a picture whose decoding would take gigabytes.
constexpr int thumbnailPictureMaxSide = 8192;

// The picture of a thumbnail file, or a null image (the reason logged) when the file is not a plain file holding a
// whole JPEG or PNG picture of a thumbnail's size.
QImage readThumbnailPicture(QString const& path)
{
    // Filled by whichever check refuses the file, for the single log line at the end. The checks
    // run from cheap to costly, and decoding comes last.
    QString why;
    QImage image;
    if (!QFileInfo(path).isFile()) {
        // A named pipe would stop the interface waiting for a writer.
        why = QStringLiteral("not a plain file");
    } else {
        QImageReader reader(path);
        // The content decides, not the extension: a JPEG named photo.png is accepted.
        reader.setDecideFormatFromContent(true);
        // Turns the picture as its stored orientation asks. The limit is the same for both sides,
        // so a swap of width and height does not matter to the size check.
        reader.setAutoTransform(true);
        QByteArray const format = reader.format();
        // Known before decoding: 8192x8192 passes, while 9000x100 is refused without reading its
        // pixels.
        QSize const size = reader.size();
        if (format != "jpeg" && format != "png")
            why = QStringLiteral("not a JPEG or PNG picture");
        else if (!size.isValid() || size.isEmpty() || size.width() > thumbnailPictureMaxSide ||
                 size.height() > thumbnailPictureMaxSide)
            why = QStringLiteral("a picture of %1x%2 pixels").arg(size.width()).arg(size.height());
        else if (!reader.read(&image))
            why = reader.errorString();
    }
    if (image.isNull())
        VZ_LOG(P7::Warning, vz::log::Channel::Ui) << "The thumbnail " << path << " can not be used: " << why;
    return image;
}

} // namespace

class ThumbnailEditor::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(ThumbnailEditor* owner)
        : owner(owner), preview(new ThumbnailPreview(owner)), name(new ui::controls::PlainText(owner)),
          error(new ui::controls::PlainText(owner)),
          browse(new ui::controls::FlatButton(QString(), owner, ui::controls::FlatButton::Second))
    {
        preview->setObjectName(QStringLiteral("thumbnailPreview"));
        name->setObjectName(QStringLiteral("thumbnailName"));
        error->setObjectName(QStringLiteral("thumbnailError"));
        browse->setObjectName(QStringLiteral("thumbnailBrowse"));
        preview->setFixedSize(162_dpx, 91_dpy);
        // Hidden means no error; errorText() relies on this.
        error->hide();
        browse->setFixedHeight(30_dpy);
        browse->setMinimumWidth(90_dpx);
        browse->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(preview, &ThumbnailPreview::deleteImageClicked, this, &Impl::onDeleteImageClicked);
        connect(browse, &ui::controls::FlatButton::clicked, this, &Impl::onSelectFileButtonClicked);

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(preview);
        layout->addSpacing(16_dpx);
        auto* const column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8_dpy);
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(name);
        column->addWidget(error);
        column->addWidget(browse);
        layout->addLayout(column);

        // Set once: the editor keeps these texts over a change of language.
        name->setText(noFileText());
        browse->setText(QCoreApplication::translate("SettingsDialog", "Browse..."));
        updateTheme();
    }

    static QString noFileText() { return QCoreApplication::translate("RtmpConnectDialog", "No file selected"); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        name->setFont(theme->textFont());
        error->setFont(theme->textFont());
        name->setTextColor(theme->text().pressed(0));
        error->setTextColor(theme->errorColor());
    }

    void showError(QString const& text)
    {
        // An empty text hides the line, so one call both sets and clears the error.
        error->setText(text);
        error->setVisible(!text.isEmpty());
    }

    void onDeleteImageClicked() { owner->setFilename(QString()); }

    void onSelectFileButtonClicked()
    {
        // The dialog opens in the folder of the present file, or in the home folder when there is
        // none.
        QString const start = filename.isEmpty() ? QDir::homePath() : QFileInfo(filename).absolutePath();
        QString const chosen =
            QFileDialog::getOpenFileName(owner, QString(), start, QStringLiteral("*.jpg *.jpeg *.png"));
        // A cancelled dialog returns an empty path. Passing it on would clear the present
        // thumbnail.
        if (!chosen.isEmpty())
            owner->setFilename(chosen);
    }

    // Ends each path through it in apply(), with an empty path for a refusal. Where the error line
    // is changed, that happens first, so a filenameChanged handler that calls errorText() reads
    // the new state.
    void choose(QString const& path)
    {
        if (path.isEmpty()) {
            apply(QString(), QImage());
            showError(QString());
            return;
        }
        QFileInfo const info(path);
        // A missing file fails silently and leaves the error line as it was.
        if (!info.exists()) {
            apply(QString(), QImage());
            return;
        }
        // A limit of 0 means none. The size is tested for being negative before the cast, which
        // would turn -1 into a huge number. With a limit of 2097152 bytes, a file of exactly that
        // size passes and one byte more gives "Maximum file size: 2MB".
        if (maximumFileSize != 0 && info.size() >= 0 && quint64(info.size()) > maximumFileSize) {
            showError(QCoreApplication::translate("RtmpConnectDialog", "Maximum file size: ") +
                      QString::number(maximumFileSize / 1048576) + QCoreApplication::translate("Mix", "MB"));
            apply(QString(), QImage());
            return;
        }
        // A file that gives no picture is not taken: its name would be stored, and uploaded, as the thumbnail.
        QImage const image = readThumbnailPicture(path);
        if (image.isNull()) {
            showError(
                QCoreApplication::translate("VirtualWebcamsDialog", "Unsupported file format or corrupted file."));
            apply(QString(), QImage());
            return;
        }
        showError(QString());
        apply(path, image);
    }

    // The label is written each time, but the rest happens only for a different path: refusing a
    // file while none is chosen emits nothing.
    void apply(QString const& path, QImage const& image)
    {
        name->setText(path.isEmpty() ? noFileText() : QFileInfo(path).fileName());
        if (path == filename)
            return;
        filename = path;
        preview->setImage(image);
        // Comes last, so that handlers already find the new path and preview.
        emit owner->filenameChanged();
    }

    ThumbnailEditor* const owner;
    ThumbnailPreview* const preview;
    ui::controls::PlainText* const name;
    ui::controls::PlainText* const error;
    ui::controls::FlatButton* const browse;
    QString filename;
    unsigned long maximumFileSize = 0;
};

ThumbnailEditor::ThumbnailEditor(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ThumbnailEditor::~ThumbnailEditor() = default;

// Applies to files chosen from now on; the present one is not checked again.
void ThumbnailEditor::setMaximumFileSize(unsigned long bytes)
{
    d->maximumFileSize = bytes;
}

// The path may be refused, so filename() can be empty afterwards.
void ThumbnailEditor::setFilename(QString const& filename)
{
    d->choose(filename);
}

QString ThumbnailEditor::filename() const
{
    return d->filename;
}

QString ThumbnailEditor::errorText() const
{
    // Uses the line's own hidden flag, so the text can be read even when the editor's window is
    // not shown.
    return d->error->isHidden() ? QString() : d->error->text();
}

ThumbnailPreview* ThumbnailEditor::preview() const
{
    return d->preview;
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_thumbnail_editor.cpp"
