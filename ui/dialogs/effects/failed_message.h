#pragma once

#include <QWidget>

#include <memory>

namespace ui::dialogs::effects {

// The page the store window shows when the store could not be loaded at all: an icon, "Oops, something went
// wrong!" and "Try again later", centred. It has no button: the user opens the store again.
class FailedMessage : public QWidget
{
public:
    explicit FailedMessage(QWidget* parent = nullptr);
    ~FailedMessage() override;

    QString title() const;
    QString subtitle() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::effects
