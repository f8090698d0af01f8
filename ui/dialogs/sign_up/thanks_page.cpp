#include "ui/dialogs/sign_up/thanks_page.h"

#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::dialogs::sign_up {

class ThanksPage::Impl : public QObject
{
public:
    explicit Impl(ThanksPage* page);

    void retranslateUI();
    void onThemeChanged();

    ThanksPage* page;
    controls::PlainText* title = nullptr;
    controls::PlainText* subtitle = nullptr;
    controls::PlainText* note = nullptr;
    common::DialogButtons* buttons = nullptr;
};

ThanksPage::Impl::Impl(ThanksPage* page) : QObject(page), page(page)
{
    title = new controls::PlainText(page);
    title->setObjectName(QStringLiteral("thanksTitle"));
    title->setWordWrap(true);
    title->setFont(ui::fonts::medium(18));
    subtitle = new controls::PlainText(page);
    subtitle->setWordWrap(true);
    subtitle->setFont(ui::fonts::light(18));
    note = new controls::PlainText(page);
    note->setWordWrap(true);
    buttons = new common::DialogButtons(page, common::DialogButtons::Ok);
    buttons->setFixedHeight(32_dpy);
    connect(buttons, &common::DialogButtons::okButtonClicked, page, &ThanksPage::continueClicked);

    auto* const column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    column->setAlignment(Qt::AlignHCenter);
    column->addSpacing(60_dpy);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(5_dpy);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addSpacing(95_dpy);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addSpacing(30_dpy);
    column->addWidget(buttons, 0, Qt::AlignHCenter);

    retranslateUI();
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    onThemeChanged();
}

void ThanksPage::Impl::retranslateUI()
{
    title->setText(QCoreApplication::translate("SignUpDialog", "Thank you!"));
    subtitle->setText(QCoreApplication::translate("SignUpDialog", "Your account is now active."));
    note->setText(QCoreApplication::translate("SignUpDialog", "Please check your inbox to verify your email address."));
    buttons->changeOkButtonText(QCoreApplication::translate("SignUpDialog", "Continue"));
}

void ThanksPage::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    if (!theme)
        return;
    page->setColor(theme->backgroundLight());
    QFont noteFont = theme->textFont();
    noteFont.setPixelSize(12_dpy);
    note->setFont(noteFont);
    QColor const text = theme->text().pressed(0);
    for (controls::PlainText* const label : {title, subtitle, note})
        label->setTextColor(text);
    page->update();
}

ThanksPage::ThanksPage(QWidget* parent) : SimpleColoredWidget(parent)
{
    d = std::make_unique<Impl>(this);
}

ThanksPage::~ThanksPage()
{
    d.reset();
}

void ThanksPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::sign_up

#include "moc_thanks_page.cpp"
