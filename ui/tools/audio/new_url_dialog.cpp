#include "ui/tools/audio/new_url_dialog.h"

#include "core/facade/audio_player.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::tools::audio {

NewUrlDialog::NewUrlDialog(core::facade::AudioPlayer* player, QWidget* parent) : QDialog(parent), m_player(player)
{
    setObjectName(QStringLiteral("audioNewUrlDialog"));
    setFixedSize(300_dpx, 110_dpy);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    createTextLabel();
    createUrlEdit();
    createOkButton();
    retranslateUI();

    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(10_dpy);
    layout->setContentsMargins(10_dpx, 5_dpy, 10_dpx, 8_dpy);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_okButton, 0, Qt::AlignRight);
}

NewUrlDialog::~NewUrlDialog() = default;

void NewUrlDialog::createTextLabel()
{
    m_label = new ui::controls::PlainText(this);
    m_label->setObjectName(QStringLiteral("audioNewUrlLabel"));
    if (auto const theme = ui::common::currentTheme())
        m_label->setTextColor(theme->text().normal(0));
}

void NewUrlDialog::createUrlEdit()
{
    m_edit = new ui::controls::LineEdit(this);
    m_edit->setObjectName(QStringLiteral("audioNewUrlEdit"));
    m_edit->setFixedHeight(29_dpy);
}

void NewUrlDialog::createOkButton()
{
    m_okButton = new ui::controls::FlatButton(QString(), this, ui::controls::FlatButton::Custom);
    m_okButton->setObjectName(QStringLiteral("audioNewUrlOk"));
    m_okButton->setFixedSize(70_dpx, 29_dpy);
    connect(m_okButton, &ui::controls::BaseButton::clicked, this, &NewUrlDialog::onOkButtonClicked);
}

void NewUrlDialog::retranslateUI()
{
    setWindowTitle(QCoreApplication::translate("AudioTab", "Add link"));
    m_label->setText(QCoreApplication::translate("AudioTab", "Streaming link:"));
    m_okButton->setText(QCoreApplication::translate("Mix", "OK"));
    m_okButton->setToolTip(QCoreApplication::translate("Mix", "OK"));
}

void NewUrlDialog::paintEvent(QPaintEvent*)
{
    // The theme's light ground rather than plain white, so that the theme's text stays readable on it.
    QPainter painter(this);
    auto const theme = ui::common::currentTheme();
    painter.fillRect(rect(), theme ? theme->backgroundLight() : QColor(Qt::white));
}

void NewUrlDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    QDialog::changeEvent(event);
}

void NewUrlDialog::onOkButtonClicked()
{
    // Taken as typed: the player decides what a link is.
    QString const text = m_edit->text();
    if (!text.isEmpty() && m_player)
        m_player->addLink(text);
    close();
}

} // namespace ui::tools::audio

#include "moc_new_url_dialog.cpp"
