/*
 * Puts the profile page together: a menu of fixed width beside a stack that takes the remaining
 * width. Impl does all the work in its constructor and afterwards only keeps the pointers. No
 * signal joins the menu to the stack, and the stack gets no pages here.
 */
#include "ui/profile/main_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/stacked_widget.h"
#include "ui/profile/left_menu.h"
#include "ui/profile/view_id.h"

#include <QHBoxLayout>
#include <QPalette>

namespace ui::profile {

class MainWidget::Impl : public QObject
{
public:
    explicit Impl(MainWidget* owner)
        : widget(owner), menu(new LeftMenu()), stack(new ui::controls::StackedWidget(Qt::Vertical, owner))
    {
        menu->setParent(owner);
        menu->setFixedWidth(int(ui::common::types::DPIX(259)));
        // The order of these calls is the order of the rows, and the first one starts selected;
        // keep it in step with ViewId.
        menu->addItem(ViewId::notLogined, QStringLiteral(":images/profile/menu/not_logined"), QStringLiteral("Log In"));
        menu->addItem(ViewId::myProjects, QStringLiteral(":images/profile/menu/my_projects"),
                      QStringLiteral("My Projects"));
        menu->addItem(ViewId::myGallery, QStringLiteral(":images/profile/menu/my_gallery"),
                      QStringLiteral("My Gallery"));
        menu->addItem(ViewId::assetStore, QStringLiteral(":images/profile/menu/asset_store"),
                      QStringLiteral("Asset Store"));
        menu->addItem(ViewId::plugins, QStringLiteral(":images/profile/menu/plugins"), QStringLiteral("Plugins"));

        stack->setContentsMargins(0, 0, 0, 0);
        QPalette palette = stack->palette();
        palette.setColor(QPalette::All, QPalette::Window, QColor(QStringLiteral("#3E4345")));
        stack->setPalette(palette);
        stack->setAutoFillBackground(true);

        auto* const layout = new QHBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(menu);
        // The menu's width is fixed, so any widening of the page goes to the stack.
        layout->addWidget(stack);
    }

    MainWidget* const widget;
    LeftMenu* const menu;
    ui::controls::StackedWidget* const stack;
};

MainWidget::MainWidget() : QWidget(nullptr), d(new Impl(this)) {}

MainWidget::~MainWidget()
{
    // Impl has no parent and is deleted here; the menu and the stack are children of the widget,
    // which deletes them afterwards.
    delete d;
}

} // namespace ui::profile

#include "moc_main_widget.cpp"
