#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Outputs;
}

namespace ui::settings::virtual_webcams {

// What the presenter does to the form.
class IItemForm
{
public:
    virtual void setNameEditEnabled(bool enabled) = 0;
    virtual void setName(QString const& name) = 0;
    virtual void showError(QString const& message) = 0;

protected:
    ~IItemForm() = default;
};

// The logic of the name form: it checks a new name and stores it through the outputs facade, which hands it to the
// virtual camera. The form is not owned.
class ItemFormPresenter : public QObject
{
    Q_OBJECT

public:
    ItemFormPresenter(IItemForm* form, core::facade::Outputs& outputs, QObject* parent = nullptr);
    ~ItemFormPresenter() override;

    // Opens the form for that name (empty for a new webcam).
    void setDeviceName(QString const& name);
    QString deviceName() const;
    // The name comes trimmed. True when the form may close: the name is the one it was opened with, or it was
    // handed to the store; false, with the warning shown and nothing stored, for a name the camera does not take.
    bool applyNewName(QString const& name);

private:
    IItemForm* const m_form;
    core::facade::Outputs& m_outputs;
    QString m_deviceName;
};

// The page with the camera's name field, opened by the General settings view for one webcam and reused.
class ItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit ItemForm(core::facade::Outputs& outputs, QWidget* parent = nullptr);
    ~ItemForm() override;

    void setDeviceName(QString const& name);
    // The name the form was opened with, not what the field holds now.
    QString deviceName() const;
    // Hands the field's trimmed text to the presenter; completed() when it may close.
    void applyChanges();
    // completed(), nothing stored.
    void cancel();

signals:
    void completed();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::virtual_webcams
