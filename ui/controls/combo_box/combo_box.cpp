#include "ui/controls/combo_box/combo_box.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box_model.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/popup.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMargins>
#include <QMouseEvent>
#include <QPointer>

namespace ui::controls {

using common::types::DPIX;
using common::types::DPIY;

class ComboBox::Impl : public QObject
{
public:
    explicit Impl(ComboBox* owner, bool pinning) : owner(owner), model(new ComboBoxModel())
    {
        view = new ComboBoxView(pinning, model);
        if (pinning) {
            proxy = new ProxyPinModel();
            proxy->setSourceModel(model);
            proxy->setDynamicSortFilter(false);
            connect(model, &ComboBoxModel::dataChanged, this, &Impl::pinChanged);
            view->setModel(proxy);
        } else {
            view->setModel(model);
        }
        connect(view, &ComboBoxView::updateSelection, this, &Impl::selectionChanged);

        arrow = new tabs::ContextButton();
        arrow->setFixedSize(DPIX(16), DPIY(16));
        arrow->setNudgeEnabled(false);
        connect(arrow, &tabs::ContextButton::showContent, this, &Impl::open);

        head = new LineEdit(owner);
        head->setReadonly(true);
        head->setFocusPolicy(Qt::StrongFocus);
        head->setCursor(Qt::ArrowCursor);
        head->enableTextSelection(false);
        connect(head, &LineEdit::startEditing, arrow, &tabs::ContextButton::press);
        connect(head, &LineEdit::textChanged, this, &Impl::search);

        popup = new Popup(false, owner);
        popup->setCornerRadius(DPIX(4), DPIY(4));
        auto* const content = new QWidget();
        auto* const contentLayout = new QHBoxLayout(content);
        contentLayout->setContentsMargins(0, DPIY(8), 0, DPIY(8));
        contentLayout->setSpacing(0);
        contentLayout->addWidget(view);
        popup->setContent(content);
        connect(popup, &Popup::popupHidden, owner, &ComboBox::popupHidden);
        connect(popup, &Popup::popupShown, owner, &ComboBox::popupShown);
        connect(popup, &Popup::popupHidenByMouseClick, this, &Impl::popupHidden);
        connect(popup, &Popup::popupHidden, this, &Impl::popupHidden);
        connect(popup, &Popup::popupShown, this, &Impl::popupShown);
        // The press that closes the popup must not reach the combo box a second time: it would open it again.
        if (QWidget* const window = popup->popupWidget()) {
            window->setAttribute(Qt::WA_NoMouseReplay);
            window->installEventFilter(this);
        }
        head->installEventFilter(this);
        arrow->installEventFilter(this);

        auto* const layout = new QGridLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(head, 0, 0);
        auto* const arrowLayout = new QHBoxLayout();
        arrowLayout->setContentsMargins(0, DPIY(7), DPIX(6), DPIY(7));
        arrowLayout->addStretch();
        arrowLayout->addWidget(arrow);
        layout->addLayout(arrowLayout, 0, 0);

        connect(&tracker, &platform::event::NativeMouseEventTracker::mouseMoved, this, &Impl::pointerMoved,
                Qt::QueuedConnection);
        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme);
        updateTheme();
    }

    ~Impl() override
    {
        // The list goes with the popup's window before its models; the models go with the combo box.
        delete popup;
        delete proxy;
        delete model;
    }

    // Model rows to the rows the view shows, and back.
    QModelIndex toView(QModelIndex const& index) const { return proxy ? proxy->mapFromSource(index) : index; }
    QModelIndex toModel(QModelIndex const& index) const { return proxy ? proxy->mapToSource(index) : index; }
    int rowOf(QModelIndex const& viewIndex) const
    {
        QModelIndex const index = toModel(viewIndex);
        return index.isValid() ? index.row() : -1;
    }

    int currentIndex() const { return rowOf(view->selectionModel()->currentIndex()); }

    QString currentText() const
    {
        QModelIndex const current = view->selectionModel()->currentIndex();
        return current.isValid() ? current.data(Qt::DisplayRole).toString() : QString();
    }

