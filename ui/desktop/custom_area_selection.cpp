#include "ui/desktop/custom_area_selection.h"

#include "core/facade/sources.h"
#include "libcore/misc/machine_info.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

// The button box's pictures and style sheet live in this library; a static library's resources are registered only
// when something names them.
static void initCustomAreaSelectionResources()
{
    Q_INIT_RESOURCE(custom_area_selection);
}

namespace {

constexpr int kCodeBottom = 1;
constexpr int kCodeTop = 2;
constexpr int kCodeRight = 4;
constexpr int kCodeLeft = 8;

// The box of the two buttons sits this far above the selection's bottom edge.
constexpr int kButtonBoxLift = 65;

Qt::CursorShape cursorFor(int code)
{
    // A one-pixel selection puts a point on both sides at once; the drag then takes the right or bottom side, and
    // so does the cursor.
    int const horizontal = (code & kCodeRight) ? kCodeRight : (code & kCodeLeft);
    int const vertical = (code & kCodeBottom) ? kCodeBottom : (code & kCodeTop);
    if (!horizontal && !vertical)
        return Qt::SizeAllCursor;
    if (!horizontal)
        return Qt::SizeVerCursor;
    if (!vertical)
        return Qt::SizeHorCursor;
    bool const falling = (horizontal == kCodeRight) == (vertical == kCodeBottom);
    return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

QPushButton* makeButton(QString const& name, QWidget* parent)
{
    auto* const button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::ArrowCursor);
    // The keys belong to the dialog: a focused button would take Return for its own click.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

int rectCode(QPoint const& point, QRect const& rect)
{
    int code = 0;
    if (point.x() <= rect.left())
        code |= kCodeLeft;
    if (point.x() >= rect.right())
        code |= kCodeRight;
    if (point.y() <= rect.top())
        code |= kCodeTop;
    if (point.y() >= rect.bottom())
        code |= kCodeBottom;
    return code;
}

void paintFrame(QPainter& painter, QRect const& selection, QRect const& screen)
{
    QRect const& S = selection;
    QRect const& W = screen;
    painter.save();
    painter.setBrush(QBrush(QColor(0, 0, 0, 187), Qt::SolidPattern));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(QRect(QPoint(W.left(), W.top()), QPoint(W.right(), S.top() - 1)));
    painter.drawRect(QRect(QPoint(W.left(), S.bottom()), QPoint(W.right(), W.bottom())));
    painter.drawRect(QRect(QPoint(W.left(), S.top()), QPoint(S.left() - 1, S.bottom() - 1)));
    painter.drawRect(QRect(QPoint(S.right(), S.top()), QPoint(W.right(), S.bottom() - 1)));

    painter.setPen(QPen(QColor(255, 255, 255, 85), 1));
    painter.drawLine(W.left(), S.top(), W.right(), S.top());
    painter.drawLine(W.left(), S.bottom(), W.right(), S.bottom());
    painter.drawLine(S.left(), W.top(), S.left(), W.bottom());
    painter.drawLine(S.right(), W.top(), S.right(), W.bottom());
    painter.restore();
}

CustomAreaSelection::CustomAreaSelection(int mode) : QDialog(nullptr), mode(mode)
{
    screen = core::facade::Sources::desktopArea();
    setWindowState(Qt::WindowFullScreen);
    setGeometry(screen);
    setMouseTracking(true);

    for (auto const& monitor : core::misc::monitor::enumerate()) {
        if (monitor.primary) {
            mainDisplay = monitor.geometry;
            break;
        }
    }

    // The middle 40 % of the main display each way. Its corner need not be the origin of the desktop here (a
    // primary display right of another), so the margins are taken from its own edges.
    int const w = mainDisplay.width();
    int const h = mainDisplay.height();
    int const marginX = (w - int(0.4 * w)) / 2;
    int const marginY = (h - int(0.4 * h)) / 2;
    if (!mainDisplay.isEmpty())
        selection = QRect(QPoint(mainDisplay.left() + marginX, mainDisplay.top() + marginY),
                          QPoint(mainDisplay.right() - marginX, mainDisplay.bottom() - marginY));

    buttonBox = new QWidget(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setFixedSize(93, 46);
    buttonBox->setCursor(Qt::ArrowCursor);
    auto* const layout = new QHBoxLayout(buttonBox);
    layout->setContentsMargins(0, 0, 0, 0);
    okButton = makeButton(QStringLiteral("Ok"), buttonBox);
    cancelButton = makeButton(QStringLiteral("Cancel"), buttonBox);
    layout->addWidget(okButton);
    layout->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, &CustomAreaSelection::onOkButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &CustomAreaSelection::onCancelButtonClicked);
    buttonBox->adjustSize();

    static bool const registered = [] {
        initCustomAreaSelectionResources();
        return true;
    }();
    Q_UNUSED(registered);
    QFile sheet(QStringLiteral(":stylesheets/custom_area_selection.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        buttonBox->setStyleSheet(QString::fromLatin1(sheet.readAll()));

    buttonBox->show();
    placeButtonBox();
    // The picture is frozen without the pointer: the live one moves over it.
    screenshot = core::facade::Sources::desktopSnapshot();
    // Shown here already, so exec() would no longer make it modal: it is made so before it shows.
    setModal(true);
    show();
}

CustomAreaSelection::~CustomAreaSelection() = default;

QRect CustomAreaSelection::selectedArea() const
{
    return selection;
}

void CustomAreaSelection::onOkButtonClicked()
{
    accept();
}

void CustomAreaSelection::onCancelButtonClicked()
{
    reject();
}

void CustomAreaSelection::placeButtonBox()
{
    int const left = selection.left() + (selection.width() - buttonBox->width()) / 2;
    int const top = selection.bottom() - kButtonBoxLift;
    buttonBox->move(QPoint(left, top) - screen.topLeft());
}

void CustomAreaSelection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(-screen.topLeft());
    painter.drawImage(screen.topLeft(), screenshot);

    setCursor(cursorFor(rectCode(QCursor::pos(), selection)));
    paintFrame(painter, selection, screen);

    if (hintVisible) {
        QRect const& S = selection;
        QRect const textBox(QPoint(int(S.left() + 0.1 * S.width()), 0),
                            QPoint(int(S.right() - 0.1 * S.width()), int(0.66 * S.top())));
        painter.setFont(QFont(QStringLiteral("Arial"), 20));
        painter.setPen(QPen(QColor(255, 255, 255, 85), 1));
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                         QCoreApplication::translate("Mix", "Drag your cursor for a larger/smaller capture area"));
    }
}

void CustomAreaSelection::mousePressEvent(QMouseEvent* event)
{
    if (dragging)
        return;
    QPoint const point = event->screenPos().toPoint();
    hintVisible = false;
    dragging = 1;
    grabCode = rectCode(point, selection);
    // Measured from the side the drag will move, so that the side follows the pointer without jumping to it.
    grabOffsetX = point.x() - ((grabCode & kCodeRight) ? selection.right() : selection.left());
    grabOffsetY = point.y() - ((grabCode & kCodeBottom) ? selection.bottom() : selection.top());
    update();
}

void CustomAreaSelection::dragTo(QPoint const& point)
{
    int const x = point.x() - grabOffsetX;
    int const y = point.y() - grabOffsetY;
    if (grabCode == 0) {
        selection.moveTopLeft(QPoint(x, y));
    } else {
        if (grabCode & kCodeRight) {
            selection.setRight(x);
            if (selection.width() <= 0)
                selection.setLeft(selection.right());
        } else if (grabCode & kCodeLeft) {
            selection.setLeft(x);
            if (selection.width() <= 0)
                selection.setRight(selection.left());
        }
        if (grabCode & kCodeBottom) {
            selection.setBottom(y);
            if (selection.height() <= 0)
                selection.setTop(selection.bottom());
        } else if (grabCode & kCodeTop) {
            selection.setTop(y);
            if (selection.height() <= 0)
                selection.setBottom(selection.top());
        }
    }
    placeButtonBox();
}

void CustomAreaSelection::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        dragTo(event->screenPos().toPoint());
    update();
}

void CustomAreaSelection::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    dragTo(event->screenPos().toPoint());
    dragging = 0;
    update();
}

void CustomAreaSelection::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!dragging)
            accept();
        break;
    default:
        break;
    }
    event->accept();
}

#include "moc_custom_area_selection.cpp"
