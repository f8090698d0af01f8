#include "ui/settings/view/rtmp/server_info_dialog.h"

#include "ui/common/dialog_buttons.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/ip_camera/authorization.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/number.h"
#include "ui/settings/view/rtmp/server_info_widget.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::settings::view::rtmp {

namespace {

int loginBlockHeight()
{
    static int const height = int(102_dpy);
    return height;
}

} // namespace

class ServerInfoDialog::Impl : public QObject
{
public:
    Impl(ServerInfoDialog* owner, core::facade::RtmpServer const& server, core::facade::RtmpServers* servers)
        : owner(owner), given(server), servers(servers),
          isNew(server.name.isEmpty() && server.url.isEmpty() && server.streamKey.isEmpty()),
          close(new ui::controls::IconedButton(QStringLiteral("common_close_accent"), owner)),
          title(new ui::controls::PlainText(owner)), nameLabel(new ui::controls::PlainText(owner)),
          urlLabel(new ui::controls::PlainText(owner)), keyLabel(new ui::controls::PlainText(owner)),
          name(new ui::controls::LineEdit(owner)), url(new ui::controls::LineEdit(owner)),
          key(new ui::controls::LineEdit(owner)), login(new ui::dialogs::ip_camera::Authorization(owner)),
          access(new ui::controls::CheckBox(owner)),
          buttons(
              new ui::common::DialogButtons(owner, ui::common::DialogButtons::Ok | ui::common::DialogButtons::Cancel))
    {
        name->setObjectName(QStringLiteral("serverName"));
        url->setObjectName(QStringLiteral("serverUrl"));
        key->setObjectName(QStringLiteral("streamKey"));
        access->setObjectName(QStringLiteral("accessRequired"));
        title->setObjectName(QStringLiteral("dialogTitle"));

        close->setCursor(Qt::PointingHandCursor);
        close->setToolTip(QCoreApplication::translate("Mix", "Close"));
        connect(close, &ui::controls::IconedButton::clicked, owner, &ServerInfoDialog::reject);
        title->setFont(ui::fonts::light(13));
        title->setTextColor(QColor(QStringLiteral("#595959")));
        title->setText(isNew ? QCoreApplication::translate("SettingsDialog", "New RTMP Server")
                             : QCoreApplication::translate("SettingsDialog", "Edit RTMP Server"));
        nameLabel->setText(QCoreApplication::translate("Mix", "Name"));
        urlLabel->setText(QCoreApplication::translate("Mix", "Server"));
        keyLabel->setText(QCoreApplication::translate("SettingsDialog", "Stream key"));
        for (ui::controls::PlainText* const label : {nameLabel, urlLabel, keyLabel}) {
            label->setFont(ui::fonts::medium(9));
            label->setTextColor(QColor(QStringLiteral("#808080")));
        }
        name->setText(server.name);
        url->setText(server.url);
        key->setText(server.streamKey);
        url->setPlaceholderText(QStringLiteral("rtmp://"));
        key->setEchoMode(ui::controls::EchoMode::Password);
        for (ui::controls::LineEdit* const field : {name, url, key}) {
            field->setFixedHeight(28_dpy);
            connect(field, &ui::controls::LineEdit::textChanged, this, &Impl::updateButtons);
        }
        connect(url, &ui::controls::LineEdit::textChanged, this, &Impl::moveCredentialsOut);

        access->setText(QCoreApplication::translate("IPCameraDialog", "Access required"));
        access->setChecked(server.accessRequired);
        connect(access, &ui::controls::CheckBox::clicked, this, &Impl::onAuthCheckBoxClicked);
        login->setLogin(server.login);
        login->setPassword(server.password);
        login->setEnabled(server.accessRequired);
        login->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        connect(login, &ui::dialogs::ip_camera::Authorization::changed, this, &Impl::updateButtons);

        buttons->changeOkButtonText(isNew ? QCoreApplication::translate("Mix", "Create")
                                          : QCoreApplication::translate("Mix", "Edit"));
        connect(buttons, &ui::common::DialogButtons::okButtonClicked, owner, &ServerInfoDialog::accept);
        connect(buttons, &ui::common::DialogButtons::cancelButtonClicked, owner, &ServerInfoDialog::reject);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* const top = new QHBoxLayout;
        top->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 0);
        top->addStretch();
        top->addWidget(close);
        layout->addLayout(top);
        auto* const body = new QVBoxLayout;
        body->setContentsMargins(30_dpx, 0, 30_dpx, 0);
        body->setSpacing(0);
        body->addWidget(title, 0, Qt::AlignTop);
        body->addSpacing(30_dpy);
        auto addField = [body](QWidget* label, QWidget* field) {
            body->addWidget(label, 0, Qt::AlignTop);
            body->addSpacing(7_dpy);
            body->addWidget(field, 0, Qt::AlignTop);
            body->addSpacing(25_dpy);
        };
        addField(nameLabel, name);
        addField(urlLabel, url);
        addField(keyLabel, key);
        body->addWidget(access, 0, Qt::AlignLeft | Qt::AlignTop);
        body->addSpacing(11_dpy);
        body->addWidget(login, 1);
        body->addSpacing(17_dpy);
        layout->addLayout(body);
        layout->addWidget(buttons);

