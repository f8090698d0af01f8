/*
 * Puts three labels into a TabLabelBar, which holds the selection; selecting and reading a tab
 * only cast between TabId and the bar's int ids. Two signals leave the row: selectedTabChanged,
 * relayed from the bar, and tabClicked, sent from the label's own click.
 */
#include "ui/main/tab_selector.h"

#include "ui/common/theme/theme.h"
#include "ui/controls/tabs/tab_label.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace ui::main {

class TabSelector::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(TabSelector* owner) : owner(owner), bar(new ui::controls::tabs::TabLabelBar(owner))
    {
        for (int const id : {int(TabId::Scenes), int(TabId::Templates), int(TabId::Settings)}) {
            auto* const label = new ui::controls::tabs::TabLabel(id, bar);
            // The Templates label, for example, is named leftPanelTab_1.
            label->setObjectName(QStringLiteral("leftPanelTab_%1").arg(id));
            bar->addTab(label);
            // The bar selects on the click first (its own connection was made in addTab), then the click is told.
            connect(label, &ui::controls::BaseButton::clicked, owner,
                    [owner, id] { emit owner->tabClicked(TabId(id)); });
        }
        bar->selectTabById(int(TabId::Scenes));
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        // A base class constructor cannot reach these overrides, so the first colours and texts
        // are set here, once the labels exist.
        updateTheme();
        retranslateUI();
        // Connected last, so the initial selection of Scenes is not announced.
        connect(bar, &ui::controls::tabs::TabLabelBar::selectedTabChanged, owner, &TabSelector::selectedTabChanged);
    }

    void retranslateUI() override
    {
        struct Text
        {
            TabId id;
            char const* text;
        };
        // QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup is the translate()
        // call below, which must name the same "Mix" context.
        for (Text const& text : {Text{TabId::Scenes, QT_TRANSLATE_NOOP("Mix", "Scenes")},
                                 Text{TabId::Templates, QT_TRANSLATE_NOOP("Mix", "Templates")},
                                 Text{TabId::Settings, QT_TRANSLATE_NOOP("Mix", "Settings")}}) {
            if (auto* const tab = bar->findTabById(int(text.id)))
                tab->setText(QCoreApplication::translate("Mix", text.text));
        }
    }

    void updateTheme() override
    {
        // Without a theme the previous colour stays.
        if (auto const theme = currentTheme())
            owner->color = theme->backgroundMiddle();
        owner->update();
    }

    TabSelector* const owner;
    ui::controls::tabs::TabLabelBar* const bar;
};

TabSelector::TabSelector(QWidget* parent) : SimpleColoredWidget(parent), d(new Impl(this)) {}

TabSelector::~TabSelector()
{
    delete d;
}

void TabSelector::selectTab(TabId id)
{
    d->bar->selectTabById(int(id));
}

TabId TabSelector::selectedTabId() const
{
    return TabId(d->bar->selectedTabId());
}

} // namespace ui::main

#include "moc_tab_selector.cpp"
