/*
 * Lets a text be typed in place over the drawing and hands it on together with its position. A
 * layout holds a bounded text field; a change of text or font leads to updateGeometry, which
 * measures the text and sizes the widget around a stored position. A drag shifts that position and
 * goes through the same method. setStage decides whether the field takes input and which mouse
 * events the frame handles, and finish emits the point and the text without changing the stage.
 */
#include "ui/desktop/drawing/text_editor.h"

#include "ui/common/types/dpi.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace ui::desktop::drawing {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// The text field keeps at most TextEditor::maxTextLength characters. Laying out, measuring and drawing a text cost
// in proportion to its length, on every change and every repaint of the drawing; a pasted megabyte would stall the
// program for seconds each time. What is pasted or dropped beyond the room left is cut off, and typing stops there.
class BoundedTextField : public QTextEdit
{
public:
    // The document counts its closing paragraph mark as a character, hence the minus 1. Selected
    // characters count as room because an insertion replaces them: with 65530 characters, 10 of
    // them selected, it is 65536 - 65530 + 10 = 16.
    int room() const
    {
        int const selected = textCursor().selectedText().size();
        return std::max(0, TextEditor::maxTextLength - (document()->characterCount() - 1) + selected);
    }

protected:
    // Data without text is ignored. insertText replaces the selection, which is why room() may
    // count it.
    void insertFromMimeData(QMimeData const* source) override
    {
        if (!source || !source->hasText())
            return;
        QString text = source->text();
        if (text.size() > room())
            text.truncate(room());
        if (!text.isEmpty())
            textCursor().insertText(text);
        ensureCursorVisible();
    }

    // Only printable text is held against the room, so Backspace, the arrows and other editing
    // keys still work when the field is full.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && room() < event->text().size()) {
            event->accept();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
};

} // namespace

// As a QObject it is the receiver of the queued connections below, which end with it, so no late
// call reaches a destroyed editor.
class TextEditor::Impl : public QObject
{
public:
    Impl(TextEditor* owner, ToolSettings* toolSettings, QPoint point)
        : owner(owner), toolSettings(toolSettings), minimumWidth(DPIX(30)), minimumHeight(DPIY(30)), spacingX(DPIX(8)),
          spacingY(DPIY(8)), marginLeft(DPIX(1)), marginTop(DPIY(1)), marginRight(DPIX(1)), marginBottom(DPIY(1)),
          anchorX(DPIX(4)), anchorY(DPIY(4)), position(point - QPoint(anchorX, anchorY))
    {}

    // Margin plus half the spacing, rounded: a margin of 1 and a spacing of 8 give (2 + 8) / 2 =
    // 5. Layout, geometry and painted frame share these insets and must agree.
    int insetLeft() const { return int(std::lround((2 * marginLeft + spacingX) / 2)); }
    int insetTop() const { return int(std::lround((2 * marginTop + spacingY) / 2)); }
    int insetRight() const { return int(std::lround((2 * marginRight + spacingX) / 2)); }
    int insetBottom() const { return int(std::lround((2 * marginBottom + spacingY) / 2)); }

    // Called once d is set, because it works on the owner, whose methods read d. The field is made
    // without a parent; setLayout makes it the owner's child.
    void build()
    {
        field = new BoundedTextField();
        field->setContentsMargins(0, 0, 0, 0);
        field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        field->setLineWrapMode(QTextEdit::NoWrap);
        field->setWordWrapMode(QTextOption::ManualWrap);
        field->setFrameShape(QFrame::NoFrame);
        field->setEnabled(false);
        field->viewport()->setAutoFillBackground(false);
        field->viewport()->setContentsMargins(0, 0, 0, 0);
        field->setAutoFillBackground(false);
        field->setAcceptRichText(false);
        QPalette palette = field->palette();
        QColor highlight(QStringLiteral("#BBBBBB"));
        highlight.setAlphaF(0.4);
        palette.setColor(QPalette::All, QPalette::Highlight, highlight);
        palette.setColor(QPalette::All, QPalette::Base, Qt::transparent);
        field->setPalette(palette);
        // Queued, so the measuring runs from the event loop after the edit has ended and not
        // inside it.
        connect(field, &QTextEdit::textChanged, this, &Impl::updateGeometry, Qt::QueuedConnection);

        auto* const layout = new QGridLayout();
        layout->setContentsMargins(insetLeft(), insetTop(), insetRight(), insetBottom());
        layout->setSpacing(0);
        layout->addWidget(field, 0, 0);
        owner->setLayout(layout);

        if (toolSettings) {
            connect(toolSettings, &ToolSettings::colorChanged, this, &Impl::updateColor, Qt::QueuedConnection);
            connect(toolSettings, &ToolSettings::fontChanged, this, &Impl::updateFont, Qt::QueuedConnection);
        }
        updateColor();
        applyFont();
        updateGeometry();
    }

