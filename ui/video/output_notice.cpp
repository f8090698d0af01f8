/*
 * Shows a message about an output file beside a bar of the window, with a button that opens the
 * file's folder. The public show functions and openFolder go through Impl::show, which fills the
 * label, places the notice and decides whether it expires. An event filter on the bar and the
 * window keeps it in place, and the pointer resting on it holds the countdown. If the folder
 * cannot be opened, the same notice changes to a text that names the folder.
 */
#include "ui/video/output_notice.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace ui::video {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

constexpr int kLifetimeMs = 8000;

// Texts are looked up in the "VideoWindow" context, not in one named after this class, so a new
// text needs its translation there; without one Qt returns the source text.
QString noticeText(char const* text)
{
    return QCoreApplication::translate("VideoWindow", text);
}

// The kind sets the stripe's colour, the lifetime and the controls. File expires by itself, while
// Failure and Unopened stay until closed or replaced; Unopened also makes the text selectable and
// leaves out the folder button.
enum class Kind
{
    File,
    Failure,
    Unopened,
};

} // namespace

bool openFolderOnDesktop(QString const& folder)
{
    // Qt answers false when it finds no opener (xdg-open and the desktops' own), and when the one found cannot be
    // started.
    return !folder.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString folderNotOpenedText(QString const& folder)
{
    return noticeText("No program opens folders on this desktop. The folder is “%1”.")
        .arg(QDir::toNativeSeparators(folder));
}

class OutputNotice::Impl : public QObject
{
public:
    // Runs while the owner's d is still null, which is why eventFilter tests d.
    Impl(OutputNotice* owner, QWidget* bar) : owner(owner), bar(bar)
    {
        owner->setObjectName(QStringLiteral("outputNotice"));
        owner->setAttribute(Qt::WA_StyledBackground, false);
        label = new QLabel(owner);
        label->setObjectName(QStringLiteral("outputNoticeText"));
        label->setWordWrap(true);
        // Plain text keeps a file name with < or & in it from being read as markup.
        label->setTextFormat(Qt::PlainText);

        folderButton = new ui::controls::FlatButton(noticeText("Open folder"), owner, ui::controls::FlatButton::Second);
        folderButton->setObjectName(QStringLiteral("outputNoticeFolderButton"));
        folderButton->setFixedHeight(int(DPIY(26)));
        folderButton->setMinimumWidth(int(DPIX(90)));
        folderButton->setCursor(Qt::PointingHandCursor);

        closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), owner,
                                                   ui::controls::FlatButton::Transparent);
        closeButton->setObjectName(QStringLiteral("outputNoticeCloseButton"));
        closeButton->setFixedSize(int(DPIX(24)), int(DPIY(24)));
        closeButton->setToolTip(noticeText("Close"));

        auto* const layout = new QHBoxLayout(owner);
        // The left margin leaves room for the coloured stripe that tells a saved file from a failure.
        layout->setContentsMargins(int(DPIX(16)), int(DPIY(8)), int(DPIX(6)), int(DPIY(8)));
        layout->setSpacing(int(DPIX(10)));
        layout->addWidget(label, 1, Qt::AlignVCenter);
        layout->addWidget(folderButton, 0, Qt::AlignVCenter);
        layout->addWidget(closeButton, 0, Qt::AlignTop);

        timer = new QTimer(owner);
        timer->setObjectName(QStringLiteral("noticeTimer"));
        timer->setSingleShot(true);
        timer->setInterval(kLifetimeMs);
        connect(timer, &QTimer::timeout, owner, &QWidget::hide);

        // The buttons hide or change the notice; that waits until their own mouse handling is over.
        connect(folderButton, &ui::controls::FlatButton::clicked, this, [this] {
            // The Impl is the context, so a click still waiting in the queue is dropped if the
            // notice is destroyed first.
            QMetaObject::invokeMethod(
                this, [this] { this->owner->openFolder(folderToOpen); }, Qt::QueuedConnection);
        });
        connect(closeButton, &ui::controls::FlatButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this->owner, &QWidget::hide, Qt::QueuedConnection); });

        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme);
        // The signal reports later changes only, so the present theme is read once here.
        updateTheme();

        bar->installEventFilter(owner);
        if (owner->parentWidget())
            owner->parentWidget()->installEventFilter(owner);
        // Hidden explicitly, or the notice would appear along with its window.
        owner->hide();
    }

    void show(Kind shownKind, QString const& text, QString const& folder)
    {
        kind = shownKind;
        // openFolder can be handed this very string by the button, so this may be a
        // self-assignment, which QString allows.
        folderToOpen = folder;
        label->setText(text);
        label->setTextInteractionFlags(kind == Kind::Unopened ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
        label->setCursor(kind == Kind::Unopened ? Qt::IBeamCursor : Qt::ArrowCursor);
        // Settled before place(), because a visible button adds to the width measured there.
        folderButton->setVisible(!folder.isEmpty() && kind != Kind::Unopened);
        owner->update();
        owner->show();
        owner->raise();
        place();
        // With the pointer already on the notice the countdown waits for leaveEvent. The stop
        // matters for the other kinds too: a timer left from an earlier saved file would hide a
        // failure.
        if (kind == Kind::File && !owner->underMouse())
            timer->start();
        else
            timer->stop();
    }

    // Beside the bar in the window: under it in the upper half, above it in the lower half, right-aligned with it
    // and kept inside the window.
    void place()
    {
        QWidget* const window = owner->parentWidget();
        if (!window || !bar)
            return;
        int const margin = int(DPIX(8));
        // At a scale of 1, a window 400 wide allows 384 and one of 1000 allows 460. The floor of
        // 160 wins over the window's width.
        int const widest = std::max(int(DPIX(160)), std::min(int(DPIX(460)), window->width() - 2 * margin));
        // A wrapping label offers a narrow width of its own; the notice takes the text's width on one line while
        // the window has room for it.
        int const others = owner->sizeHint().width() - label->sizeHint().width();
        // Everything but the label, meaning margins, spacing and visible buttons. With 150 for
        // that and a text of 200, the notice is 352 wide; a text of 600 is held to the widest
        // width and wraps.
        int const oneLine = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 2;
        int const width = std::min(widest, others + oneLine);
        // The height depends on how the text wraps, so the width has to be settled first.
        int const height = owner->hasHeightForWidth() ? owner->heightForWidth(width) : owner->sizeHint().height();
        QPoint const barTopLeft = bar->mapTo(window, QPoint(0, 0));
        QRect const barRect(barTopLeft, bar->size());
        // QRect::right() is the last pixel inside, hence the + 1: a bar from 500 with width 300
        // ends at 800, and a notice 352 wide starts at 448.
        int x = barRect.right() + 1 - width;
        // The outer max lets the left margin win when the notice is wider than the room there is;
        // the top edge wins in the same way below.
        x = std::max(margin, std::min(x, window->width() - margin - width));
        int const gap = int(DPIY(6));
        // In a window 600 high, a bar at 10 with height 40 has its centre at 29, so the notice
        // goes below it, at 50 plus the gap.
        bool const below = barRect.center().y() < window->height() / 2;
        int y = below ? barRect.bottom() + 1 + gap : barRect.top() - gap - height;
        y = std::max(0, std::min(y, window->height() - height));
        owner->setGeometry(x, y, width, height);
    }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the colours keep their last values, at first the defaults given to the
        // fields.
        if (!theme)
            return;
        ui::common::State const normal(0, ui::common::VisualState::normal);
        background = theme->backgroundMiddle();
        border = theme->second().color(normal);
        success = theme->successColor();
        failure = theme->errorColor();
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme->text().color(normal));
        palette.setColor(QPalette::Text, theme->text().color(normal));
        label->setPalette(palette);
        label->setFont(theme->textFont());
        // The frame and stripe are painted from the stored colours, so they need a repaint of
        // their own.
        owner->update();
    }

    OutputNotice* const owner;
    // The bar may be destroyed before the notice; place() and the destructor test for that.
    QPointer<QWidget> const bar;
    QLabel* label = nullptr;
    ui::controls::FlatButton* folderButton = nullptr;
    ui::controls::FlatButton* closeButton = nullptr;
    QTimer* timer = nullptr;
    Kind kind = Kind::File;
    QString folderToOpen;
    QColor background = Qt::black;
    QColor border = Qt::gray;
    QColor success = Qt::green;
    QColor failure = Qt::red;
};

