#include "ui/coach_popups/coach_popup_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::coach_popups {

namespace {

ui::controls::FlatButton* makeHintButton(QWidget* parent)
{
    auto* const button = new ui::controls::FlatButton(parent, ui::controls::FlatButton::Custom);
    button->setEnabledBackground(false);
    button->setEnabledBorder(false);
    button->setContentsMargins(0, 0, 0, 0);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

class CoachPopupWidget::Content : public QWidget
{
public:
    Content(CoachPopupWidget* owner) : owner(owner)
    {
        auto* const layout = new QVBoxLayout(this);
        // Room between the bubble's edge and its text.
        layout->setContentsMargins(int(12_dpx), int(10_dpy), int(12_dpx), int(10_dpy));
        layout->setSpacing(int(16_dpy));
        message = new ui::controls::PlainText(this);
        message->setWordWrap(true);
        layout->addWidget(message);
        auto* const row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(16_dpx));
        row->addStretch(1);
        skipAll = makeHintButton(this);
        gotIt = makeHintButton(this);
        row->addWidget(skipAll);
        row->addWidget(gotIt);
        layout->addLayout(row);

        // Queued: the owner deletes the popup on either answer, which must not happen inside the button's click.
        connect(gotIt, &ui::controls::FlatButton::clicked, owner, &CoachPopupWidget::gotItClicked,
                Qt::QueuedConnection);
        connect(skipAll, &ui::controls::FlatButton::clicked, owner, &CoachPopupWidget::skipAllClicked,
                Qt::QueuedConnection);
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); });
        updateTheme();
        retranslate();
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        owner->setBackgroundColor(theme->accent().normal(0));
        QColor const text = theme->text().pressed(0);
        QFont const font = theme->titleFont();
        message->setFont(font);
        message->setTextColor(text);
        for (ui::controls::FlatButton* const button : {skipAll, gotIt}) {
            button->setFont(font);
            button->setTextColors(common::ColorTable(text, text, text, text));
        }
        if (owner->isVisible())
            owner->popupWidget()->update();
        relayout();
    }

    void retranslate()
    {
        skipAll->setText(QCoreApplication::translate("TemplatesPanel", "Skip All"));
        gotIt->setText(QCoreApplication::translate("TemplatesPanel", "Got It"));
        message->setText(text ? text() : QString());
        relayout();
    }

    // A new text or font gives the content a new size; the popup follows it where it stands. The message wraps at
    // its widest, or at its own width when shorter: the label is given the height its wrapped lines take at that
    // width, so that the bubble, which sizes itself by its content's size hint, never cuts a line off.
    void relayout()
    {
        QMargins const margins = message->contentsMargins();
        int const natural =
            QFontMetrics(message->font()).horizontalAdvance(message->text()) + margins.left() + margins.right() + 1;
        int const width = std::max(1, std::min(maxWidth, natural));
        message->setFixedSize(width, message->heightForWidth(width));
        layout()->activate();
        resize(sizeHint());
        if (owner->isVisible())
            owner->updatePopupSize();
    }

    CoachPopupWidget* const owner;
    int maxWidth = int(126_dpx);
    std::function<QString()> text;
    ui::controls::PlainText* message = nullptr;
    ui::controls::FlatButton* skipAll = nullptr;
    ui::controls::FlatButton* gotIt = nullptr;

protected:
    // The buttons know their size only once polished, after the bubble was first sized: it is sized again.
    bool event(QEvent* event) override
    {
        bool const handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest && owner->isVisible() && size() != sizeHint())
            owner->updatePopupSize();
        return handled;
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }
};

CoachPopupWidget::CoachPopupWidget(QWidget* parent) : Popup(false, parent), body(nullptr)
{
    // Drawn inside the parent window: a child, not a popup window with its grab.
    QWidget* const surface = popupWidget();
    surface->setWindowFlags(surface->windowFlags() & ~Qt::Popup);
    setArrowEnabled(true);
    setCornerRadius(4_dpx, 4_dpy);
    body = new Content(this);
    setContent(body);
}

CoachPopupWidget::~CoachPopupWidget() = default;

void CoachPopupWidget::setMessage(std::function<QString()> message)
{
    body->text = std::move(message);
    body->retranslate();
}

void CoachPopupWidget::setMessageMaxWidth(int width)
{
    body->maxWidth = width;
    body->relayout();
}

int CoachPopupWidget::messageMaxWidth() const
{
    return body->maxWidth;
}

ui::controls::PlainText* CoachPopupWidget::messageLabel() const
{
    return body->message;
}

ui::controls::FlatButton* CoachPopupWidget::gotItButton() const
{
    return body->gotIt;
}

ui::controls::FlatButton* CoachPopupWidget::skipAllButton() const
{
    return body->skipAll;
}

} // namespace ui::coach_popups

#include "moc_coach_popup_widget.cpp"
