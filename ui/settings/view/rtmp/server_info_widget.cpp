#include "ui/settings/view/rtmp/server_info_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/frame.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/ip_camera/authorization.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/view/common/field_labels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::settings::view::rtmp {

RtmpAddress takeCredentialsOut(QString const& text)
{
    RtmpAddress address;
    address.url = text;
    QUrl const url(text, QUrl::StrictMode);
    if (!url.isValid() || url.userInfo().isEmpty())
        return address;
    address.hasCredentials = true;
    address.login = url.userName(QUrl::FullyDecoded);
    address.password = url.password(QUrl::FullyDecoded);
    QUrl clean = url;
    clean.setUserInfo(QString());
    address.url = clean.toString(QUrl::FullyEncoded);
    return address;
}

bool isValidRtmpUrl(QString const& url)
{
    static char const* const schemes[] = {"rtmp://", "rtmps://", "rtmpt://", "rtmpe://"};
    QString const lower = url.toLower();
    int schemeLength = 0;
    for (char const* const scheme : schemes)
        if (lower.startsWith(QLatin1String(scheme)))
            schemeLength = int(qstrlen(scheme));
    if (schemeLength == 0)
        return false;
    for (QChar const ch : url)
        if (ch.isSpace() || ch.category() == QChar::Other_Control)
            return false;
    QUrl const parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty();
}

core::facade::RtmpServer composeServer(core::facade::RtmpServer const& loaded, bool isNew,
                                       core::facade::RtmpServer typed)
{
    typed.uid = isNew ? core::facade::RtmpServers::newUid() : loaded.uid;
    return typed;
}

bool clashesWithStored(core::facade::RtmpServers const* servers, core::facade::RtmpServer const& loaded,
                       core::facade::RtmpServer const& made)
{
    if (!servers)
        return false;
    QList<core::facade::RtmpServer> others = servers->servers();
    auto const own = std::find_if(others.begin(), others.end(),
                                  [&loaded](core::facade::RtmpServer const& e) { return e.sameUid(loaded); });
    if (own != others.end())
        others.erase(own);
    return std::any_of(others.cbegin(), others.cend(),
                       [&made](core::facade::RtmpServer const& e) { return e.sameUid(made); });
}

