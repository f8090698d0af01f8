#include "ui/controls/menu/separator_action.h"

#include "ui/common/theme_access.h"
#include "ui/helpers/dpi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>

namespace ui::controls::menu {

class SeparatorAction::Frame : public QFrame
{
public:
    Frame()
    {
        setFixedHeight(ui::helpers::considerDpiY(11));
        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(ui::helpers::considerDpi(QMargins(10, 5, 10, 5)));
        layout->setSpacing(0);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // One colour for every separator of the run, from the theme current when the first one is painted.
        static QColor color;
        static bool taken = false;
        if (!taken) {
            std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
            if (!theme)
                return;
            color = theme->backgroundLight();
            taken = true;
        }
        int const thickness = ui::helpers::considerDpiY(1);
        int const y = (height() - 1) / 2 - (thickness - 1) / 2;
        QPainter(this).fillRect(QRect(0, y, width(), thickness), color);
    }
};

SeparatorAction::SeparatorAction(QObject* parent) : Action(parent)
{
    setDefaultWidget(new Frame());
}

} // namespace ui::controls::menu

#include "moc_separator_action.cpp"