    void setCurrentIndex(int row)
    {
        QModelIndex const index = model->index(row);
        if (!index.isValid())
            return;
        QModelIndex const shown = toView(index);
        QItemSelectionModel* const selection = view->selectionModel();
        if (shown == selection->currentIndex())
            return;
        selection->clear();
        selection->setCurrentIndex(shown, QItemSelectionModel::Select);
        view->setSelectionModel(selection);
    }

    bool isEnabled(int row) const { return model->flags(model->index(row)).testFlag(Qt::ItemIsEnabled); }

    // An arrow key: the nearest enabled row that way (the first one when there is no current row) becomes current
    // and is reported as a choice from the list would be, so that what the field shows is what its owner stores.
    // Disabled rows are passed over, as the list does not let them be chosen; at either end nothing changes.
    void moveBy(int step)
    {
        int const rows = model->rowCount();
        int const current = currentIndex();
        int next = -1;
        for (int row = current < 0 ? 0 : current + step; row >= 0 && row < rows; row += current < 0 ? 1 : step) {
            if (isEnabled(row)) {
                next = row;
                break;
            }
        }
        if (next == -1)
            return;
        // With the list open, the change of selection itself closes it and reports the row.
        bool const reported = popup->isVisible();
        setCurrentIndex(next);
        if (!reported)
            emit owner->activated(next, current);
    }

    void open()
    {
        // The arrow took the press as opening; when nothing opens it goes back to rest, as after a close.
        if (model->rowCount() == 0) {
            arrow->contentHidden();
            return;
        }
        // The press that closed the popup must not open it again with its release.
        if (!reopenAllowed) {
            reopenAllowed = true;
            arrow->contentHidden();
            return;
        }
        QRect const anchor(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        view->updateGeometry();
        if (QWidget* const content = popup->content())
            if (QLayout* const layout = content->layout())
                layout->activate();
        popup->updatePopupSize();
        if (proxy)
            proxy->sort(0);
        popup->show(anchor, Qt::BottomEdge);
    }

    void endTooltip()
    {
        if (!tooltip)
            return;
        tooltip->setVisible(false);
        tracker.setTracking(false);
    }

    // What every way of closing the popup from here shares.
    void closed()
    {
        reopenAllowed = true;
        endTooltip();
        model->setHighlightItem(QModelIndex());
        if (proxy)
            proxy->sort(-1);
    }

    void hide()
    {
        popup->hide();
        closed();
    }

    void popupHidden()
    {
        if (searchEnabled) {
            head->setReadonly(true);
            head->setText(currentText());
            head->setError(false);
            head->releaseKeyboard();
        }
        // A search's highlight ends with the list, however the list was closed.
        model->setHighlightItem(QModelIndex());
        // A press on the combo box itself closed the popup; the release of that click must not open it again.
        reopenAllowed = !owner->isGeometricallyUnderMouse();
        arrow->contentHidden();
    }

    // Whether the window system delivers the release of the press that closed a popup differs between systems
    // (X11 does not): so a new press on the field or the arrow is a new click, free to open the popup.
    //
    // A second click soon after the one that closed the popup still goes to the closed popup's window on X11, not to
    // the field under the pointer: a double click to Qt when it came within the double-click interval, a press when
    // it came later (as on a busy machine). There it is the click on the field it was meant as.
    //
    // That second click can as well reach the field as the second half of a double click with the closing press: a
    // double click there is a new click too.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        bool const press = event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress;
        if (press && (watched == head || watched == arrow))
            reopenAllowed = true;
        if (press && watched == popup->popupWidget() && !popup->isVisible()) {
            auto const* const click = static_cast<QMouseEvent const*>(event);
            if (click->button() == Qt::LeftButton && owner->rect().contains(owner->mapFromGlobal(click->globalPos()))) {
                reopenAllowed = true;
                open();
                return true;
            }
        }
        return false;
    }

    void popupShown()
    {
        if (!searchEnabled)
            return;
        head->setReadonly(false);
        head->grabKeyboard();
        head->setFocus(Qt::OtherFocusReason);
        head->clear();
    }

