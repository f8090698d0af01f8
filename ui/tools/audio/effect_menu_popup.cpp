#include "ui/tools/audio/effect_menu_popup.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/translucency.h"
#include "ui/tools/audio/sound_effect_selector.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools::audio {

using ui::common::State;
using ui::common::VisualState;

class EffectMenuItem::Impl
{
public:
    ui::controls::SvgIconWidget* check = nullptr;
    ui::controls::PlainText* label = nullptr;
    bool hovered = false;
    bool selected = false;
    QColor hoverBackground;
};

EffectMenuItem::EffectMenuItem(QString const& name, QWidget* parent) : ListItem(parent), d(std::make_unique<Impl>())
{
    setFixedHeight(32_dpy);
    auto* const row = new QHBoxLayout(this);
    row->setContentsMargins(int(16_dpx), 0, 0, 0);
    row->setSpacing(int(8_dpx));
    d->check = new ui::controls::SvgIconWidget(QStringLiteral("menu_check_hover"), this);
    // Hidden, it keeps its room, so that every name starts at the same place.
    QSizePolicy keepRoom = d->check->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    d->check->setSizePolicy(keepRoom);
    d->check->hide();
    row->addWidget(d->check, 0, Qt::AlignVCenter);
    d->label = new ui::controls::PlainText(name, this);
    row->addWidget(d->label, 1, Qt::AlignVCenter);

    if (auto const theme = ui::common::currentTheme()) {
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        d->label->setFont(font);
        d->hoverBackground = theme->controls().color(State(0, VisualState::normal));
        d->label->setTextColor(theme->text().color(State(0, VisualState::hover)));
    }
}

EffectMenuItem::~EffectMenuItem() = default;

QString EffectMenuItem::text() const
{
    return d->label->text();
}

bool EffectMenuItem::isCheckShown() const
{
    return !d->check->isHidden();
}

void EffectMenuItem::onSelected(bool selected)
{
    d->selected = selected;
    d->check->setVisible(selected);
}

void EffectMenuItem::enterEvent(QEvent* event)
{
    d->hovered = true;
    if (auto const theme = ui::common::currentTheme())
        d->label->setTextColor(theme->text().color(State(0, VisualState::normal)));
    update();
    ListItem::enterEvent(event);
}

void EffectMenuItem::leaveEvent(QEvent* event)
{
    d->hovered = false;
    if (auto const theme = ui::common::currentTheme())
        d->label->setTextColor(theme->text().color(State(0, VisualState::hover)));
    update();
    ListItem::leaveEvent(event);
}

// The check mark says which entry is the row's; the hover ground says which one a click picks.
void EffectMenuItem::paintEvent(QPaintEvent*)
{
    if (!d->hovered)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), d->hoverBackground);
}

namespace {

constexpr int kShownEntries = 17;

} // namespace

class EffectMenuPopup::Impl : public QObject
{
public:
    Impl(EffectMenuPopup* owner, SoundEffectItem* attached) : owner(owner), attached(attached) {}

    void build(EffectsProvider const& provider);
    void retranslate() { title->setText(QCoreApplication::translate("AudioSources", "Sound Effects")); }
    void onThemeChanged();

    EffectMenuPopup* const owner;
    QPointer<SoundEffectItem> attached;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* close = nullptr;
    ui::controls::List* list = nullptr;
    ui::helpers::ShadowBox shadow;
    // Where the shadow lies round the body; an opaque window (no compositing desktop) draws none.
    QMargins shadowMargins;
    bool translucent = true;
    QColor background;
    QColor edge;
    QPoint lastPress;
};

