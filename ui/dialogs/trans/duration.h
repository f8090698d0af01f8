#pragma once

#include <QVector>
#include <QWidget>

#include <chrono>
#include <memory>

namespace ui::dialogs::trans {

// The lengths a transition may take, shortest first, and the text a row of them reads ("0.5s", "1s", ...).
QVector<std::chrono::milliseconds> const& durationList();
QString durationText(std::chrono::milliseconds duration);

// The drop-down list of the transition lengths ("Speed").
class Duration : public QWidget
{
    Q_OBJECT

public:
    explicit Duration(QWidget* parent = nullptr);
    ~Duration() override;

    // Without a signal. A length that is not listed is kept, and the shown row stays.
    void setDuration(std::chrono::milliseconds const& duration);
    std::chrono::milliseconds duration() const;

signals:
    // The user picked a row, also the one already in effect.
    void durationChanged(std::chrono::milliseconds duration);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::trans
