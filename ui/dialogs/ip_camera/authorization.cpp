#include "ui/dialogs/ip_camera/authorization.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs::ip_camera {

// The two fields, one above the other; a field's error mark goes as soon as it holds text again.
class Authorization::InnerFrame : public QWidget
{
public:
    explicit InnerFrame(Authorization* form)
        : QWidget(form), form(form), login(new controls::LineEdit(this)), password(new controls::LineEdit(this))
    {
        login->setObjectName(QStringLiteral("login"));
        password->setObjectName(QStringLiteral("password"));
        for (controls::LineEdit* const field : {login, password}) {
            field->setFixedHeight(30_dpy);
            connect(field, &controls::LineEdit::textChanged, this, &InnerFrame::textChanged);
        }
        password->setEchoMode(controls::EchoMode::Password);

        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 16_dpy);
        layout->setSpacing(8_dpy);
        layout->addWidget(login);
        layout->addWidget(password);
    }

    // Only a field already marked is looked at: typing never marks one, and erasing a text never does either.
    void textChanged()
    {
        for (controls::LineEdit* const field : {login, password})
            if (field->isError())
                field->setError(field->text().isEmpty());
        emit form->changed();
    }

    Authorization* const form;
    controls::LineEdit* const login;
    controls::LineEdit* const password;
};

Authorization::Authorization(QWidget* parent) : QWidget(parent), m_frame(new InnerFrame(this))
{
    retranslate();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* const layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame, 0, Qt::AlignTop);
}

Authorization::~Authorization() = default;

void Authorization::setLogin(QString const& login)
{
    m_frame->login->setText(login);
    m_frame->textChanged();
}

QString Authorization::login() const
{
    return m_frame->login->text();
}

void Authorization::setPassword(QString const& password)
{
    m_frame->password->setText(password);
    m_frame->textChanged();
}

QString Authorization::password() const
{
    return m_frame->password->text();
}

bool Authorization::checkoutFields()
{
    bool complete = true;
    for (controls::LineEdit* const field : {m_frame->login, m_frame->password}) {
        if (field->text().isEmpty()) {
            field->setError(true);
            complete = false;
        }
    }
    return complete;
}

void Authorization::resetFieldError()
{
    m_frame->login->setError(false);
    m_frame->password->setError(false);
}

void Authorization::clear()
{
    m_frame->login->clear();
    m_frame->password->clear();
    emit changed();
}

void Authorization::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Authorization::retranslate()
{
    m_frame->login->setPlaceholderText(QCoreApplication::translate("IPCameraDialog", "Login"));
    m_frame->password->setPlaceholderText(QCoreApplication::translate("IPCameraDialog", "Password"));
}

} // namespace ui::dialogs::ip_camera

#include "moc_authorization.cpp"
