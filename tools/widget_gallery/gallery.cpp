#include "tools/widget_gallery/gallery.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/base_button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/radio_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/controls/text_edit.h"
#include "ui/controls/text_iconed_button.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/dpi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tools::widget_gallery {

namespace {

using ui::common::VisualState;

std::shared_ptr<ui::common::theme::Theme> currentTheme()
{
    return ui::app()->themeManager()->currentTheme();
}

// The window a control is pictured on: the theme's window background around it.
class Ground : public QWidget
{
public:
    Ground() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), currentTheme()->backgroundMiddle());
    }
};

// Keeps a widget from painting, so that what it adds to a picture shows as the difference.
class PaintEater : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The animations run on the gallery's own clock: it jumps far ahead so that every running value reaches its end,
// and the event loop then runs the timers of the controls that wait before they change (tool tips, menus).
qint64 galleryNow = 1000;

void settle(int ms = 0)
{
    for (int round = 0; round < 2; ++round) {
        QApplication::processEvents();
        galleryNow += 60000;
        if (auto* const manager = ui::helpers::animation::AnimationManager::instance())
            manager->step();
        if (ms > 0)
            wait(ms / 2);
    }
    QApplication::processEvents();
}

// A window cut to a shape (a balloon on a desktop that does not composite) shows only that shape: what lies
// outside it is left transparent, as the desktop would show its own there.
QImage pictureOf(QWidget* widget)
{
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRegion const shape = widget->mask();
    if (widget->isWindow() && !shape.isEmpty()) {
        QImage cut(image.size(), QImage::Format_ARGB32);
        cut.fill(Qt::transparent);
        QPainter painter(&cut);
        painter.setClipRegion(shape);
        painter.drawImage(0, 0, image);
        painter.end();
        image = cut;
    }
    return image;
}

