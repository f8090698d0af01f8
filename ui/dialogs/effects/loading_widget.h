#pragma once

#include <QWidget>

namespace ui::dialogs {

// A page that shows only the waiting indicator, centred, while something loads.
class LoadingWidget : public QWidget
{
public:
    explicit LoadingWidget(QWidget* parent = nullptr);
};

} // namespace ui::dialogs
