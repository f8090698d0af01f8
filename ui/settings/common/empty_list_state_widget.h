#pragma once

#include <QWidget>
#include <memory>

namespace ui::settings::common {

// An icon above a short centred text, shown by a page in place of an empty list.
class EmptyListStateWidget : public QWidget
{
    Q_OBJECT

public:
    EmptyListStateWidget(QString const& iconName, QWidget* parent = nullptr);
    ~EmptyListStateWidget() override;

    QString text() const;
    void setText(QString const& text);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::common
