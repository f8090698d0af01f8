#include "ui/settings/view/network_view.h"

#include "core/facade/settings.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/tab_bar/tab_bar_header.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QRegExpValidator>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace ui::settings::view {

ProxyAddress parseProxyAddress(QString const& text)
{
    ProxyAddress parsed;
    parsed.text = text;
    QString const trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        parsed.host = QString();
        return parsed;
    }
    bool const hasScheme = trimmed.contains(QLatin1String("://"));
    QUrl const url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return parsed;
    if (!url.userInfo().isEmpty()) {
        parsed.hasCredentials = true;
        parsed.username = url.userName(QUrl::FullyDecoded);
        parsed.password = url.password(QUrl::FullyDecoded);
        QUrl clean = url;
        clean.setUserInfo(QString());
        QString rebuilt = clean.toString(QUrl::FullyEncoded);
        if (!hasScheme)
            rebuilt.remove(0, int(qstrlen("http://")));
        parsed.text = rebuilt;
    }
    if (url.port() >= 0)
        parsed.port = unsigned(url.port());
    parsed.host = url.host(QUrl::FullyDecoded);
    return parsed;
}

class Network::Impl : public WidgetImplBase
{
public:
    Impl(Network* owner, ui::settings::tab_bar::Header* header, core::facade::Settings* settings)
        : header(header), settings(settings), enabled(new ui::controls::CheckBox(owner, true)),
          addressLabel(new ui::controls::PlainText(owner)), portLabel(new ui::controls::PlainText(owner)),
          usernameLabel(new ui::controls::PlainText(owner)), passwordLabel(new ui::controls::PlainText(owner)),
          address(new ui::controls::LineEdit(owner)), port(new ui::controls::LineEdit(owner)),
          username(new ui::controls::LineEdit(owner)), password(new ui::controls::LineEdit(owner))
    {
        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Network::backRequested);
        connect(settings, &core::facade::Settings::proxyEnabledChanged, this, &Impl::enableFields);

        enabled->setObjectName(QStringLiteral("useProxy"));
        address->setObjectName(QStringLiteral("proxyAddress"));
        port->setObjectName(QStringLiteral("proxyPort"));
        username->setObjectName(QStringLiteral("proxyUsername"));
        password->setObjectName(QStringLiteral("proxyPassword"));
        enabled->setWordWrap(true);
        enabled->setChecked(settings->isProxyEnabled());
        for (ui::controls::LineEdit* const field : {address, port, username, password})
            field->setFixedHeight(30_dpy);
        address->setPlaceholderText(QStringLiteral("http://"));
        port->setPlaceholderText(QStringLiteral("01234"));
        port->setFixedWidth(80_dpx);
        port->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]*")), port));
        port->setMaxLength(8);
        password->setEchoMode(ui::controls::EchoMode::Password);

        address->setText(settings->proxyAddress());
        port->setText(QString::number(settings->proxyPort()));
        username->setText(settings->proxyUsername());
        password->setText(settings->proxyPassword());

        connect(enabled, &ui::controls::CheckBox::clicked, this,
                [this] { this->settings->setProxyEnabled(enabled->isChecked()); });
        connect(address, &ui::controls::LineEdit::textChanged, this, &Impl::addressChanged);
        connect(port, &ui::controls::LineEdit::textChanged, this, &Impl::portChanged);
        connect(username, &ui::controls::LineEdit::textChanged, this,
                [this] { this->settings->setProxyUsername(username->text()); });
        connect(password, &ui::controls::LineEdit::textChanged, this,
                [this] { this->settings->setProxyPassword(password->text()); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 22_dpy, 16_dpx, 16_dpy);
        layout->setSpacing(16_dpy);
        layout->addWidget(enabled, 0, Qt::AlignLeft);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6_dpx);
        row->addLayout(column(addressLabel, address));
        row->addLayout(column(portLabel, port));
        layout->addLayout(row);
        auto* const credentials = new QVBoxLayout;
        credentials->setContentsMargins(0, 0, 0, 0);
        credentials->setSpacing(16_dpy);
        credentials->addLayout(column(usernameLabel, username));
        credentials->addLayout(column(passwordLabel, password));
        layout->addLayout(credentials);
        layout->addStretch(1);

        enableFields(settings->isProxyEnabled());
        retranslateUI();
        updateTheme();
    }

    static QVBoxLayout* column(ui::controls::PlainText* label, ui::controls::LineEdit* field)
    {
        auto* const layout = new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // A label grows with free room otherwise; the room belongs to the stretch below the fields.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(label, 0, Qt::AlignLeft);
        layout->addSpacing(4_dpy);
        layout->addWidget(field);
        return layout;
    }

    void enableFields(bool on)
    {
        enabled->setChecked(on);
        for (ui::controls::LineEdit* const field : {address, port, username, password})
            field->setEnabled(on);
    }

    // The stored address is the host alone: a scheme, a path or blanks around it are left out, credentials and a
    // port move into their own fields (so a password never sits in the address).
    void addressChanged()
    {
        ProxyAddress const parsed = parseProxyAddress(address->text());
        if (parsed.hasCredentials) {
            // setText() signals nothing: the moved values are stored here.
            username->setText(parsed.username);
            settings->setProxyUsername(parsed.username);
            password->setText(parsed.password);
            settings->setProxyPassword(parsed.password);
            address->setText(parsed.text);
            address->moveCursorToEnd();
        }
        if (parsed.port) {
            port->setText(QString::number(*parsed.port));
            portChanged();
        }
        address->setError(!parsed.host.has_value());
        if (parsed.host)
            settings->setProxyAddress(*parsed.host);
    }

    // An empty field stores 0; a number above 65535 is refused by the settings and the last valid port stays.
    void portChanged()
    {
        QString const text = port->text();
        bool ok = true;
        unsigned long const value = text.isEmpty() ? 0ul : text.toULong(&ok);
        bool const valid =
            ok && value <= std::numeric_limits<quint16>::max() && settings->setProxyPort(unsigned(value));
        port->setError(!valid);
    }

    void retranslateUI() override
    {
        header->setText(QCoreApplication::translate("SettingsDialog", "Network Settings"));
        enabled->setText(QCoreApplication::translate("SettingsDialog", "Use proxy settings"));
        addressLabel->setText(QCoreApplication::translate("SettingsDialog", "Address"));
        portLabel->setText(QCoreApplication::translate("SettingsDialog", "Port"));
        usernameLabel->setText(QCoreApplication::translate("SettingsDialog", "Username"));
        passwordLabel->setText(QCoreApplication::translate("IPCameraDialog", "Password"));
        username->setPlaceholderText(QCoreApplication::translate("SettingsDialog", "Optional"));
        password->setPlaceholderText(QCoreApplication::translate("SettingsDialog", "Optional"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        for (ui::controls::PlainText* const label : {addressLabel, portLabel, usernameLabel, passwordLabel}) {
            label->setFont(font);
            label->setTextColor(theme->text().pressed(0));
        }
    }

    ui::settings::tab_bar::Header* const header;
    core::facade::Settings* const settings;
    ui::controls::CheckBox* const enabled;
    ui::controls::PlainText* const addressLabel;
    ui::controls::PlainText* const portLabel;
    ui::controls::PlainText* const usernameLabel;
    ui::controls::PlainText* const passwordLabel;
    ui::controls::LineEdit* const address;
    ui::controls::LineEdit* const port;
    ui::controls::LineEdit* const username;
    ui::controls::LineEdit* const password;
};

Network::Network(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, settings))
{}

Network::~Network() = default;

} // namespace ui::settings::view

#include "moc_network_view.cpp"
