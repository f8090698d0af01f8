/*
 * Shows one file of a list at a time by handing its path to a single FilePreview, which this
 * dialog paints over a black background. Buttons and arrow keys pick an index and go through
 * activate(); the preview's shownChanged signal then decides whether the movie panel is attached
 * and visible. A timer repaints the dialog continuously, so playback and loading progress appear
 * without a signal for each frame.
 */
#include "ui/dialogs/sharing/sharing_dialog.h"

#include "core/facade/file_preview.h"
#include "ui/dialogs/sharing/sharing_movie_panel.h"
#include "ui/fonts.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>

// A static library's resources are registered only when something names them.
static void initSharingDialogResources()
{
    // The macro declares an external function, so it has to be used outside any namespace; that is
    // why this helper stands at file scope.
    Q_INIT_RESOURCE(sharing_dialog);
}

namespace ui::dialogs {

namespace {

QString sharingStyleSheet()
{
    // The initializer of a function-local static runs once, so later dialogs skip the registration
    // but still read the file again.
    static bool const registered = [] {
        initSharingDialogResources();
        return true;
    }();
    static_cast<void>(registered);
    QFile file(QStringLiteral(":stylesheets/sharing_dialog.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

} // namespace

SharingDialog::SharingDialog(QStringList const& files, int index)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), m_files(files),
      m_preview(new core::facade::FilePreview(this)), m_previous(new QPushButton(this)), m_next(new QPushButton(this)),
      m_moviePanel(new SharingMoviePanel(this))
{
    // Qt no longer clears the background before painting, so paintEvent() must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(sharingStyleSheet());

    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next->setObjectName(QStringLiteral("nextButton"));
    for (QPushButton* const button : {m_previous, m_next}) {
        button->setFixedSize(36, 35);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
    }
    connect(m_previous, &QPushButton::clicked, this, &SharingDialog::showPrevious);
    connect(m_next, &QPushButton::clicked, this, &SharingDialog::showNext);
    m_moviePanel->hide();
    retranslate();

    auto* const grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The spacer, the button row and the movie panel share cell (0, 0) and so overlap: the buttons
    // lie over the picture, and the panel is aligned to its bottom edge.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 0);
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addWidget(m_previous);
    buttons->addStretch();
    buttons->addWidget(m_next);
    grid->addLayout(buttons, 0, 0);
    grid->addWidget(m_moviePanel, 0, 0, Qt::AlignBottom);

    // Connected before the first activate(), so a change signalled during that call is not missed.
    connect(m_preview, &core::facade::FilePreview::shownChanged, this, &SharingDialog::onShownChanged);
    // 50 ms asks for about 20 repaints a second, which also limits how smoothly a movie appears.
    m_repaint.setInterval(50);
    connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaint.start();

    // The opener's index is not trusted: outside the list nothing is shown.
    if (index >= 0 && index < m_files.size())
        activate(index);
    if (m_files.size() > 1) {
        m_previous->show();
        m_next->show();
    }
}

SharingDialog::~SharingDialog() = default;

QSize SharingDialog::sizeHint() const
{
    return QSize(640, 480);
}

void SharingDialog::parentSizeChanged(QSize const& parentSize)
{
    // Leaves a DPI-scaled margin of 100 in total per dimension. The clamp prevents a negative
    // size: unscaled, a parent of 80x600 gives -20x500, which becomes 0x500.
    setFixedSize((parentSize - ui::helpers::considerDpi(QSize(100, 100))).expandedTo(QSize(0, 0)));
}

void SharingDialog::showPrevious()
{
    if (m_files.isEmpty())
        return;
    // Both the first file and "none" (-1) lead to the last one: with three files, 0 and -1 go to
    // 2, and 2 goes to 1.
    activate(m_index <= 0 ? int(m_files.size()) - 1 : m_index - 1);
}

void SharingDialog::showNext()
{
    if (m_files.isEmpty())
        return;
    activate(m_index < 0 ? 0 : (m_index + 1) % int(m_files.size()));
}

void SharingDialog::activate(int index)
{
    // The index must lie inside the list, which the callers ensure. It is stored before show(), so
    // anything that show() triggers already sees the new index.
    m_index = index;
    m_preview->show(m_files.at(index));
}

void SharingDialog::onShownChanged()
{
    if (m_preview->isMovie()) {
        m_moviePanel->setMovie(m_preview);
        m_moviePanel->show();
    } else {
        // The panel's timer polls the movie it holds, so hiding the panel is not enough: it must
        // also be detached.
        m_moviePanel->setMovie(nullptr);
        m_moviePanel->hide();
    }
    update();
}

void SharingDialog::keyReleaseEvent(QKeyEvent* event)
{
    if (m_files.size() > 1) {
        // An arrow key counts only while its button is visible; otherwise the event goes on to the
        // base class like any other key.
        if (event->key() == Qt::Key_Right && m_next->isVisible()) {
            showNext();
            return;
        }
        if (event->key() == Qt::Key_Left && m_previous->isVisible()) {
            showPrevious();
            return;
        }
    }
    DialogWidget::keyReleaseEvent(event);
}

void SharingDialog::paintEvent(QPaintEvent*)
{
    bool const failed = m_preview->state() == core::facade::FilePreview::Failed;
    {
        // The inner block ends this painter before the preview gets the widget to draw on, because
        // Qt allows only one active painter per paint device.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(rect(), Qt::black);
        if (failed) {
            painter.setPen(Qt::white);
            painter.setFont(ui::fonts::regular(10));
            painter.drawText(rect(), Qt::AlignCenter, QCoreApplication::translate("SharingDialog", "Invalid file"));
        }
    }
    if (!failed)
        m_preview->draw(this, QRectF(rect()));
    m_preview->drawLoading(this, QRectF(rect()));
}

void SharingDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DialogWidget::changeEvent(event);
}

void SharingDialog::retranslate()
{
    m_previous->setToolTip(QCoreApplication::translate("SharingDialog", "Previous file"));
    m_next->setToolTip(QCoreApplication::translate("SharingDialog", "Next file"));
}

} // namespace ui::dialogs

#include "moc_sharing_dialog.cpp"
