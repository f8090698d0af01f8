/*
 * Shows one transition type by name and lets two arrows step through the list of types. An arrow
 * click runs Impl::step, which finds the neighbour, makes it current through setCurrentType and
 * only then emits typeSelected. Calls to setCurrentType from outside change the label silently, so
 * an owner may answer the signal with it without starting a loop. The half-transparent ground is
 * painted by the widget itself, beneath its children.
 */
#include "ui/dialogs/trans/type_preview_selector.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/trans/type_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVector>

namespace ui::dialogs::trans {

using core::video::transition::Type;

class TypePreviewSelector::Impl : public QObject
{
public:
    explicit Impl(TypePreviewSelector* owner) : owner(owner), types(core::video::transition::typeList()) {}

    // A negative direction goes left, any other goes right. With three types, right from index 2
    // fails 2 + 1 < 3 and wraps to the first, and left from index 0 wraps to the last. A current
    // value that is not in the list has index -1 and leads to the last type on the left, the first
    // on the right. The list must not be empty.
    void step(int direction)
    {
        int const index = types.indexOf(current);
        Type next;
        if (direction < 0)
            next = index > 0 ? types.at(index - 1) : types.last();
        else
            next = index >= 0 && index + 1 < types.size() ? types.at(index + 1) : types.first();
        // Set before the signal, so that a listener that reads currentType() already gets the new
        // type.
        owner->setCurrentType(next);
        emit owner->typeSelected(next);
    }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        label->setFont(theme->textFont());
        label->setTextColor(theme->text().pressed(0));
        // The background colour is read from the theme in paintEvent, so a repaint is enough to
        // renew it.
        owner->update();
    }

    TypePreviewSelector* const owner;
    // Taken once at construction; its order is the order of the steps.
    QVector<Type> const types;
    Type current = Type::Crossfade;
    ui::controls::PlainText* label = nullptr;
    ui::controls::IconedButton* left = nullptr;
    ui::controls::IconedButton* right = nullptr;
};

TypePreviewSelector::TypePreviewSelector(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->label = new ui::controls::PlainText(nullptr);
    d->left = new ui::controls::IconedButton(QStringLiteral("playlist_selection/selection_left"), this);
    d->right = new ui::controls::IconedButton(QStringLiteral("playlist_selection/selection_right"), this);
    for (auto* const arrow : {d->left, d->right})
        arrow->setCursor(Qt::PointingHandCursor);
    connect(d->left, &ui::controls::IconedButton::clicked, d.get(), [this] { d->step(-1); });
    connect(d->right, &ui::controls::IconedButton::clicked, d.get(), [this] { d->step(1); });
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(8_dpx, 0, 8_dpx, 0);
    layout->setSpacing(0);
    layout->addWidget(d->left);
    layout->addWidget(d->label, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(d->right);
    // Gives the label its first text; the initial value of current alone would leave it empty.
    setCurrentType(Type::Crossfade);
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();
}

TypePreviewSelector::~TypePreviewSelector() = default;

void TypePreviewSelector::setCurrentType(Type type)
{
    d->current = type;
    d->label->setText(typeText(type));
}

Type TypePreviewSelector::currentType() const
{
    return d->current;
}

void TypePreviewSelector::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Black stands in while there is no theme.
    QColor background = Qt::black;
    if (auto const theme = ui::common::currentTheme())
        background = theme->backgroundDark();
    // Opaque to 60 percent, so what lies beneath the widget still shows through.
    background.setAlphaF(0.6);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), double(6_dpx), double(6_dpy));
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace ui::dialogs::trans

#include "moc_type_preview_selector.cpp"
