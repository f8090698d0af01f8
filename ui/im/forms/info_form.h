#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// The signed-in user's own details: e-mail, first name, last name and user name (without its "#0000" suffix),
// filled from the account, each with the server's error under it. Submitting sends the account update through the
// messaging facade; the form is disabled until the account reports the new details or the update fails.
class InfoForm : public QWidget
{
    Q_OBJECT

public:
    // Without the facade the fields stay empty and nothing is sent.
    explicit InfoForm(core::facade::Messaging* messaging);
    ~InfoForm() override;

    // Whether doLogic() would act now: not waiting, an e-mail address and the three names given.
    bool isLogicEnabled() const;
    // Sends the update when the fields differ from the account; confirms at once when they do not.
    void doLogic();

signals:
    void logicEnabledChanged();
    // The account holds what the form shows.
    void infoConfirmed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