// The bounding box of what changed between two pictures of the same widget, with a pixel of ground around it. Any
// change counts: the two pictures are drawn alike but for the label, and a faint label changes its pixels little.
QRect changedArea(QImage const& before, QImage const& after)
{
    int left = before.width(), top = before.height(), right = -1, bottom = -1;
    int const width = std::min(before.width(), after.width());
    int const height = std::min(before.height(), after.height());
    for (int y = 0; y < height; ++y) {
        QRgb const* const a = reinterpret_cast<QRgb const*>(before.constScanLine(y));
        QRgb const* const b = reinterpret_cast<QRgb const*>(after.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            int const change = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                         std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (change == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1).intersected(before.rect());
}

bool isLarge(QFont const& font)
{
    double points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / ui::helpers::logicalDpiY();
    return points >= 18.0;
}

// Finds the labels of a widget and its children: each text or icon is taken away in turn (its text emptied, its
// icon path cleared, or its painting kept back), and what changed in the picture is where it is.
class LabelFinder
{
public:
    LabelFinder(QWidget* root, Entry const& entry) : root(root), entry(entry), base(pictureOf(root)) {}

    QVector<Label> find(QWidget* control)
    {
        bounds = control ? control->geometry() : root->rect();
        if (entry.paintsOnlyText && control)
            withoutPainting(control, entry.paintedKind, false);
        if (entry.blank)
            measure(
                QStringLiteral("text"), false, [&] { entry.blank(true); }, [&] { entry.blank(false); });
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* const widget : widgets) {
            if (widget != root && (!widget->isVisibleTo(root) || widget->window() != root->window()))
                continue;
            probe(widget);
        }
        return labels;
    }

private:
    void add(QString const& kind, QRect const& found, bool large, bool disabled = false)
    {
        // A label belongs to its control: what a probe changed beside it (a neighbour it moved) is not part of it.
        QRect const rect = found.intersected(bounds);
        if (rect.isEmpty())
            return;
        for (Label const& label : labels) {
            QRect const common = label.rect.intersected(rect);
            if (label.kind == kind && common.width() * common.height() * 10 >= rect.width() * rect.height() * 8)
                return;
        }
        labels.push_back({kind, rect, large, disabled});
    }

    void measure(QString const& kind, bool large, std::function<void()> const& remove,
                 std::function<void()> const& restore)
    {
        // A part disabled inside a control that is not (an entry of a menu) is marked; the control's own
        // disabled look is told by its state instead.
        bool const disabled = probed && root->isEnabled() && !probed->isEnabled();
        // Some controls take the size of a new icon: every widget keeps the size it had.
        struct Kept
        {
            QPointer<QWidget> widget;
            QSize minimum, maximum;
            QRect geometry;
        };
        QVector<Kept> kept;
        for (QWidget* const widget : root->findChildren<QWidget*>())
            kept.push_back({widget, widget->minimumSize(), widget->maximumSize(), widget->geometry()});
        remove();
        QImage const without = pictureOf(root);
        restore();
        for (Kept const& k : kept)
            if (k.widget) {
                k.widget->setMinimumSize(k.minimum);
                k.widget->setMaximumSize(k.maximum);
                k.widget->setGeometry(k.geometry);
            }
        add(kind, changedArea(base, without), large, disabled);
    }

    void withoutPainting(QWidget* widget, QString const& kind, bool large)
    {
        PaintEater eater;
        measure(
            kind, large, [&] { widget->installEventFilter(&eater); }, [&] { widget->removeEventFilter(&eater); });
    }

    // A text the widget shows, emptied and given back through set. A copy: the widget may hand out its own.
    void measureText(QString const text, bool large, std::function<void(QString const&)> const& set)
    {
        if (!text.isEmpty())
            measure(
                QStringLiteral("text"), large, [&] { set(QString()); }, [&] { set(text); });
    }

    void measureIcon(QString const path, std::function<void(QString const&)> const& set)
    {
        measure(
            QStringLiteral("icon"), false, [&] { set(QString()); }, [&] { set(path); });
    }

    void probe(QWidget* widget)
    {
        using namespace ui::controls;
        probed = widget;
        QVariant const icon = widget->property("galleryIcon");
        if (auto* const button = dynamic_cast<TextIconedButton*>(widget))
            measureText(widget->property("galleryText").toString(), false,
                        [&](QString const& text) { button->setText(text); });
        if (auto* const button = dynamic_cast<IconedButton*>(widget); button && icon.isValid()) {
            measureIcon(icon.toString(), [&](QString const& path) { button->setIconPath(path); });
        } else if (auto* const tab = dynamic_cast<tabs::TabButton*>(widget); tab && icon.isValid()) {
            measureIcon(icon.toString(), [&](QString const& path) { tab->setIconPath(path); });
        } else if (auto* const button = dynamic_cast<FlatButton*>(widget)) {
            measureText(button->text(), isLarge(button->font()), [&](QString const& text) { button->setText(text); });
        } else if (auto* const box = dynamic_cast<CheckBox*>(widget)) {
            measureText(box->text(), false, [&](QString const& text) { box->setText(text); });
        } else if (auto* const radio = dynamic_cast<RadioButton*>(widget)) {
            measureText(radio->text(), false, [&](QString const& text) { radio->setText(text); });
        } else if (auto* const plain = dynamic_cast<PlainText*>(widget)) {
            measureText(plain->text(), isLarge(plain->font()), [&](QString const& text) { plain->setText(text); });
        } else if (auto* const edit = dynamic_cast<LineEdit*>(widget)) {
            // The placeholder shows only while the field is empty.
            if (!edit->text().isEmpty())
                measureText(edit->text(), false, [&](QString const& text) { edit->setText(text); });
            else
                measureText(edit->placeholderText(), false,
                            [&](QString const& text) { edit->setPlaceholderText(text); });
        } else if (auto* const edit = dynamic_cast<TextEdit*>(widget)) {
            measureText(edit->toPlainText(), false, [&](QString const& text) { edit->setText(text); });
        } else if (auto* const combo = dynamic_cast<ComboBox*>(widget)) {
            int const index = combo->currentIndex();
            if (index >= 0)
                measure(
                    QStringLiteral("text"), false, [&] { combo->setCurrentIndex(-1); },
                    [&] { combo->setCurrentIndex(index); });
        } else if (dynamic_cast<SvgIconWidget*>(widget)) {
            withoutPainting(widget, QStringLiteral("icon"), false);
        } else if (auto* const label = qobject_cast<QLabel*>(widget)) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                withoutPainting(widget, QStringLiteral("icon"), false);
            else if (!label->text().isEmpty())
                withoutPainting(widget, QStringLiteral("text"), isLarge(label->font()));
        } else if (auto* const view = qobject_cast<QAbstractItemView*>(widget)) {
            // The rows a delegate paints have no widgets of their own: each row with a text is a label.
            if (QAbstractItemModel* const model = view->model()) {
                for (int row = 0; row < model->rowCount(); ++row) {
                    QModelIndex const index = model->index(row, 0);
                    if (model->data(index, Qt::DisplayRole).toString().isEmpty())
                        continue;
                    bool const disabled = !(model->flags(index) & Qt::ItemIsEnabled);
                    QRect rect = view->visualRect(index);
                    // Only whole rows: one cut by the edge shows a part of its text or none. An overlaid scroll
                    // bar at the right is not part of the row.
                    if (!view->viewport()->rect().contains(rect))
                        continue;
                    for (QWidget* const child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                        QRect const over(view->viewport()->mapFrom(view, child->geometry().topLeft()), child->size());
                        if (child != view->viewport() && child->isVisible() && over.intersects(rect) &&
                            over.left() > rect.center().x())
                            rect.setRight(over.left() - 1);
                    }
                    QRect const placed(view->viewport()->mapTo(root, rect.topLeft()), rect.size());
                    add(QStringLiteral("text"), placed.intersected(root->rect()), false, disabled);
                }
            }
        }
    }

    QWidget* const root;
    Entry const& entry;
    QImage const base;
    QRect bounds;
    QPointer<QWidget> probed;
    QVector<Label> labels;
};