    void selectionChanged(QItemSelection const& selected, QItemSelection const& deselected)
    {
        head->setText(currentText());
        int const index = rowOf(selected.indexes().value(0));
        if (index == -1 || !popup->isVisible())
            return;
        int const previous = rowOf(deselected.indexes().value(0));
        hide();
        emit owner->activated(index, previous);
    }

    void search()
    {
        if (!searchEnabled)
            return;
        QString const text = head->text();
        if (text.isEmpty()) {
            head->setError(false);
            model->setHighlightItem(QModelIndex());
            return;
        }
        int const row = model->findSubtext(text);
        if (row == -1) {
            head->setError(true);
            model->setHighlightItem(QModelIndex());
            return;
        }
        model->setHighlightItem(model->index(row));
        view->scrollTo(toView(model->index(row)), QAbstractItemView::PositionAtCenter);
        head->setError(false);
    }

    void pinChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight, QVector<int> const& roles)
    {
        if (topLeft != bottomRight || roles != QVector<int>{ComboBoxModel::PinnedRole})
            return;
        // Sorting again from model order puts the new pin where it belongs at once.
        proxy->sort(-1);
        proxy->sort(0);
        emit owner->itemPinChanged(topLeft.row(), topLeft.data(Qt::UserRole).value<ComboBoxModel::Item>().isPinned());
    }

    void pointerMoved()
    {
        if (owner->isGeometricallyUnderMouse())
            return;
        // Popups may swallow the leave event: the pointer's own position ends the hover.
        tracker.setTracking(false);
        owner->setVisualState(common::VisualState::normal);
    }

    void updateTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        // The list's own ground, which the list has taken from the theme just before.
        popup->setBackgroundColor(view->backgroundColor());
        head->setFont(theme->textFont());

        common::ColorTable const text = theme->text();
        common::ColorTable textColors;
        for (int id : {LineEdit::normalStateId(), LineEdit::readonlyStateId()})
            textColors.setStateColors(id, text.pressed(0), text.pressed(0), text.pressed(0), text.disabled(0));
        head->setTextColors(textColors);

        // The read-only field looks like a field one can type in.
        common::ColorTable backgrounds = theme->controls();
        backgrounds.setStateColorsFromTable(LineEdit::readonlyStateId(), theme->controls(), 0);
        head->setBackgroundColors(backgrounds);
    }

    ComboBox* const owner;
    Popup* popup = nullptr;
    ComboBoxModel* const model;
    ProxyPinModel* proxy = nullptr;
    ComboBoxView* view = nullptr;
    bool reopenAllowed = true;
    bool searchEnabled = false;
    LineEdit* head = nullptr;
    tabs::ContextButton* arrow = nullptr;
    QPointer<Tooltip> tooltip;
    platform::event::NativeMouseEventTracker tracker;
};

ComboBox::ComboBox(bool pinningEnabled, QWidget* parent) : BaseButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    d = new Impl(this, pinningEnabled);
}

ComboBox::~ComboBox()
{
    Impl* const parts = d;
    d = nullptr;
    delete parts;
}

int ComboBox::count() const
{
    return d->model->rowCount();
}

void ComboBox::clear()
{
    d->model->clear();
    d->head->clear();
}

void ComboBox::addItem(QString const& text, QVariant const& data, bool enabled, bool pinned, QFont const& font)
{
    insertItem(count(), text, data, enabled, pinned, font);
}

void ComboBox::insertItem(int index, QString const& text, QVariant const& data, bool enabled, bool pinned,
                          QFont const& font)
{
    if (index < 0 || index > count() || !d->model->insertRows(index, 1))
        return;
    d->model->setData(d->model->index(index),
                      QVariant::fromValue(ComboBoxModel::Item(text, data, enabled, pinned, font)), Qt::EditRole);
}

void ComboBox::removeItem(int index)
{
    d->model->removeRows(index, 1);
}

void ComboBox::setPinnedItem(bool pinned, int index)
{
    if (!d->proxy)
        return;
    QModelIndex const row = d->model->index(index);
    if (!row.isValid())
        return;
    ComboBoxModel::Item item = row.data(Qt::UserRole).value<ComboBoxModel::Item>();
    item.setPinned(pinned);
    d->model->setData(row, QVariant::fromValue(item), Qt::EditRole);
}

