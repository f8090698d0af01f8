#pragma once

#include <QWidget>
#include <memory>

namespace ui::settings::view::common {

// "Choose a location" in the look of a folder path, with a folder button; both only report a click.
class ChoosePathButton : public QWidget
{
    Q_OBJECT

public:
    explicit ChoosePathButton(QWidget* parent = nullptr);
    ~ChoosePathButton() override;

    QString text() const;
    QWidget* textButton() const;
    QWidget* folderButton() const;

signals:
    void clicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::common