void sendHover(QWidget* widget)
{
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QPoint const centre = widget->rect().center();
    QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
    QHoverEvent hover(QEvent::HoverEnter, centre, QPointF(-1, -1));
    QApplication::sendEvent(widget, &hover);
    QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void sendPress(QWidget* widget)
{
    QPoint const centre = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The interaction looks: a button base is put into the look through its state, since its hover follows the real
// pointer, which never is over the gallery's windows; other controls get the events a pointer would send.
void forceLook(QWidget* target, Look look)
{
    auto* const button = dynamic_cast<ui::controls::BaseButton*>(target);
    auto* const slider = dynamic_cast<ui::controls::Slider*>(target);
    if (look == Look::hover) {
        sendHover(target);
        if (button)
            button->setVisualState(VisualState::hover);
        if (slider)
            slider->changedState(VisualState::hover);
    } else if (look == Look::pressed) {
        sendHover(target);
        if (button) {
            button->setVisualState(VisualState::pressed);
        } else {
            // A press focuses a field, which only takes the focus in the active window.
            QApplication::setActiveWindow(target->window());
            sendPress(target);
            if (slider)
                slider->changedState(VisualState::pressed);
        }
    }
}

int scaled(int value)
{
    return ui::helpers::considerDpiX(value);
}

QSize controlSize(Entry const& entry, QWidget* control)
{
    // The control's own limits hold over the size asked for, as a layout keeps them.
    if (entry.size.isValid())
        return ui::helpers::considerDpi(entry.size)
            .expandedTo(control->minimumSize())
            .boundedTo(control->maximumSize());
    QSize size = control->sizeHint().expandedTo(control->minimumSizeHint()).expandedTo(control->minimumSize());
    if (!size.isValid() || size.isEmpty())
        size = ui::helpers::considerDpi(QSize(160, 28));
    return size.expandedTo(QSize(scaled(8), scaled(8))).boundedTo(control->maximumSize());
}

// The control's ground and the windows it opened, each where it stands on the screen, on one picture: the labels
// are those of the first window, and the control is the shot's anchor.
Shot besideControl(Entry const& entry, Look look, QWidget* ground, QWidget* control, QVector<QWidget*> const& opened)
{
    QRect area = ground->frameGeometry();
    for (QWidget* const window : opened)
        area |= window->frameGeometry();
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(currentTheme()->backgroundMiddle());
    QPainter painter(&image);
    painter.drawImage(ground->frameGeometry().topLeft() - area.topLeft(), pictureOf(ground));
    Shot shot;
    shot.control = entry.name;
    shot.look = look;
    for (QWidget* const window : opened) {
        QPoint const at = window->frameGeometry().topLeft() - area.topLeft();
        if (window == opened.first()) {
            for (Label label : LabelFinder(window, entry).find(nullptr)) {
                label.rect.translate(at);
                shot.labels.push_back(label);
            }
            shot.controlRect = QRect(at, window->size());
        }
        painter.drawImage(at, pictureOf(window));
    }
    painter.end();
    shot.image = image;
    shot.anchorRect = QRect(control->mapToGlobal(QPoint(0, 0)) - area.topLeft(), control->size());
    return shot;
}

// Pictures one look of one entry: a fresh control on its ground, or the popup windows it opens.
QVector<Shot> shoot(Entry const& entry, Look look)
{
    QVector<Shot> shots;
    auto ground = std::make_unique<Ground>();
    QWidget* const control = entry.make();
    control->setParent(ground.get());
    int const margin = scaled(10);
    QSize const size = controlSize(entry, control);
    control->setGeometry(margin, margin, size.width(), size.height());
    ground->resize(size + QSize(2 * margin, 2 * margin));
    // Away from every screen, so that the pointer is never over it and a user's desktop does not flicker; a popup
    // is placed by the room its screen leaves it, so the control that opens one stands near a corner of the screen,
    // with room for a popup above and beside it.
    if (entry.open && look == Look::open)
        ground->move(QApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(scaled(160), scaled(80)));
    else
        ground->move(-20000, -20000);
    ground->show();
    settle();
    if (entry.prepare)
        entry.prepare(control);
    if (look == Look::checked && entry.check)
        entry.check(control);
    if (look == Look::disabled)
        control->setEnabled(false);
    settle();
    QWidget* const target = entry.target ? entry.target(control) : control;
    if (look == Look::hover || look == Look::pressed) {
        // The window goes under the pointer, for the controls that ask where the pointer is.
        QPoint const centre = target->mapTo(ground.get(), target->rect().center());
        ground->move(QCursor::pos() - centre);
        settle(40);
    }
    forceLook(target, look);
    settle();

    if (look == Look::open && entry.open) {
        QSet<QWidget*> before;
        for (QWidget* const window : QApplication::topLevelWidgets())
            if (window->isVisible())
                before.insert(window);
        entry.open(control, [&] {
            settle(240);
            // The windows from left to right and top to bottom: a menu before its sub-menu.
            QVector<QWidget*> opened;
            for (QWidget* const window : QApplication::topLevelWidgets())
                if (window->isVisible() && !before.contains(window) && window->width() > 1)
                    opened.push_back(window);
            std::sort(opened.begin(), opened.end(), [](QWidget* a, QWidget* b) {
                return std::make_pair(a->x(), a->y()) < std::make_pair(b->x(), b->y());
            });
            if (entry.opensBesideControl && !opened.isEmpty()) {
                shots.push_back(besideControl(entry, look, ground.get(), control, opened));
                return;
            }
            int index = 0;
            for (QWidget* const window : opened) {
                Shot shot;
                shot.control = index == 0 ? entry.name : entry.name + QStringLiteral(" (window %1)").arg(index + 1);
                shot.look = look;
                shot.image = pictureOf(window);
                shot.controlRect = window->rect();
                shot.labels = LabelFinder(window, entry).find(nullptr);
                shot.image = pictureOf(window);
                shots.push_back(shot);
                ++index;
            }
        });
        settle();
    } else {
        Shot shot;
        shot.control = entry.name;
        shot.look = look;
        if (look == Look::normal)
            shot.labels = LabelFinder(ground.get(), entry).find(control);
        settle();
        shot.image = pictureOf(ground.get());
        shot.controlRect = control->geometry();
        shots.push_back(shot);
    }
    ground->hide();
    ground.reset();
    QApplication::processEvents();
    return shots;
}

QJsonArray rectJson(QRect const& rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

QString lookName(Look look)
{
    switch (look) {
    case Look::normal:
        return QStringLiteral("normal");
    case Look::hover:
        return QStringLiteral("hover");
    case Look::pressed:
        return QStringLiteral("pressed");
    case Look::checked:
        return QStringLiteral("checked");
    case Look::disabled:
        return QStringLiteral("disabled");
    case Look::open:
        return QStringLiteral("open");
    }
    return QString();
}

int dpiForScale(int scale)
{
    return 72 * scale / 100;
}

RenderedPage renderPage(Page const& page, QString const& theme, int scale)
{
    if (auto* const manager = ui::helpers::animation::AnimationManager::instance())
        manager->setClock([] { return galleryNow; });

    // Rows of controls, a column per look.
    QVector<Look> const order{Look::normal, Look::hover, Look::pressed, Look::checked, Look::disabled, Look::open};
    struct Row
    {
        QString caption;
        QVector<Shot> shots;
    };
    QVector<Row> rows;
    QVector<Look> columns;
    for (Entry const& entry : page.entries) {
        Row row{entry.name, {}};
        QVector<Shot> labelsOf;
        for (Look const look : entry.looks) {
            QVector<Shot> shots = shoot(entry, look);
            if (look == Look::normal && !shots.isEmpty())
                labelsOf = shots;
            else if (!labelsOf.isEmpty() && shots.size() == 1 && look != Look::open)
                shots[0].labels = labelsOf[0].labels; // the same control in another look: the labels stay put
            if (!columns.contains(look))
                columns.push_back(look);
            row.shots += shots;
        }
        rows.push_back(row);
    }
    std::sort(columns.begin(), columns.end(), [&](Look a, Look b) { return order.indexOf(a) < order.indexOf(b); });

    int const gap = scaled(12);
    QFont captionFont = QApplication::font();
    captionFont.setPixelSize(scaled(12));
    QFontMetrics const metrics(captionFont);
    int captionWidth = 0;
    for (Row const& row : rows)
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(row.caption));
    captionWidth += gap;

    // A popup that opened more than one window puts them side by side in its cell.
    auto cellSize = [](QVector<Shot> const& shots) {
        QSize size;
        for (Shot const& shot : shots)
            size = QSize(size.width() + shot.image.width(), std::max(size.height(), shot.image.height()));
        return size;
    };
    auto shotsOf = [](Row const& row, Look look) {
        QVector<Shot> shots;
        for (Shot const& shot : row.shots)
            if (shot.look == look)
                shots.push_back(shot);
        return shots;
    };
    QVector<int> columnWidths(columns.size(), 0);
    QVector<int> rowHeights(rows.size(), metrics.height());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            QSize const size = cellSize(shotsOf(rows[r], columns[c]));
            columnWidths[c] =
                std::max({columnWidths[c], size.width(), metrics.horizontalAdvance(lookName(columns[c]))});
            rowHeights[r] = std::max(rowHeights[r], size.height());
        }
    int width = gap + captionWidth;
    for (int w : columnWidths)
        width += w + gap;
    int height = gap + metrics.height() + gap;
    for (int h : rowHeights)
        height += h + gap;

    QImage image(width, height, QImage::Format_ARGB32);
    auto const colours = currentTheme();
    image.fill(colours->backgroundMiddle());
    QPainter painter(&image);
    painter.setFont(captionFont);
    painter.setPen(colours->text().normal(0));
    QJsonArray controls;
    int x = gap + captionWidth;
    for (int c = 0; c < columns.size(); ++c) {
        painter.drawText(QRect(x, gap, columnWidths[c], metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         lookName(columns[c]));
        x += columnWidths[c] + gap;
    }
    int y = gap + metrics.height() + gap;
    for (int r = 0; r < rows.size(); ++r) {
        painter.drawText(QRect(gap, y, captionWidth, rowHeights[r]), Qt::AlignLeft | Qt::AlignVCenter, rows[r].caption);
        x = gap + captionWidth;
        for (int c = 0; c < columns.size(); ++c) {
            int shotX = x;
            for (Shot const& shot : shotsOf(rows[r], columns[c])) {
                QPoint const origin(shotX, y);
                painter.drawImage(origin, shot.image);
                QJsonArray labels;
                for (Label const& label : shot.labels)
                    labels.append(QJsonObject{{QStringLiteral("kind"), label.kind},
                                              {QStringLiteral("rect"), rectJson(label.rect.translated(origin))},
                                              {QStringLiteral("large"), label.large},
                                              {QStringLiteral("disabled"), label.disabled}});
                QJsonObject described{{QStringLiteral("control"), shot.control},
                                      {QStringLiteral("state"), lookName(shot.look)},
                                      {QStringLiteral("rect"), rectJson(shot.controlRect.translated(origin))},
                                      {QStringLiteral("labels"), labels}};
                if (!shot.anchorRect.isNull())
                    described.insert(QStringLiteral("anchor"), rectJson(shot.anchorRect.translated(origin)));
                controls.append(described);
                shotX += shot.image.width();
            }
            x += columnWidths[c] + gap;
        }
        y += rowHeights[r] + gap;
    }
    painter.end();

    RenderedPage rendered;
    rendered.image = image;
    rendered.manifest = QJsonObject{{QStringLiteral("page"), page.name},
                                    {QStringLiteral("theme"), theme},
                                    {QStringLiteral("scale"), scale},
                                    {QStringLiteral("controls"), controls}};
    return rendered;
}

} // namespace tools::widget_gallery
