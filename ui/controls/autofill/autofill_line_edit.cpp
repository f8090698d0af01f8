#include "ui/controls/autofill/autofill_line_edit.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/autofill/autofill_item.h"
#include "ui/controls/autofill/autofill_line_edit_popup.h"

#include <QKeyEvent>
#include <QList>
#include <QVBoxLayout>

namespace ui::controls {

using ui::common::State;
using ui::common::VisualState;

class AutofillLineEdit::Impl : public QObject
{
public:
    explicit Impl(AutofillLineEdit* owner) : field(owner), popup(owner)
    {
        listWidget = new QWidget();
        listLayout = new QVBoxLayout(listWidget);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        popup.setContent(listWidget);
        popup.setMaxHeight(maxHeight);
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); });
    }

    // What the entries look like in the current theme.
    struct Look
    {
        QFont font;
        QColor hoverColor;
        QColor textColor;
        QColor hoverTextColor;

        void applyTo(AutofillItem* item) const
        {
            item->setTextFont(font);
            item->setHoverColor(hoverColor);
            item->setTextColor(textColor);
            item->setHoverTextColor(hoverTextColor);
        }
    };

    static Look currentLook()
    {
        Look look;
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            look.font = theme->textFont();
            look.font.setPixelSize(ui::common::types::DPIY(12));
            // The first accent shade on which the lit entry's white text reads.
            ui::common::ColorTable const accent = theme->accent();
            look.hoverTextColor = theme->textAccent().color(State(0, VisualState::normal));
            look.hoverColor = common::firstReadableOn({look.hoverTextColor}, {accent.hover(0), accent.pressed(0)},
                                                      common::thinTextContrast);
            look.textColor = theme->text().color(State(0, VisualState::pressed));
        }
        return look;
    }

    // Entries shown across a switch of the theme take the new theme's look too.
    void updateTheme()
    {
        Look const look = currentLook();
        for (AutofillItem* const item : qAsConst(entries))
            look.applyTo(item);
    }

    bool passes(AutofillItem const* item) const { return filter(item->text(), field->text()); }

    void filterPass()
    {
        if (field->text().isEmpty() || !field->hasFocus() || entries.isEmpty()) {
            popup.hidePopup();
            return;
        }
        bool anyShown = false;
        for (AutofillItem* const item : qAsConst(entries)) {
            bool const shown = passes(item);
            item->setVisible(shown);
            anyShown = anyShown || shown;
        }
        if (!anyShown)
            popup.hidePopup();
        else if (popup.isVisible())
            popup.updatePos();
        else
            popup.showPopup();
    }

    void setItems(QStringList const& items)
    {
        QString remembered;
        bool hadHighlight = false;
        for (AutofillItem* const item : qAsConst(entries)) {
            if (item->isHover()) {
                remembered = item->text();
                hadHighlight = true;
                item->setHover(false);
                break;
            }
        }

        QList<AutofillItem*> pool = entries;
        entries.clear();

        Look const look = currentLook();
        AutofillItem* highlightAgain = nullptr;
        for (QString const& text : items) {
            AutofillItem* item = nullptr;
            if (!pool.isEmpty()) {
                item = pool.takeFirst();
            } else {
                item = new AutofillItem();
                connect(item, &BaseButton::clicked, this, [this, item] { accept(item); });
                connect(item, &AutofillItem::hoverStateChanged, this,
                        [this, item](bool hover) { onItemHoverState(item, hover); });
                listLayout->addWidget(item);
            }
            look.applyTo(item);
            item->setText(text);
            entries.append(item);
            if (hadHighlight && text == remembered)
                highlightAgain = item;
        }
        for (AutofillItem* const item : qAsConst(pool)) {
            listLayout->removeWidget(item);
            item->hide();
            item->deleteLater();
        }

        filterPass();

        if (highlightAgain && isOnItsWindow(highlightAgain)) {
            highlightAgain->setHover(true);
            popup.scrollToWidget(highlightAgain);
        }
    }

    static bool isOnItsWindow(QWidget* item)
    {
        QWidget* const top = item->window();
        if (top == item)
            return item->isVisible();
        int const y = item->mapTo(top, QPoint(0, 0)).y();
        auto const inside = [top](int value) { return value >= 0 && value <= top->height(); };
        return inside(y) || inside(y + item->height());
    }

    void onItemHoverState(AutofillItem* sender, bool hover)
    {
        if (!hover)
            return;
        for (AutofillItem* const item : qAsConst(entries)) {
            if (item != sender)
                item->setHover(false);
        }
    }

    void accept(AutofillItem* item)
    {
        QString const text = item->text();
        field->setText(text);
        field->onItemSAccepted(text);
        field->moveCursorToEnd();
        popup.hidePopup();
    }

    int highlighted() const
    {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i)->isHover())
                return i;
        }
        return -1;
    }

    // The next entry that passes the filter, downwards or upwards from the highlighted one, or from the list's
    // end when none is highlighted.
    bool highlightNext(bool down)
    {
        if (entries.isEmpty() || !popup.isVisible())
            return false;
        int const current = highlighted();
        int const step = down ? 1 : -1;
        int i = current >= 0 ? current + step : (down ? 0 : entries.size() - 1);
        for (; i >= 0 && i < entries.size(); i += step) {
            if (passes(entries.at(i))) {
                entries.at(i)->setHover(true);
                popup.scrollToWidget(entries.at(i));
                return true;
            }
        }
        return false;
    }

    AutofillLineEdit* field;
    QList<AutofillItem*> entries;
    AutofillLineEditPopup popup;
    QWidget* listWidget = nullptr;
    QVBoxLayout* listLayout = nullptr;
    Filter filter = &AutofillLineEdit::defaultFilter;
    int maxHeight = ui::common::types::DPIY(300);
};

AutofillLineEdit::AutofillLineEdit() : LineEdit(nullptr), d(std::make_unique<Impl>(this)) {}

AutofillLineEdit::~AutofillLineEdit() = default;

void AutofillLineEdit::setAutofillItems(QStringList const& items)
{
    d->setItems(items);
}

void AutofillLineEdit::setFilter(Filter filter)
{
    d->filter = filter ? std::move(filter) : Filter(&AutofillLineEdit::defaultFilter);
    d->filterPass();
}

bool AutofillLineEdit::defaultFilter(QString const& itemText, QString const& typedText)
{
    return itemText.startsWith(typedText, Qt::CaseInsensitive);
}

AutofillLineEditPopup* AutofillLineEdit::popup() const
{
    return &d->popup;
}

void AutofillLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
            for (AutofillItem* const item : qAsConst(d->entries)) {
                if (item->isHover() && item->isVisible()) {
                    d->accept(item);
                    event->accept();
                    return;
                }
            }
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (d->highlightNext(event->key() == Qt::Key_Down)) {
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    LineEdit::keyPressEvent(event);
}

void AutofillLineEdit::focusOutEvent(QFocusEvent* event)
{
    d->popup.hidePopup();
    LineEdit::focusOutEvent(event);
}

void AutofillLineEdit::hideEvent(QHideEvent* event)
{
    d->popup.hidePopup();
    LineEdit::hideEvent(event);
}

void AutofillLineEdit::textChangedEvent()
{
    d->filterPass();
}

void AutofillLineEdit::onItemSAccepted(QString const&) {}

} // namespace ui::controls

#include "moc_autofill_line_edit.cpp"
