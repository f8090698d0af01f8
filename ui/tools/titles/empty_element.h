#pragma once

#include <QWidget>

namespace ui::tools::lower_third {

// The row that closes the titles panel's list: "Add a new Title" with a plus icon at its right end; a click anywhere
// on it asks for a new title. UI thread only.
class EmptyElement : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyElement(QWidget* parent = nullptr);
    ~EmptyElement() override;

signals:
    void createLowerThird();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::lower_third