        updateButtons();
        connect(&opening, &ui::helpers::animation::Number::valueChanged, this, &Impl::resize);
        if (server.accessRequired)
            opening.setValue(1);
        resize();
    }

    core::facade::RtmpServer built() const
    {
        return composeServer(given, isNew,
                             {QString(), name->text(), url->text(), key->text(), access->isChecked(), login->login(),
                              login->password()});
    }

    void resize()
    {
        QEasingCurve const curve(QEasingCurve::InCubic);
        int const grown = int(loginBlockHeight() * curve.valueForProgress(opening.currentValue()));
        // Closed, the block shows nothing at all rather than the top of its fields.
        login->setVisible(grown > 0);
        owner->setFixedSize(404_dpx, int(386_dpy) + grown);
    }

    void onAuthCheckBoxClicked()
    {
        bool const on = access->isChecked();
        login->setEnabled(on);
        opening.transToValue(on ? 1 : 0, 500);
        updateButtons();
    }

    void moveCredentialsOut()
    {
        RtmpAddress const address = takeCredentialsOut(url->text());
        if (!address.hasCredentials)
            return;
        login->setLogin(address.login);
        login->setPassword(address.password);
        url->setText(address.url);
        url->moveCursorToEnd();
        if (!access->isChecked()) {
            access->setChecked(true);
            onAuthCheckBoxClicked();
        }
        updateButtons();
    }

    bool isValid() const
    {
        if (name->text().isEmpty() || !isValidRtmpUrl(url->text()) || key->text().isEmpty())
            return false;
        if (access->isChecked() && (login->login().isEmpty() || login->password().isEmpty()))
            return false;
        return !clashesWithStored(servers, given, built());
    }

    void updateButtons() { buttons->setOkButtonEnabled(isValid()); }

    ServerInfoDialog* const owner;
    core::facade::RtmpServer const given;
    core::facade::RtmpServers* const servers;
    bool const isNew;
    ui::helpers::animation::Number opening{0.0};
    ui::controls::IconedButton* const close;
    ui::controls::PlainText* const title;
    ui::controls::PlainText* const nameLabel;
    ui::controls::PlainText* const urlLabel;
    ui::controls::PlainText* const keyLabel;
    ui::controls::LineEdit* const name;
    ui::controls::LineEdit* const url;
    ui::controls::LineEdit* const key;
    ui::dialogs::ip_camera::Authorization* const login;
    ui::controls::CheckBox* const access;
    ui::common::DialogButtons* const buttons;
};

ServerInfoDialog::ServerInfoDialog(core::facade::RtmpServer const& server, core::facade::RtmpServers* servers)
    : ui::common::DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, server, servers))
{}

ServerInfoDialog::~ServerInfoDialog() = default;

core::facade::RtmpServer ServerInfoDialog::serverInfo() const
{
    return d->built();
}

void ServerInfoDialog::accept()
{
    if (!d->buttons->isOkButtonEnabled())
        return;
    setResult(QDialog::Accepted);
    close();
}

void ServerInfoDialog::parentSizeChanged(QSize const&) {}

} // namespace ui::settings::view::rtmp

#include "moc_server_info_dialog.cpp"
