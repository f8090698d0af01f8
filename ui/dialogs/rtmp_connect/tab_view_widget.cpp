/*
 * Lays out a tab as a column: title bar, line, content container, line, and a place for an
 * optional bottom bar. Content and bar are swapped in the same way: the old widget is released,
 * the new one is given a parent, added and shown, and then the lines are updated. Both are held by
 * guarded pointers, so a widget deleted elsewhere simply counts as absent.
 */
#include "ui/dialogs/rtmp_connect/tab_view_widget.h"

#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/stroke_line.h"
#include "ui/dialogs/header.h"
#include "ui/helpers/widget_impl_base.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

namespace {

ui::controls::StrokeLine* makeTabFrameLine(Qt::Alignment alignment, QWidget* parent)
{
    auto* const line = new ui::controls::StrokeLine(parent);
    line->setAlignment(alignment);
    line->setThickness(1_dpy);
    // Conversion to int cuts off fractions: a scaled height of 0.8 would become 0 and the line
    // would vanish, so at least 1 pixel is kept.
    line->setFixedHeight(qMax(1, int(1_dpy)));
    line->setColor(Qt::black);
    return line;
}

} // namespace

class TabViewWidget::Impl : public WidgetImplBase
{
public:
    explicit Impl(TabViewWidget* page)
        : page(page), header(new ui::dialogs::Header(page)), container(new ui::controls::SimpleColoredWidget(page)),
          topLine(makeTabFrameLine(Qt::AlignTop, page)), bottomLine(makeTabFrameLine(Qt::AlignBottom, page)),
          contentLayout(new QVBoxLayout(container)), bottomLayout(new QVBoxLayout)
    {
        header->setObjectName(QStringLiteral("tabHeader"));
        topLine->setObjectName(QStringLiteral("tabTopLine"));
        bottomLine->setObjectName(QStringLiteral("tabBottomLine"));
        container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
        bottomLayout->setContentsMargins(0, 0, 0, 0);
        bottomLayout->setSpacing(0);

        auto* const layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(header, 0, Qt::AlignTop);
        layout->addWidget(topLine, 0, Qt::AlignTop);
        layout->addWidget(container);
        layout->addWidget(bottomLine, 0, Qt::AlignBottom);
        // Empty until a bar is set, so it takes no height before then.
        layout->addLayout(bottomLayout);

        connect(header, &ui::dialogs::Header::closeClicked, page, &TabViewWidget::closeClicked);
        updateLines();
        updateTheme();
    }

    // The page lets go of a widget it held: out of its layout, without a parent, and no longer wired to the page.
    void release(QWidget* widget, QVBoxLayout* layout)
    {
        // Null when nothing was set or when the held widget has been deleted meanwhile.
        if (!widget)
            return;
        layout->removeWidget(widget);
        widget->setParent(nullptr);
        // Cuts the connections between the widget and this object in both directions; those the
        // widget has with other objects stay.
        QObject::disconnect(widget, nullptr, this, nullptr);
        QObject::disconnect(this, nullptr, widget, nullptr);
    }

    // Content alone or a bar alone shows just the top line, both together show both lines, and an
    // empty page shows none.
    void updateLines()
    {
        topLine->setVisible(content || bottom);
        bottomLine->setVisible(content && bottom);
    }

    void updateTheme() override
    {
        // Without a theme the colours stay as they are.
        auto const theme = currentTheme();
        if (!theme)
            return;
        container->setColor(theme->backgroundLight());
        if (bottom)
            bottom->setColor(theme->backgroundLight());
        topLine->setColor(theme->backgroundDark());
        bottomLine->setColor(theme->backgroundDark());
        topLine->update();
        bottomLine->update();
    }

    TabViewWidget* const page;
    ui::dialogs::Header* const header;
    // Must stay declared before contentLayout: members are initialised in declaration order, and
    // that layout is installed on the container.
    ui::controls::SimpleColoredWidget* const container;
    ui::controls::StrokeLine* const topLine;
    QPointer<QWidget> content;
    QPointer<ui::controls::SimpleColoredWidget> bottom;
    ui::controls::StrokeLine* const bottomLine;
    QVBoxLayout* const contentLayout;
    QVBoxLayout* const bottomLayout;
};

TabViewWidget::TabViewWidget() : QWidget(nullptr), d(std::make_unique<Impl>(this)) {}

TabViewWidget::~TabViewWidget() = default;

ui::dialogs::Header* TabViewWidget::header() const
{
    return d->header;
}

QWidget* TabViewWidget::contentWidget() const
{
    return d->content;
}

void TabViewWidget::setContentWidget(QWidget* widget)
{
    // Setting the same widget again must not release it and break its connections to this object.
    if (widget == d->content)
        return;
    d->release(d->content, d->contentLayout);
    d->content = widget;
    if (widget) {
        widget->setParent(d->container);
        d->contentLayout->addWidget(widget);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        widget->show();
    }
    d->updateLines();
}

ui::controls::SimpleColoredWidget* TabViewWidget::bottomWidget() const
{
    return d->bottom;
}

void TabViewWidget::setBottomWidget(ui::controls::SimpleColoredWidget* widget)
{
    if (widget == d->bottom)
        return;
    d->release(d->bottom, d->bottomLayout);
    d->bottom = widget;
    if (widget) {
        // The bar belongs to the page and not to the container, since it lies below the content
        // area.
        widget->setParent(this);
        d->bottomLayout->addWidget(widget);
        widget->show();
    }
    d->updateLines();
    // Colours the new bar now; otherwise it would wait for the next theme change.
    d->updateTheme();
}

bool TabViewWidget::isTopLineShown() const
{
    // isHidden() reads the line's own flag, so the answer is right even while the page itself is
    // not on screen, when isVisible() would be false.
    return !d->topLine->isHidden();
}

bool TabViewWidget::isBottomLineShown() const
{
    return !d->bottomLine->isHidden();
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_tab_view_widget.cpp"