void EffectMenuPopup::Impl::build(EffectsProvider const& provider)
{
    owner->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    owner->setAttribute(Qt::WA_ShowWithoutActivating);
    translucent = ui::helpers::makeTranslucent(owner);

    shadow.setColor(QColor(0, 0, 0, 128));
    shadow.setBlurStrength(3_dpx);
    if (translucent) {
        int const half = ui::helpers::gauss_window_width(ui::helpers::considerDpiX(3)) / 2;
        QPoint const offset = ui::helpers::considerDpi(QPoint(0, 2));
        shadowMargins = QMargins(std::max(half - offset.x(), 0), std::max(half - offset.y(), 0),
                                 std::max(half + offset.x(), 0), std::max(half + offset.y(), 0));
    } else {
        int const e = std::max(1, ui::helpers::considerDpiX(1));
        shadowMargins = QMargins(e, e, e, e);
    }

    auto* const header = new QHBoxLayout;
    header->setContentsMargins(int(16_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
    header->setSpacing(0);
    title = new ui::controls::PlainText(owner);
    header->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
    header->addStretch(1);
    close = new ui::controls::IconedButton(QStringLiteral("header_close"), owner);
    close->setObjectName(QStringLiteral("effectMenuClose"));
    close->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
    close->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
    close->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &ui::controls::BaseButton::clicked, owner, [this] { owner->hide(); });
    header->addWidget(close, 0, Qt::AlignRight | Qt::AlignVCenter);

    list = new ui::controls::List(owner);
    list->setSelectionMode(ui::controls::SelectionMode::SingleSelection);
    std::vector<EffectInfo> const effects = provider ? provider() : std::vector<EffectInfo>();
    for (EffectInfo const& effect : effects)
        list->addItem(new EffectMenuItem(effect.name, list));
    int const entry = 32_dpy;
    list->setFixedHeight(std::min(int(effects.size()) * entry, kShownEntries * entry));
    connect(list, &ui::controls::List::itemClicked, this, [this](int index) {
        auto* const item = static_cast<EffectMenuItem*>(list->item(index));
        if (item && item->isSelected())
            emit owner->currentEffectChanged(item->text());
    });

    auto* const body = new QVBoxLayout(owner);
    body->setContentsMargins(shadowMargins);
    body->setSpacing(0);
    body->addLayout(header);
    body->addWidget(list);
    body->addSpacing(12_dpy);
    owner->setFixedWidth(300_dpx);

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();
    retranslate();
}

void EffectMenuPopup::Impl::onThemeChanged()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    title->setTextColor(theme->text().color(State(0, VisualState::hover)));
    QFont font = theme->titleFont();
    font.setPixelSize(12_dpy);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    background = theme->backgroundLight();
    edge = ui::helpers::frameEdgeColor(theme->windowStrokeColor(), background);
    owner->update();
}

EffectMenuPopup::EffectMenuPopup(SoundEffectItem* attachedItem, EffectsProvider const& provider, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, attachedItem))
{
    d->build(provider);
}

EffectMenuPopup::~EffectMenuPopup() = default;

SoundEffectItem* EffectMenuPopup::attachedItem() const
{
    return d->attached.data();
}

void EffectMenuPopup::setCurrentEffect(QString const& name)
{
    d->list->unselectAll();
    for (int i = 0; i < d->list->count(); ++i) {
        auto* const item = static_cast<EffectMenuItem*>(d->list->item(i));
        if (item->text() == name) {
            d->list->setSelectedItems({i});
            return;
        }
    }
}

ui::controls::List* EffectMenuPopup::list() const
{
    return d->list;
}

void EffectMenuPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->lastPress = event->globalPos();
    QWidget::mousePressEvent(event);
}

void EffectMenuPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton) {
        QPoint const now = event->globalPos();
        move(pos() + now - d->lastPress);
        d->lastPress = now;
    }
    QWidget::mouseMoveEvent(event);
}

void EffectMenuPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!d->translucent) {
        ui::helpers::paintOpaqueFrame(&painter, rect(), d->background, d->edge);
        return;
    }
    d->shadow.drawShadow(&painter, rect());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect().marginsRemoved(d->shadowMargins)), 8_dpx, 8_dpy);
    painter.fillPath(body, d->background);
}

void EffectMenuPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

void EffectMenuPopup::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::audio

#include "moc_effect_menu_popup.cpp"