// The window is the parent, not the bar, so the notice can lie outside the bar's rectangle. The
// bar must not be null, as it is used before the body runs.
OutputNotice::OutputNotice(QWidget* bar) : QWidget(bar->window()), d(nullptr)
{
    d = new Impl(this, bar);
}

OutputNotice::~OutputNotice()
{
    if (d->bar)
        d->bar->removeEventFilter(this);
    // Also drops the theme connection and the queued folder click, which have the Impl as their
    // context.
    delete d;
}

void OutputNotice::showFile(QString const& text, QString const& file)
{
    // Only the directory is kept for the button: "/home/u/out.mp4" gives "/home/u". The tool tip
    // carries the full path.
    d->show(Kind::File, text, QFileInfo(file).absolutePath());
    setToolTip(QDir::toNativeSeparators(file));
}

void OutputNotice::showFailure(QString const& text, QString const& file)
{
    // With no file the folder stays empty, and show() then leaves out the button.
    d->show(Kind::Failure, text, file.isEmpty() ? QString() : QFileInfo(file).absolutePath());
    setToolTip(QString());
}

void OutputNotice::openFolder(QString const& folder)
{
    if (openFolderOnDesktop(folder)) {
        hide();
        return;
    }
    // The notice is reused and shown again even if it was hidden; the tool tip is cleared so that
    // an earlier file's path does not linger.
    d->show(Kind::Unopened, folderNotOpenedText(folder), folder);
    setToolTip(QString());
}

