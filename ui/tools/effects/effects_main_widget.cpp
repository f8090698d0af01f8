#include "ui/tools/effects/effects_main_widget.h"

#include "ui/application.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/widget_splitter.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effects_view.h"
#include "ui/tools/effects/selected_effects_view.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QVBoxLayout>
#include <QVariant>

namespace ui::tools {

namespace {

namespace settings_fields {
QString const effectManager = QStringLiteral("effect_manager");
QString const splitterSizes = QStringLiteral("splitter_sizes");
} // namespace settings_fields

// Where the panel's own object hangs below the tool panels' settings.
QString const hostField = QStringLiteral("effects_main_widget");

// A stored split as the splitter takes it: two heights, neither negative. Anything else (a value of another kind, a
// damaged or foreign list) leaves the splitter's own split.
QList<int> storedSizes(QVariant const& value)
{
    if (!value.canConvert<QList<int>>())
        return {};
    QList<int> const sizes = value.value<QList<int>>();
    if (sizes.size() != 2)
        return {};
    for (int const size : sizes)
        if (size < 0)
            return {};
    return sizes;
}

} // namespace

class EffectsMainWidget::Impl : public QObject
{
public:
    Impl(EffectsMainWidget* owner, core::facade::Facades* core, int stackObjectId)
        : owner(owner), core(core), manager(core, stackObjectId)
    {}

    void updateVisibility() { selected->setVisible(manager.instanceInfoCollector()->count() > 0); }

    void writeSizes()
    {
        // An unbound panel keeps nothing: a write would make an object nobody reads.
        if (owner->ID() >= 0)
            owner->setValue(settings_fields::splitterSizes, QVariant::fromValue(splitter->sizes()));
    }

    // Binds the panel's object as a child of the parent's, made and linked there when missing, and loads it.
    void bindUnder(core::AppSettingsObject& parent)
    {
        if (parent.ID() < 0 && !parent.save(false))
            return;
        int const id = parent.getObjectID(hostField);
        if (id >= 0) {
            owner->load(id);
            return;
        }
        // Without values: the first drag writes the split, the manager writes its answers into its own child.
        if (owner->save(false) && parent.setObjectID(hostField, owner->ID(), false))
            owner->loadFromSettings();
    }

    EffectsMainWidget* const owner;
    core::facade::Facades* const core;
    effects::EffectManager manager;
    controls::WidgetSplitter* splitter = nullptr;
    effects::EffectsView* browser = nullptr;
    effects::SelectedEffectsView* selected = nullptr;
};

EffectsMainWidget::EffectsMainWidget(core::facade::Facades* core, int stackObjectId, Services const& services,
                                     QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, stackObjectId))
{
    setObjectName(QStringLiteral("effectsMainWidget"));
    settings::PropertyWidgetSettings* const panelSettings =
        services.settings ? services.settings->propertyWidgetSettings() : nullptr;
    if (panelSettings)
        d->manager.setEffectsSettings(panelSettings->effectsSettings());
    if (services.application)
        d->manager.setEffectStoreDialog(services.application->effectStoreDialog());

    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");

    d->splitter = new controls::WidgetSplitter(Qt::Vertical, this);
    d->splitter->setObjectName(QStringLiteral("effectsPanelSplitter"));
    d->splitter->setChildrenCollapsible(false);
    d->splitter->setHandleWidth(int(1_dpy));

    d->browser = new effects::EffectsView(&d->manager);
    d->browser->setMinimumHeight(int(206_dpy));
    d->splitter->addWidget(d->browser);

    d->selected = new effects::SelectedEffectsView(&d->manager);
    d->selected->setMinimumHeight(int(206_dpy));
    d->splitter->addWidget(d->selected);

    d->splitter->setStretchFactor(0, 1);
    connect(d->splitter, &QSplitter::splitterMoved, d, &Impl::writeSizes, Qt::QueuedConnection);

    auto* const column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(d->splitter);

    qRegisterMetaType<effects::InstanceItemPtr>();
    effects::InstanceInfoCollector* const instances = d->manager.instanceInfoCollector();
    connect(instances, &effects::InstanceInfoCollector::added, d, &Impl::updateVisibility, Qt::QueuedConnection);
    connect(instances, &effects::InstanceInfoCollector::removed, d, &Impl::updateVisibility, Qt::QueuedConnection);
    connect(instances, &effects::InstanceInfoCollector::resetted, d, &Impl::updateVisibility, Qt::QueuedConnection);
    d->updateVisibility();

    // Bound and loaded here, so that the split and the answers of the last panel come back with this one.
    if (panelSettings)
        d->bindUnder(*panelSettings);
}

EffectsMainWidget::~EffectsMainWidget()
{
    // The panes use the manager until they go: they go first.
    delete d->splitter;
    d->splitter = nullptr;
    delete d;
}

void EffectsMainWidget::loadFromSettings()
{
    // Made and linked when missing, so that a "Don't show again" of this panel is found by the next one.
    if (ID() >= 0)
        d->manager.bindSettings(*this);
    QList<int> const sizes = storedSizes(getValue(settings_fields::splitterSizes, QVariant()));
    if (!sizes.isEmpty())
        d->splitter->setSizes(sizes);
}

bool EffectsMainWidget::saveToSettings(bool full)
{
    bool const saved = d->manager.save(full);
    bool const linked = saved && (getObjectID(settings_fields::effectManager) == d->manager.ID() ||
                                  setObjectID(settings_fields::effectManager, d->manager.ID(), false));
    bool const sizes = !full || setValue(settings_fields::splitterSizes, QVariant::fromValue(d->splitter->sizes()));
    return saved && linked && sizes;
}

effects::EffectManager* EffectsMainWidget::manager() const
{
    return &d->manager;
}

controls::WidgetSplitter* EffectsMainWidget::splitter() const
{
    return d->splitter;
}

effects::EffectsView* EffectsMainWidget::effectsView() const
{
    return d->browser;
}

effects::SelectedEffectsView* EffectsMainWidget::selectedEffectsView() const
{
    return d->selected;
}

} // namespace ui::tools

#include "moc_effects_main_widget.cpp"
