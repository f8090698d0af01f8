#include "ui/settings/view/ip_camera/editor.h"

#include "core/facade/sources.h"
#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/ip_camera/authorization.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/view/ip_camera/item.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::settings::view::ip_camera {

namespace {

// The login and password an address carries, and the address without them. Nothing is taken from an address
// that does not parse or carries no user part.
struct CameraAddressParts
{
    bool hadCredentials = false;
    QString login;
    QString password;
    QString address;
};

CameraAddressParts splitCameraAddress(QString const& text)
{
    CameraAddressParts parts;
    parts.address = text;
    if (!text.contains(QLatin1Char('@')))
        return parts;
    QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.userInfo().isEmpty() || url.host().isEmpty())
        return parts;
    parts.hadCredentials = true;
    parts.login = url.userName(QUrl::FullyDecoded);
    parts.password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    parts.address = url.toString(QUrl::FullyEncoded);
    return parts;
}

// The buffering text as milliseconds; 0 when it is not a whole number.
int bufferingOf(QString const& text)
{
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

class Editor::Impl : public WidgetImplBase
{
public:
    Impl(Editor* owner, core::facade::Sources* sources, core::settings::IPCameraDescriptor const& camera)
        : owner(owner), sources(sources), camera(camera), creating(camera.name.isEmpty() && camera.url.isEmpty() &&
                                                                   camera.login.isEmpty() && camera.password.isEmpty()),
          popup(new ui::controls::Popup(false, nullptr)), results(new IPCameraList),
          nameLabel(new ui::controls::PlainText(owner)), name(new ui::controls::LineEdit(owner)),
          urlLabel(new ui::controls::PlainText(owner)), url(new ui::controls::LineEdit(owner)),
          search(new ui::controls::IconedButton(QStringLiteral("common_link"), owner)),
          bufferingLabel(new ui::controls::PlainText(owner)), buffering(new ui::controls::LineEdit(owner)),
          bufferingHelp(new ui::controls::IconedButton(QStringLiteral("common_help_accent"), owner)),
          access(new ui::controls::CheckBox(owner, false)),
          roll(new ui::containers::RollFrame(ui::containers::RollOrientation::Vertical, owner)),
          login(new ui::dialogs::ip_camera::Authorization(roll)), tcp(new ui::controls::CheckBox(owner, false)),
          separator(new ui::controls::Separator(owner)), done(ui::controls::createActionButton(QString())),
          cancel(ui::controls::createCancelButton(QString()))
    {
        name->setObjectName(QStringLiteral("cameraName"));
        url->setObjectName(QStringLiteral("cameraUrl"));
        buffering->setObjectName(QStringLiteral("cameraBuffering"));
        search->setObjectName(QStringLiteral("onvifSearch"));
        bufferingHelp->setObjectName(QStringLiteral("bufferingHelp"));
        access->setObjectName(QStringLiteral("accessRequired"));
        login->setObjectName(QStringLiteral("cameraLogin"));
        tcp->setObjectName(QStringLiteral("useTcp"));
        done->setObjectName(QStringLiteral("doneButton"));
        cancel->setObjectName(QStringLiteral("cancelButton"));
        results->setObjectName(QStringLiteral("onvifResults"));

        popup->setContent(results);
        popup->setCornerRadius(4_dpx, 4_dpy);
        connect(results, &IPCameraList::sizeChanged, this, &Impl::updatePopup, Qt::QueuedConnection);
        connect(results, &IPCameraList::urlClicked, owner, &Editor::onUrlClicked);

        for (ui::controls::LineEdit* const field : {name, url, buffering})
            field->setFixedHeight(32_dpy);
        name->setText(camera.name);
        url->setText(camera.url);
        buffering->setText(QString::number(camera.timeBufferMs));

        search->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
        search->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        search->setBorderRadius(6);
        connect(search, &ui::controls::BaseButton::clicked, this, &Impl::onSearchOnvifClicked);
        if (sources)
            connect(sources, &core::facade::Sources::onvifStreamsFound, this, &Impl::onvifSearchCompleted);

        bufferingHelp->setCursor(Qt::PointingHandCursor);
        connect(bufferingHelp, &ui::controls::BaseButton::clicked, this,
                [] { QDesktopServices::openUrl(QUrl(core::misc::urls::ipcamBufferHelpPage())); });

        access->setChecked(camera.authorization);
        connect(access, &ui::controls::CheckBox::clicked, this, &Impl::authReqChanged);
        login->setLogin(camera.login);
        login->setPassword(camera.password);
        connect(login, &ui::dialogs::ip_camera::Authorization::changed, this, &Impl::updateDoneButtonEnabled);
        roll->setGeometryRule(ui::containers::GeometryRule::FollowFrame);
        roll->setWidget(login);
        if (camera.authorization)
            roll->rollOut();
        else
            roll->rollIn();
        tcp->setChecked(camera.streamUsingTCP);

        separator->setFixedHeight(1_dpy);
        for (ui::controls::FlatButton* const button : {done, cancel})
            button->setFixedSize(84_dpx, 30_dpy);
        connect(done, &ui::controls::BaseButton::clicked, this, &Impl::doneButtonClicked);
        connect(cancel, &ui::controls::BaseButton::clicked, owner, &Editor::canceled);

        for (ui::controls::LineEdit* const field : {name, url, buffering})
            connect(field, &ui::controls::LineEdit::textChanged, this, &Impl::textChanged);
        connect(url, &ui::controls::LineEdit::textChanged, this, &Impl::takeCredentialsOutOfAddress);

        layOut();
        retranslateUI();
        updateTheme();
        // An address stored before this form moved logins out of it still shows none.
        takeCredentialsOutOfAddress();
    }

    ~Impl() override { delete popup; }

    void layOut()
    {
        auto* const form = new QVBoxLayout;
        form->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
        form->setSpacing(0);
        form->addWidget(nameLabel);
        form->addSpacing(4_dpy);
        form->addWidget(name);
        form->addSpacing(16_dpy);
        form->addWidget(urlLabel);
        form->addSpacing(4_dpy);
        auto* const urlRow = new QHBoxLayout;
        urlRow->setContentsMargins(0, 0, 0, 0);
        urlRow->setSpacing(0);
        urlRow->addWidget(url, 1);
        urlRow->addSpacing(8_dpx);
        urlRow->addWidget(search);
        form->addLayout(urlRow);
        form->addSpacing(16_dpy);
        auto* const bufferingRow = new QHBoxLayout;
        bufferingRow->setContentsMargins(0, 0, 0, 0);
        bufferingRow->setSpacing(0);
        bufferingRow->addWidget(bufferingLabel);
        bufferingRow->addSpacing(4_dpx);
        bufferingRow->addWidget(bufferingHelp);
        bufferingRow->addStretch(1);
        form->addLayout(bufferingRow);
        form->addSpacing(4_dpy);
        form->addWidget(buffering);
        form->addSpacing(16_dpy);
        auto* const options = new QVBoxLayout;
        options->setContentsMargins(0, 0, 0, 0);
        options->setSpacing(0);
        options->addWidget(access, 0, Qt::AlignLeft);
        options->addSpacing(16_dpy);
        options->addWidget(roll);
        options->addWidget(tcp, 0, Qt::AlignLeft);
        form->addLayout(options);
        form->addStretch(1);

        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        buttons->setSpacing(8_dpx);
        buttons->addStretch(1);
        buttons->addWidget(cancel, 0, Qt::AlignLeft);
        buttons->addWidget(done, 0, Qt::AlignLeft);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addLayout(form);
        layout->addWidget(separator);
        layout->addLayout(buttons);
    }

    void retranslateUI() override
    {
        nameLabel->setText(QCoreApplication::translate("Mix", "Name"));
        urlLabel->setText(QCoreApplication::translate("Mix", "Url").toUpper());
        bufferingLabel->setText(QCoreApplication::translate("AudioTab", "Buffering time (ms)"));
        done->setText(creating ? QCoreApplication::translate("Mix", "Add")
                               : QCoreApplication::translate("Mix", "Done"));
        cancel->setText(QCoreApplication::translate("Mix", "Cancel"));
        name->setPlaceholderText(QCoreApplication::translate("SettingsDialog", "Camera name"));
        access->setText(QCoreApplication::translate("IPCameraDialog", "Access required"));
        tcp->setText(QCoreApplication::translate("IPCameraDialog", "Use TCP Streams"));
        search->setToolTip(QCoreApplication::translate("IPCameraDialog", "Search ONVIF-compatible cameras"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        for (ui::controls::PlainText* const label : {nameLabel, urlLabel, bufferingLabel}) {
            label->setFont(font);
            label->setTextColor(theme->text().pressed(0));
        }
        ui::common::ColorTable colors = theme->controls();
        colors.setStateColorsFromTable(1, theme->accent(), 0);
        search->setBackgroundColor(colors);
        popup->setBackgroundColor(theme->backgroundLight());
        separator->setFillColor(theme->backgroundMiddle());
    }

    // A name is free when it is the camera's own, in any case, or no other stored camera has it in any case.
    bool isNameFree(QString const& text) const
    {
        if (!camera.name.isEmpty() && text.compare(camera.name, Qt::CaseInsensitive) == 0)
            return true;
        if (!sources)
            return true;
        for (core::settings::IPCameraDescriptor const& other : sources->ipCameraRecords())
            if (other.name.compare(text, Qt::CaseInsensitive) == 0)
                return false;
        return true;
    }

    bool nameWrong() const { return name->text().isEmpty() || !isNameFree(name->text()); }
    bool urlWrong() const { return url->text().isEmpty() || !core::facade::Sources::isIpCameraAddress(url->text()); }
    bool bufferingWrong() const { return bufferingOf(buffering->text()) <= 0; }

    void updateDoneButtonEnabled()
    {
        bool enabled = !name->text().isEmpty() && !url->text().isEmpty() && !bufferingWrong();
        if (access->isChecked())
            enabled = login->checkoutFields() && enabled;
        done->setEnabled(enabled);
    }

    void doneButtonClicked()
    {
        bool wrong = false;
        for (auto const& [field, fault] :
             {std::pair{name, nameWrong()}, std::pair{url, urlWrong()}, std::pair{buffering, bufferingWrong()}}) {
            field->setError(fault);
            wrong = wrong || fault;
        }
        if (access->isChecked() && !login->checkoutFields())
            wrong = true;
        if (!wrong)
            emit owner->editingDone();
    }

    // The name's and the address's marks are raised by the click; typing only clears (or keeps) the ones shown.
    // A buffering time that is no positive number keeps the button off, so no click could tell why: its field is
    // marked as it is typed.
    void textChanged()
    {
        if (name->isError())
            name->setError(nameWrong());
        if (url->isError())
            url->setError(urlWrong());
        buffering->setError(bufferingWrong());
        updateDoneButtonEnabled();
    }

    void takeCredentialsOutOfAddress()
    {
        CameraAddressParts const parts = splitCameraAddress(url->text());
        if (!parts.hadCredentials)
            return;
        // setText() signals nothing, so the checks run here once the fields hold their new texts.
        url->setText(parts.address);
        url->moveCursorToEnd();
        login->setLogin(parts.login);
        login->setPassword(parts.password);
        if (!access->isChecked()) {
            access->setChecked(true);
            roll->rollOut();
        }
        textChanged();
    }

    void authReqChanged()
    {
        if (access->isChecked()) {
            roll->rollOut();
        } else {
            roll->rollIn();
            login->resetFieldError();
        }
        updateDoneButtonEnabled();
    }

    void onSearchOnvifClicked()
    {
        results->startSearch();
        fitResults();
        popup->show(url, Qt::BottomEdge, 0);
        search->activateState(1);
        if (sources)
            sources->searchOnvifCameras();
    }

    void onvifSearchCompleted(QStringList const& addresses)
    {
        for (QString const& address : addresses)
            results->addCameraUrl(address);
    }

    // The popup is as wide as the address field, its addresses cut to it.
    void fitResults()
    {
        results->setFixedWidth(url->width());
        results->adjustSize();
    }

    // The list grew or shrank: the popup is fitted to it again. A popup the user has closed stays closed.
    void updatePopup()
    {
        search->activateState(0);
        if (!popup->isVisible())
            return;
        popup->hide();
        fitResults();
        popup->updatePopupSize();
        popup->show(url, Qt::BottomEdge, 0);
    }

    Editor* const owner;
    core::facade::Sources* const sources;
    core::settings::IPCameraDescriptor const camera;
    bool const creating;
    ui::controls::Popup* const popup;
    IPCameraList* const results;
    ui::controls::PlainText* const nameLabel;
    ui::controls::LineEdit* const name;
    ui::controls::PlainText* const urlLabel;
    ui::controls::LineEdit* const url;
    ui::controls::IconedButton* const search;
    ui::controls::PlainText* const bufferingLabel;
    ui::controls::LineEdit* const buffering;
    ui::controls::IconedButton* const bufferingHelp;
    ui::controls::CheckBox* const access;
    ui::containers::RollFrame* const roll;
    ui::dialogs::ip_camera::Authorization* const login;
    ui::controls::CheckBox* const tcp;
    ui::controls::Separator* const separator;
    ui::controls::FlatButton* const done;
    ui::controls::FlatButton* const cancel;
};

Editor::Editor(core::facade::Sources* sources, core::settings::IPCameraDescriptor const& camera, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, sources, camera))
{}

Editor::~Editor() = default;

bool Editor::isCreating() const
{
    return d->creating;
}

core::settings::IPCameraDescriptor Editor::desc() const
{
    core::settings::IPCameraDescriptor camera;
    camera.name = d->name->text();
    camera.url = d->url->text();
    camera.timeBufferMs = bufferingOf(d->buffering->text());
    camera.authorization = d->access->isChecked();
    camera.login = d->login->login();
    camera.password = d->login->password();
    camera.streamUsingTCP = d->tcp->isChecked();
    return camera;
}

void Editor::onUrlClicked(QString const& address)
{
    d->url->setText(address);
    d->textChanged();
    d->takeCredentialsOutOfAddress();
    d->popup->hide();
}

void Editor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->updateDoneButtonEnabled();
}

void Editor::hideEvent(QHideEvent* event)
{
    d->popup->hide();
    QWidget::hideEvent(event);
}

} // namespace ui::settings::view::ip_camera

#include "moc_editor.cpp"