    void updateColor()
    {
        if (!toolSettings)
            return;
        QPalette palette = field->palette();
        // The disabled group matters too: the field is disabled in Idle and Placing and would
        // otherwise show its text in another colour.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Text, toolSettings->color());
        field->setPalette(palette);
    }

    void applyFont()
    {
        if (!toolSettings)
            return;
        // The widget's font too, so that what the field is measured with is what it shows.
        field->setFont(toolSettings->font());
        field->document()->setDefaultFont(toolSettings->font());
    }

    void updateFont()
    {
        applyFont();
        updateGeometry();
    }

    QSize textSize() const
    {
        // Measured as the drawing lays the text out when it is added, so that what is typed on one line is
        // measured as one line.
        QFontMetricsF const metrics(field->font());
        QString const text = field->toPlainText();
        // Rounding up and adding 1 keeps the wrap from breaking a line at its own width: an
        // advance of 40.3 becomes 42.
        double const advance = std::ceil(metrics.horizontalAdvance(text)) + 1;
        QRectF const box = metrics.boundingRect(QRectF(0, 0, advance, -1), Qt::TextWordWrap, text);
        return QSize(int(std::ceil(box.width())) + field->cursorWidth() + int(DPIX(10)),
                     int(std::ceil(box.height())) + int(DPIY(10)));
    }

    // The position is where the field begins; the widget starts one inset further left and up.
    // With x at 100, insets of 5, a minimum of 30 and a text 12 wide, the widget starts at 95 and
    // is 5 + 30 + 5 = 40 wide. Growth goes right and down, so the start of the text stays put.
    void updateGeometry()
    {
        QSize const text = textSize();
        owner->setGeometry(position.x() - insetLeft(), position.y() - insetTop(),
                           insetLeft() + std::max(text.width(), minimumWidth) + insetRight(),
                           insetTop() + std::max(text.height(), minimumHeight) + insetBottom());
    }

    TextEditor* owner;
    ToolSettings* toolSettings;
    int minimumWidth;
    int minimumHeight;
    double spacingX;
    double spacingY;
    double marginLeft;
    double marginTop;
    double marginRight;
    double marginBottom;
    Stage stage = Stage::Idle;
    int anchorX;
    int anchorY;
    // Declared after the anchors because its initialiser reads them, and members are initialised
    // in order of declaration.
    QPoint position;
    QTextEdit* field = nullptr;
    QPoint pressPoint;
};

TextEditor::TextEditor(ToolSettings* toolSettings, QWidget* parent, QPoint point)
    : QWidget(parent), d(std::make_unique<Impl>(this, toolSettings, point))
{
    d->build();
}

TextEditor::~TextEditor() = default;

void TextEditor::setStage(Stage stage)
{
    d->stage = stage;
    switch (stage) {
    case Stage::Idle:
        d->field->setEnabled(false);
        unsetCursor();
        break;
    case Stage::Typing:
        d->field->setEnabled(true);
        // Must follow setEnabled(true), since a disabled widget takes no focus.
        d->field->setFocus(Qt::OtherFocusReason);
        // The next key typed replaces the whole text, also when a double click has led back from
        // Placing.
        d->field->selectAll();
        setCursor(Qt::SizeAllCursor);
        break;
    case Stage::Placing:
        d->field->setEnabled(false);
        setCursor(Qt::SizeAllCursor);
        break;
    }
    update();
}

TextEditor::Stage TextEditor::stage() const
{
    return d->stage;
}

// With an anchor of 4, a click at (50, 50) stores (46, 46); a drag by (10, 0) makes it (56, 46),
// and (60, 50) is reported. No member is read after the receivers have run.
void TextEditor::finish()
{
    emit finished(d->position + QPoint(d->anchorX, d->anchorY), d->field->toPlainText());
}

QTextEdit* TextEditor::textField() const
{
    return d->field;
}

void TextEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(QStringLiteral("#17C0FF")), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(contentsRect().adjusted(d->insetLeft(), d->insetTop(), -d->insetRight(), -d->insetBottom()));
}

void TextEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || d->stage == Stage::Idle) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (d->stage == Stage::Typing)
        d->field->setFocus(Qt::OtherFocusReason);
    d->pressPoint = event->localPos().toPoint();
    event->accept();
}

void TextEditor::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag that a press of the frame began moves the editor.
    if (!(event->buttons() & Qt::LeftButton) || d->stage == Stage::Idle) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The widget moves along with the cursor, so the press point stays valid without an update:
    // pressed at x 3 and now at x 10, the editor shifts by 7, which puts the cursor over x 3
    // again. This works in Typing as well as in Placing.
    d->position += event->localPos().toPoint() - d->pressPoint;
    d->updateGeometry();
    event->accept();
}

void TextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mouseReleaseEvent(event);
}

void TextEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (d->stage != Stage::Placing) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    setStage(Stage::Typing);
}

} // namespace ui::desktop::drawing

#include "moc_text_editor.cpp"