class ServerInfoWidget::Impl : public WidgetImplBase
{
public:
    Impl(ServerInfoWidget* owner, core::facade::RtmpServers* servers)
        : owner(owner), servers(servers), nameLabel(new ui::controls::PlainText(owner)),
          urlLabel(new ui::controls::PlainText(owner)), keyLabel(new ui::controls::PlainText(owner)),
          name(new ui::controls::LineEdit(owner)), url(new ui::controls::LineEdit(owner)),
          key(new ui::controls::LineEdit(owner)), frame(new ui::controls::Frame(owner)),
          access(new ui::controls::CheckBox(owner, false, ui::controls::CheckBox::SwitcherStyle)),
          roll(new ui::containers::RollFrame(ui::containers::RollOrientation::Vertical, owner)),
          login(new ui::dialogs::ip_camera::Authorization)
    {
        name->setObjectName(QStringLiteral("serverName"));
        url->setObjectName(QStringLiteral("serverUrl"));
        key->setObjectName(QStringLiteral("streamKey"));
        access->setObjectName(QStringLiteral("accessRequired"));
        roll->setObjectName(QStringLiteral("loginRoll"));
        for (ui::controls::LineEdit* const field : {name, url, key}) {
            field->setFixedHeight(30_dpy);
            connect(field, &ui::controls::LineEdit::textChanged, this, &Impl::updateFieldError);
        }
        connect(url, &ui::controls::LineEdit::textChanged, this, &Impl::moveCredentialsOut);
        url->setPlaceholderText(QStringLiteral("rtmp://"));
        key->setEchoMode(ui::controls::EchoMode::Password);
        roll->setGeometryRule(ui::containers::GeometryRule::FollowFrame);
        roll->setWidget(login);
        roll->rollIn();
        connect(access, &ui::controls::CheckBox::clicked, this, &Impl::onAuthClicked);

        frame->setBorderRadius(4_dpx);
        frame->setBorderEnabled(true);
        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(frame);
        auto* const inFrame = new QVBoxLayout(frame);
        inFrame->setContentsMargins(0, 0, 0, 0);
        form = new QVBoxLayout;
        form->setContentsMargins(0, 0, 0, 0);
        form->setSpacing(0);
        form->setAlignment(Qt::AlignTop);
        form->setSizeConstraint(QLayout::SetMinimumSize);
        auto addField = [this](ui::controls::PlainText* label, ui::controls::LineEdit* field) {
            form->addWidget(label, 0, Qt::AlignTop);
            form->addSpacing(4_dpy);
            form->addWidget(field, 0, Qt::AlignTop);
            form->addSpacing(16_dpy);
        };
        addField(nameLabel, name);
        addField(urlLabel, url);
        addField(keyLabel, key);
        form->addWidget(access, 0, Qt::AlignLeft | Qt::AlignTop);
        form->addSpacing(8_dpy);
        form->addWidget(roll);
        inFrame->addLayout(form);

        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override
    {
        nameLabel->setText(QCoreApplication::translate("Mix", "Name"));
        name->setPlaceholderText(QCoreApplication::translate("SettingsDialog", "Stream name"));
        urlLabel->setText(QCoreApplication::translate("Mix", "Server"));
        keyLabel->setText(QCoreApplication::translate("SettingsDialog", "Stream key"));
        access->setText(QCoreApplication::translate("IPCameraDialog", "Access required"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QColor const border = theme->backgroundDark();
        frame->setBorderColors(ui::common::ColorTable(border, border, border, border));
        frame->setBackgroundColors(
            ui::common::ColorTable(Qt::transparent, Qt::transparent, Qt::transparent, Qt::transparent));
        ui::settings::view::common::styleFieldLabels(*theme, {nameLabel, urlLabel, keyLabel});
    }

    // A mark is recomputed only where one is: typing never marks a field.
    void updateFieldError()
    {
        if (name->isError())
            name->setError(name->text().isEmpty());
        if (url->isError())
            url->setError(!isValidRtmpUrl(url->text()));
        if (key->isError())
            key->setError(key->text().isEmpty());
    }

    // A login written into the address goes into the login fields, so that it is never stored in the address.
    void moveCredentialsOut()
    {
        RtmpAddress const address = takeCredentialsOut(url->text());
        if (!address.hasCredentials)
            return;
        login->setLogin(address.login);
        login->setPassword(address.password);
        if (!access->isChecked()) {
            access->setChecked(true);
            roll->rollOut(false);
        }
        // setText() signals nothing: the mark is brought up to date here.
        url->setText(address.url);
        url->moveCursorToEnd();
        updateFieldError();
    }

    void onAuthClicked()
    {
        if (access->isChecked()) {
            roll->rollOut(false);
        } else {
            roll->rollIn();
            login->resetFieldError();
        }
    }

    core::facade::RtmpServer built() const
    {
        return composeServer(loaded, isNew,
                             {QString(), name->text(), url->text(), key->text(), access->isChecked(), login->login(),
                              login->password()});
    }

    bool validate()
    {
        bool valid = true;
        auto check = [&valid](ui::controls::LineEdit* field, bool right) {
            field->setError(!right);
            valid = valid && right;
        };
        check(name, !name->text().isEmpty());
        check(url, isValidRtmpUrl(url->text()));
        check(key, !key->text().isEmpty());
        if (clashesWithStored(servers, loaded, built()))
            valid = false;
        if (access->isChecked() && !login->checkoutFields())
            valid = false;
        return valid;
    }

    void clear()
    {
        for (ui::controls::LineEdit* const field : {name, url, key}) {
            field->clear();
            field->setError(false);
        }
        access->setChecked(false);
        roll->rollIn();
        login->clear();
        login->resetFieldError();
    }

    ServerInfoWidget* const owner;
    core::facade::RtmpServers* const servers;
    core::facade::RtmpServer loaded;
    bool isNew = true;
    ui::controls::PlainText* const nameLabel;
    ui::controls::PlainText* const urlLabel;
    ui::controls::PlainText* const keyLabel;
    ui::controls::LineEdit* const name;
    ui::controls::LineEdit* const url;
    ui::controls::LineEdit* const key;
    ui::controls::Frame* const frame;
    ui::controls::CheckBox* const access;
    ui::containers::RollFrame* const roll;
    ui::dialogs::ip_camera::Authorization* const login;
    QVBoxLayout* form = nullptr;
    bool shownOnce = false;
};

ServerInfoWidget::ServerInfoWidget(core::facade::RtmpServers* servers, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, servers))
{}

ServerInfoWidget::~ServerInfoWidget() = default;

void ServerInfoWidget::setServerInfo(core::facade::RtmpServer const& server)
{
    d->loaded = server;
    d->isNew = server.name.isEmpty() && server.url.isEmpty() && server.streamKey.isEmpty();
    d->name->setText(server.name);
    d->url->setText(server.url);
    d->key->setText(server.streamKey);
    d->access->setChecked(server.accessRequired);
    d->login->setLogin(server.login);
    d->login->setPassword(server.password);
    d->updateFieldError();
    if (server.accessRequired) {
        d->roll->rollOut(true);
    } else {
        d->roll->rollIn();
        d->login->resetFieldError();
    }
}

core::facade::RtmpServer ServerInfoWidget::serverInfo() const
{
    return d->built();
}

bool ServerInfoWidget::isNew() const
{
    return d->isNew;
}

bool ServerInfoWidget::validate()
{
    if (!d->validate())
        return false;
    emit editingDone();
    return true;
}

void ServerInfoWidget::clear()
{
    d->clear();
}

void ServerInfoWidget::setFrameEnabled(bool enabled)
{
    d->frame->setBorderEnabled(enabled);
}

void ServerInfoWidget::setHorizontalMargins(int margin)
{
    QMargins m = d->form->contentsMargins();
    m.setLeft(margin);
    m.setRight(margin);
    d->form->setContentsMargins(m);
}

void ServerInfoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (d->shownOnce)
        return;
    d->shownOnce = true;
    if (d->access->isChecked()) {
        d->roll->rollOut(false);
    } else {
        d->roll->rollIn();
        d->login->resetFieldError();
    }
    emit needShowWidgetToUser(this);
}

} // namespace ui::settings::view::rtmp

#include "moc_server_info_widget.cpp"
