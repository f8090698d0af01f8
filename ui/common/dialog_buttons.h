#pragma once

#include <QFlags>
#include <QWidget>

#include <memory>

namespace ui::common {

// The row of OK and Cancel buttons at the bottom of a dialog. The captions follow the interface language unless the
// dialog set its own.
class DialogButtons : public QWidget
{
    Q_OBJECT

public:
    enum Type
    {
        Ok = 1,
        Cancel = 2,
    };
    Q_DECLARE_FLAGS(Types, Type)

    DialogButtons(QWidget* parent, QFlags<Type> buttons);
    ~DialogButtons() override;

    // Each throws std::runtime_error ("No Ok button", "No Cancel button") when the row was built without it.
    void changeOkButtonText(QString const& text);
    void changeCancelButtonText(QString const& text);
    void setOkButtonEnabled(bool enabled);
    bool isOkButtonEnabled() const;

signals:
    void okButtonClicked();
    void cancelButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::common::DialogButtons::Types)