QString ComboBox::itemText(int index) const
{
    return d->model->index(index).data(Qt::DisplayRole).toString();
}

QVariant ComboBox::itemData(int index) const
{
    return d->model->index(index).data(Qt::UserRole).value<ComboBoxModel::Item>().data();
}

int ComboBox::currentIndex() const
{
    return d->currentIndex();
}

void ComboBox::setCurrentIndex(int index)
{
    d->setCurrentIndex(index);
}

QString ComboBox::currentText() const
{
    return d->currentText();
}

int ComboBox::findText(QString const& text) const
{
    return d->model->findText(text);
}

int ComboBox::findSubtext(QString const& text) const
{
    return d->model->findSubtext(text);
}

int ComboBox::findData(QVariant const& data) const
{
    return d->model->findData(data);
}

void ComboBox::scrollTo(int index) const
{
    QModelIndex const row = d->model->index(index);
    if (row.isValid())
        d->view->scrollTo(d->toView(row), QAbstractItemView::PositionAtCenter);
}

void ComboBox::setError(bool error)
{
    d->head->setError(error);
}

bool ComboBox::isError() const
{
    return d->head->isError();
}

void ComboBox::setPlaceholderText(QString const& text)
{
    d->head->setPlaceholderText(text);
}

void ComboBox::setSearchEnabled(bool enabled)
{
    d->searchEnabled = enabled;
}

bool ComboBox::searchEnabled() const
{
    return d->searchEnabled;
}

void ComboBox::setToolTip(QString const& text, Qt::Edge const& edge)
{
    delete d->tooltip;
    d->tooltip = new Tooltip(edge, this);
    d->tooltip->setTooltip(text);
}

void ComboBox::setToolTip(QString const& text)
{
    setToolTip(text, d->tooltip ? d->tooltip->edge() : Qt::BottomEdge);
}

void ComboBox::setToolTipMargins(QMargins const& margins)
{
    if (d->tooltip)
        d->tooltip->setMargins(margins);
}

void ComboBox::showPopup()
{
    d->open();
}

void ComboBox::hidePopup()
{
    d->hide();
}

bool ComboBox::isPopupVisible() const
{
    return d->popup->isVisible();
}

void ComboBox::keyPressEvent(QKeyEvent* event)
{
    if (d && (!d->popup->isVisible() || !d->searchEnabled)) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A key is never the release of the click that closed the popup.
            d->reopenAllowed = true;
            d->open();
            return;
        case Qt::Key_Up:
            d->moveBy(-1);
            return;
        case Qt::Key_Down:
            d->moveBy(1);
            return;
        default:
            break;
        }
    }
    BaseButton::keyPressEvent(event);
}

void ComboBox::resizeEvent(QResizeEvent* event)
{
    if (d)
        d->view->setFixedWidth(width());
    BaseButton::resizeEvent(event);
}

void ComboBox::showEvent(QShowEvent* event)
{
    // The hover look decides here, not the base's evaluation: the pointer may have been over the combo box before
    // it was shown.
    if (d && d->tooltip) {
        bool const hovered = currentState().visualState() == common::VisualState::hover;
        d->tooltip->setVisible(hovered);
        d->tracker.setTracking(hovered);
    }
    QWidget::showEvent(event);
}

void ComboBox::hideEvent(QHideEvent* event)
{
    if (d)
        hidePopup();
    BaseButton::hideEvent(event);
}

void ComboBox::changeEvent(QEvent* event)
{
    if (d && event->type() == QEvent::EnabledChange)
        hidePopup();
    BaseButton::changeEvent(event);
}

void ComboBox::onStateChanged(ui::common::State const& state)
{
    // Before construction has finished the parts do not exist yet.
    if (!d)
        return;
    common::VisualState const look = state.visualState();
    d->arrow->updatePosition(look == common::VisualState::hover || look == common::VisualState::pressed);
    if (d->tooltip) {
        bool const show = look == common::VisualState::hover && isVisible();
        d->tooltip->setVisible(show);
        d->tracker.setTracking(show);
    }
}

} // namespace ui::controls

#include "moc_combo_box.cpp"
