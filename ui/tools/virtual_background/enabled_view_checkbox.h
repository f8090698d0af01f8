#pragma once

#include "ui/tools/virtual_background/i_enabled_view.h"

#include <QWidget>

#include <memory>

namespace ui::tools::virtual_background {

// The switch that turns a layer's background replacement on and off, with a turning ring beside it while the
// matting engine is being made. A click does not change it: it asks (requestChangeEnabled with the state the user
// wants) and shows what its owner tells it next.
class EnabledViewCheckbox : public QWidget, public IEnabledView
{
    Q_OBJECT

public:
    explicit EnabledViewCheckbox(QWidget* parent = nullptr);
    ~EnabledViewCheckbox() override;

    void changeEnabled(bool enabled) override;
    // The ring shows from the start until the first call with false.
    void changeLoadingVisible(bool visible) override;

    bool isChecked() const;
    bool isLoadingVisible() const;

signals:
    void requestChangeEnabled(bool enabled);

private slots:
    void onCheckboxCliked();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
