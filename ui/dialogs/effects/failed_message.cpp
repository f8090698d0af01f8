/*
 * Lays out an icon, a title and a subtitle as one centred column. Impl creates them on the owner
 * widget and sets both texts through retranslateUI, so the wording lives in one place and can be
 * renewed later.
 */
#include "ui/dialogs/effects/failed_message.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"

#include <QColor>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace ui::dialogs::effects {

class FailedMessage::Impl : public WidgetImplBase
{
public:
    explicit Impl(FailedMessage* owner) : owner(owner)
    {
        auto* const icon = new controls::SvgIconWidget(QStringLiteral("dialogs/effect_store/failed_140_140"), owner);
        title = new controls::PlainText(owner);
        title->setTextColor(QColor(QStringLiteral("#595959")));
        title->setFont(ui::fonts::regularPx(18_dpy));
        title->setAlignment(Qt::AlignHCenter);
        subtitle = new controls::PlainText(owner);
        subtitle->setTextColor(QColor(QStringLiteral("#acacac")));
        subtitle->setFont(ui::fonts::regularPx(14_dpy));
        subtitle->setAlignment(Qt::AlignHCenter);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // This stretch and the one at the end share the spare height equally, which keeps the
        // group in the middle vertically.
        layout->addStretch();
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        layout->addSpacing(21_dpy);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addSpacing(6_dpy);
        layout->addWidget(subtitle, 0, Qt::AlignHCenter);
        layout->addStretch();
        // Comes after both labels are made, since it writes to them without a null test.
        retranslateUI();
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("EffectStoreDialog", "Oops, something went wrong!"));
        subtitle->setText(QCoreApplication::translate("EffectStoreDialog", "Try again later"));
    }

    FailedMessage* const owner;
    controls::PlainText* title = nullptr;
    controls::PlainText* subtitle = nullptr;
};

// The QWidget base is built before d, so Impl can already use this widget as a parent.
FailedMessage::FailedMessage(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setMinimumSize(640_dpx, 480_dpy);
}

// Impl is complete only in this source file, and the unique_ptr needs that to delete it.
FailedMessage::~FailedMessage() = default;

QString FailedMessage::title() const
{
    // Read back from the label, so it is the text in the language last applied.
    return d->title->text();
}

QString FailedMessage::subtitle() const
{
    return d->subtitle->text();
}

} // namespace ui::dialogs::effects
