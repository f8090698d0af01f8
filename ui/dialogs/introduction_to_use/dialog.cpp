/*
 * Builds the introduction dialog around the slide show and steers its main button. Until the last
 * slide has been reached, a click on that button moves the slides on; reaching it sets
 * lastSlideReached, which changes the label and makes the next click accept the dialog. Texts and
 * theme styling are applied by two separate methods, which the constructor calls at its end and
 * which run again on a language change or a theme change.
 */
#include "ui/dialogs/introduction_to_use/dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/introduction_to_use/content.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs::introduction_to_use {

class Dialog::Impl : public QObject
{
public:
    explicit Impl(Dialog* dialog);

    void onThemeChanged();
    void reachedLastSlide();
    void okButtonClicked();
    void applyTexts();

    Dialog* dialog;
    controls::IconedButton* closeButton = nullptr;
    controls::PlainText* title = nullptr;
    controls::PlainText* description = nullptr;
    Content* content = nullptr;
    controls::FlatButton* okButton = nullptr;
    controls::FlatButton* helpButton = nullptr;
    // Set once and never cleared: after going back to the first slide the button still says OK and
    // accepts.
    bool lastSlideReached = false;
};

Dialog::Impl::Impl(Dialog* dialog) : dialog(dialog)
{
    dialog->setFixedSize(580_dpx, 475_dpy);

    closeButton = new controls::IconedButton(QStringLiteral("header_close"), dialog);
    closeButton->setFixedSize(30_dpx, 30_dpy);
    closeButton->setIconSize(QSize(12_dpx, 12_dpy));
    closeButton->setBackgroundColor(common::ColorTable(QColor(Qt::transparent)));
    closeButton->setCursor(Qt::PointingHandCursor);
    // Queued, so that the dialog closes only once the click has been handled.
    connect(
        closeButton, &controls::BaseButton::clicked, dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);

    title = new controls::PlainText(dialog);
    description = new controls::PlainText(dialog);
    for (controls::PlainText* const text : {title, description}) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }

    content = new Content();
    // Moves by arrow or dot count too, not just clicks on the main button.
    connect(content, &Content::reachedLastSlide, this, &Impl::reachedLastSlide);

    okButton = new controls::FlatButton(QString(), nullptr, controls::FlatButton::Custom);
    okButton->setEnabledBorder(false);
    okButton->setFixedSize(232_dpx, 30_dpy);
    connect(okButton, &controls::BaseButton::clicked, this, &Impl::okButtonClicked);

    helpButton = new controls::FlatButton(QString(), nullptr, controls::FlatButton::Second);
    helpButton->setFixedSize(232_dpx, 30_dpy);
    connect(helpButton, &controls::BaseButton::clicked, dialog, &Dialog::helpButtonClicked);

    auto* const inner = new QVBoxLayout();
    inner->setContentsMargins(10_dpx, 0, 10_dpx, 0);
    inner->setSpacing(8_dpy);
    inner->addWidget(title, 0, Qt::AlignHCenter);
    inner->addWidget(description, 0, Qt::AlignHCenter);
    inner->addWidget(content, 0, Qt::AlignHCenter);
    auto* const buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(16_dpx);
    buttons->addWidget(helpButton);
    buttons->addWidget(okButton);
    inner->addLayout(buttons);

    auto* const layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 40_dpy);
    layout->setSpacing(8_dpy);
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    // Adding the inner layout makes its widgets children of the dialog, which then deletes
    // content, created without a parent.
    layout->addLayout(inner);

    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    // Both calls need the widgets above, so they come last; the signal covers later theme changes
    // only.
    onThemeChanged();
    applyTexts();
}

// Sets all texts from the current state, so it can be repeated: a language change after the last
// slide still gives OK. Context and source text together form the translation key; altering either
// loses the existing translation.
void Dialog::Impl::applyTexts()
{
    okButton->setText(lastSlideReached ? QCoreApplication::translate("Mix", "OK")
                                       : QCoreApplication::translate("IntroductionToUseDialog", "Next"));
    helpButton->setText(QCoreApplication::translate("SettingsDialog", "Help Center"));
    title->setText(
        QCoreApplication::translate("IntroductionToUseDialog", "Connecting Vezmora with other applications"));
    description->setText(QCoreApplication::translate("IntroductionToUseDialog",
                                                     "Navigate to app's video settings and select Vezmora Lite Video "
                                                     "Device as your default video source (camera)"));
}

void Dialog::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    // Without a theme the widgets keep their present fonts and colours.
    if (!theme)
        return;
    common::ColorTable const accent = theme->accent();
    okButton->setBackgroundColors(
        common::ColorTable(accent.normal(0), accent.hover(0), accent.pressed(0), theme->second().pressed(0)));
    okButton->setTextColors(theme->textAccent());
    title->setFont(theme->headerFont());
    description->setFont(theme->textFont());
    title->setTextColor(theme->text().hover(0));
    description->setTextColor(theme->text().normal(0));
}

void Dialog::Impl::reachedLastSlide()
{
    // The signal comes again when the last slide is selected once more; the texts change only the
    // first time.
    if (lastSlideReached)
        return;
    lastSlideReached = true;
    applyTexts();
}

void Dialog::Impl::okButtonClicked()
{
    // With two slides, the first click moves to the last slide and so sets the flag through
    // reachedLastSlide(), and the second accepts. Accepting is queued, so the button's click
    // handling ends before the dialog closes; with the dialog as context, the call is dropped if
    // the dialog is destroyed first.
    if (lastSlideReached)
        QMetaObject::invokeMethod(
            dialog, [dialog = dialog] { dialog->accept(); }, Qt::QueuedConnection);
    else
        content->selectNextSlide();
}

Dialog::Dialog() : DialogWidget(nullptr, true, common::DialogWidgetIndents()), d(std::make_unique<Impl>(this)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Dialog::~Dialog() = default;

void Dialog::changeEvent(QEvent* event)
{
    // Texts already set do not follow a new translator, so they are translated again.
    if (event->type() == QEvent::LanguageChange)
        d->applyTexts();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs::introduction_to_use

#include "moc_dialog.cpp"
