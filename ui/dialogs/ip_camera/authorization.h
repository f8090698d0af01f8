#pragma once

#include <QString>
#include <QWidget>

namespace ui::controls {
class LineEdit;
}

namespace ui::dialogs::ip_camera {

// The login and password of a network resource (an IP camera, a streaming server), for its owner's form. It only
// holds the two texts, as typed, and checks that neither is empty; the owner decides when they are needed and
// stores them. The password is shown masked and is never written to the log.
//
// UI thread only.
class Authorization : public QWidget
{
    Q_OBJECT

public:
    explicit Authorization(QWidget* parent = nullptr);
    ~Authorization() override;

    void setLogin(QString const& login);
    QString login() const;
    void setPassword(QString const& password);
    QString password() const;

    // Marks each empty field in error, both on one call, and returns true only when both hold text.
    bool checkoutFields();
    // Clears the error mark of both fields.
    void resetFieldError();
    // Empties both fields; their error marks stay as they are.
    void clear();

signals:
    // After every change of either text, by the user or by the owner.
    void changed();

protected:
    void changeEvent(QEvent* event) override;

private:
    class InnerFrame;
    void retranslate();

    InnerFrame* m_frame;
};

} // namespace ui::dialogs::ip_camera
