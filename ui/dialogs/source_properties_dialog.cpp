/*
 * Builds a column of header, separator and scroll area around a SourceSettingsWidget, and holds
 * the layer's current item while the dialog lives. The constructor asks the Layers facade for the
 * layer's crop source; without an answer it takes no hold and creates no page. Impl keeps the
 * child pointers and the hold, and its destructor gives the hold back. Title and colours are set
 * at the end of construction, because both need the child widgets, and again on a language or
 * theme change.
 */
#include "ui/dialogs/source_properties_dialog.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/source_settings_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace ui::dialogs {

class SourcePropertiesDialog::Impl : public QObject
{
public:
    Impl(QWidget* dialog, core::facade::Facades* core, int layerId) : dialog(dialog), core(core), layerId(layerId) {}

    ~Impl() override
    {
        // The player moves on again; a layer gone meanwhile answers nothing.
        if (core && held)
            core->layers().holdCurrentItem(layerId, false);
    }

    // A camera page gives "Webcam Properties"; another source type, or no page at all, gives "Crop
    // Area". The header must exist before the first call.
    void retitle()
    {
        bool const camera = page && page->type() == core::video::source::info::Type::Camera;
        header->setText(camera ? QCoreApplication::translate("VideoWindow", "Webcam Properties")
                               : QCoreApplication::translate("VideoWindow", "Crop Area"));
    }

    // Without a current theme the colours stay as they are. Separator and content are used
    // unchecked, so the constructor calls this last.
    void updateColors()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        separatorColor = theme->backgroundDark();
        separator->setFillColor(separatorColor);
        content->setColor(theme->backgroundLight());
        content->update();
        separator->update();
        dialog->update();
    }

    QWidget* const dialog;
    core::facade::Facades* const core;
    int const layerId;
    // Takes holdCurrentItem's answer, so that the destructor releases the item only if the hold
    // was granted.
    bool held = false;
    Header* header = nullptr;
    ui::controls::Separator* separator = nullptr;
    SourceSettingsWidget* page = nullptr;
    ui::controls::SimpleColoredWidget* content = nullptr;
    ui::containers::scrolling::ScrollArea* scrollArea = nullptr;
    QColor separatorColor;
};

SourcePropertiesDialog::SourcePropertiesDialog(core::facade::Facades* core, int layerId)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, core, layerId))
{
    setMinimumWidth(656_dpx);
    setMinimumHeight(300_dpy);
    setMaximumHeight(640_dpy);

    d->header = new Header(this);
    // Queued, so that the close runs from the event loop, after the header has finished handling
    // the click.
    connect(d->header, &Header::closeClicked, this, &QWidget::close, Qt::QueuedConnection);

    // Only a layer that plays a source has a page; the openers that do not check it get an empty dialog.
    if (core && core->layers().cropSource(layerId)) {
        // The hold is requested before the page is built, so that it is in place before the page
        // reads the layer's source.
        d->held = core->layers().holdCurrentItem(layerId, true);
        // The page's constructor throws for a layer without a source, which the test above rules
        // out. The null parent is temporary: the content's layout adopts the page below.
        d->page = new SourceSettingsWidget(core, layerId, nullptr);
    }

    d->scrollArea = ui::containers::scrolling::ScrollArea::createDefault(this);
    d->scrollArea->setScrollBarHiddable(true);
    d->scrollArea->setScrollThickness(6_dpx, 6_dpx);
    if (QLayout* const own = d->scrollArea->layout())
        own->setContentsMargins(0, 0, 0, 0);
    d->scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    d->content = new ui::controls::SimpleColoredWidget(nullptr);
    auto* const contentLayout = new QVBoxLayout(d->content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    if (d->page)
        contentLayout->addWidget(d->page);
    d->scrollArea->setWidget(d->content);

    d->separator = new ui::controls::Separator(nullptr);
    d->separator->setFixedHeight(1_dpy);

    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->header);
    layout->addWidget(d->separator);
    layout->addWidget(d->scrollArea);

    d->retitle();
    // Impl is the context object, so the connection ends with it and a later theme change cannot
    // reach the lambda.
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateColors(); });
    d->updateColors();
}

SourcePropertiesDialog::~SourcePropertiesDialog() = default;

// A missing page counts as empty, which also keeps the null pointer from being used.
bool SourcePropertiesDialog::isEmpty() const
{
    return !d->page || d->page->isEmpty();
}

int SourcePropertiesDialog::layerId() const
{
    return d->layerId;
}

// The header's text is the one place the title is kept, so the answer follows a language change.
QString SourcePropertiesDialog::title() const
{
    return d->header->text();
}

SourceSettingsWidget* SourcePropertiesDialog::page() const
{
    return d->page;
}

void SourcePropertiesDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retitle();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs

#include "moc_source_properties_dialog.cpp"
