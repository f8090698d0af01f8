#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::main {

// The Templates page of the left panel. The templates view comes with the templates panel; until then the page is
// empty.
class TemplatesWidget : public QWidget
{
    Q_OBJECT

public:
    TemplatesWidget(core::facade::Facades* core, QWidget* parent = nullptr);
    ~TemplatesWidget() override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