QString OutputNotice::text() const
{
    return d->label->text();
}

QString OutputNotice::folder() const
{
    // isVisibleTo asks whether the button would show if the notice did, so the answer also holds
    // while the notice is hidden. For an unopened folder it is empty.
    return d->folderButton->isVisibleTo(this) ? d->folderToOpen : QString();
}

int OutputNotice::lifetimeMs()
{
    return kLifetimeMs;
}

bool OutputNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (d && isVisible() && (watched == d->bar.data() || watched == parentWidget())) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // The notice itself is not watched, so the geometry set by place() does not lead back
            // here.
            d->place();
            break;
        case QEvent::Hide:
            if (watched == d->bar.data())
                hide();
            break;
        default:
            break;
        }
    }
    // The events are only observed; the base returns false and the watched widgets still handle
    // them.
    return QWidget::eventFilter(watched, event);
}

void OutputNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    double const radius = DPIX(6);
    // The half-pixel inset puts the 1-pixel border on whole pixels: for a width of 100 the path
    // runs from 0.5 to 99.5 and the pen covers 0 to 100.
    QRectF const frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    painter.fillPath(path, d->background);
    // The stripe along the left edge: green for a saved file, red for a failure or a folder that did not open.
    painter.save();
    // Clipping rounds the stripe's corners with the frame. It is lifted again before the border,
    // which is drawn last and lies over the stripe's edge.
    painter.setClipPath(path);
    painter.fillRect(QRectF(frame.left(), frame.top(), DPIX(5), frame.height()),
                     d->kind == Kind::File ? d->success : d->failure);
    painter.restore();
    painter.setPen(QPen(d->border, 1));
    painter.drawPath(path);
}

void OutputNotice::enterEvent(QEvent* event)
{
    d->timer->stop();
    QWidget::enterEvent(event);
}

void OutputNotice::leaveEvent(QEvent* event)
{
    // The full lifetime starts over, not the remainder. A notice that is already hidden starts
    // nothing.
    if (d->kind == Kind::File && isVisible())
        d->timer->start();
    QWidget::leaveEvent(event);
}

} // namespace ui::video

#include "moc_output_notice.cpp"
