#pragma once

#include "ui/tools/dummy.h"

namespace ui::tools::favorites {

// The favourites panel's page while it holds no favourite: a star with a line saying how a tool widget becomes one.
class EmptyDummy : public ui::tools::Dummy
{
    Q_OBJECT

public:
    EmptyDummy();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUI();
};

} // namespace ui::tools::favorites
