/*
 * Builds the edit card: a painted white background, the scene's renderer, and a header and
 * transition button laid over the same grid cell. The buttons act straight on the preview, which
 * is null without a core, and then a click does nothing. Texts are set once at construction and
 * again on each language change. Impl builds the widgets, but the card is their parent and owns
 * them.
 */
#include "ui/video/edit_box_controls.h"

#include "core/facade/facades.h"
#include "core/facade/preview.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/dpi.h"
#include "ui/video/edit_box_renderer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::video {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// A QObject so that it can be the context of the button connections, which end when it is deleted.
class EditBoxControls::Impl : public QObject
{
public:
    Impl(EditBoxControls* card, core::facade::Facades* core, Services const& services) : card(card), core(core)
    {
        core::facade::Preview* const preview = core ? &core->preview() : nullptr;
        // Without a preview the renderer starts with -1, meaning no scene.
        renderer = new EditBoxRenderer(core, preview ? preview->editedScene() : -1, services, card);

        title = new ui::controls::PlainText(card);
        title->setTextColor(QColor(QStringLiteral("#6F6F6F")));
        title->setFont(ui::fonts::regular(9));

        // The close icon of the built-in icon set.
        closeButton = new ui::controls::IconedButton(QStringLiteral(":images/different/close"), card);

        transButton = new ui::controls::FlatButton(card, ui::controls::FlatButton::Custom);
        transButton->setFixedHeight(DPIY(21));
        transButton->setMinimumWidth(DPIX(79));
        transButton->setFont(ui::fonts::regular(7));
        transButton->setEnabledBorder(false);
        transButton->setBackgroundColors(
            ui::common::ColorTable(QColor(QStringLiteral("#B2303030")), QColor(QStringLiteral("#22cf00")),
                                   QColor(QStringLiteral("#B2303030")), QColor(QStringLiteral("#00303030"))));
        QColor const white(QStringLiteral("#FFFFFF"));
        transButton->setTextColors(ui::common::ColorTable(white, white, white, QColor(QStringLiteral("#00FFFFFF"))));

        auto* const grid = new QGridLayout(card);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);

        auto* const pictureRow = new QHBoxLayout();
        pictureRow->setSpacing(0);
        // These margins must match those in EditBox::Impl, which sizes the card on the assumption
        // that exactly this much surrounds the picture. If only one side changes, the renderer no
        // longer has the composed frame's aspect.
        pictureRow->setContentsMargins(ui::helpers::considerDpi(QMargins(3, 31, 3, 37)));
        pictureRow->addWidget(renderer);

        auto* const frame = new QVBoxLayout();
        frame->setSpacing(0);
        // The button's height of 21 and this bottom margin of 8 take 29 units, so the button stays
        // within the 37 left free below the picture.
        frame->setContentsMargins(0, 0, 0, DPIY(8));
        auto* const header = new QHBoxLayout();
        header->setSpacing(0);
        header->setContentsMargins(DPIX(10), DPIY(8), DPIX(6), 0);
        header->addWidget(title, 0, Qt::AlignVCenter);
        header->addStretch();
        header->addWidget(closeButton, 0, Qt::AlignVCenter);
        frame->addLayout(header);
        // The stretch pushes the header to the top and the button to the bottom, leaving the
        // middle to the renderer beneath.
        frame->addStretch();
        frame->addWidget(transButton, 0, Qt::AlignHCenter);

        // Both layouts share cell 0, 0, so they overlap instead of dividing the card between them.
        grid->addLayout(pictureRow, 0, 0);
        grid->addLayout(frame, 0, 0);

        // The edited scene is asked for at the click, not captured at construction, so the button
        // follows later changes of the edited scene.
        QObject::connect(transButton, &ui::controls::FlatButton::clicked, this, [preview] {
            if (preview)
                preview->takeLive(preview->editedScene());
        });
        QObject::connect(closeButton, &ui::controls::IconedButton::clicked, this, [preview] {
            if (preview)
                preview->endSceneEditing();
        });
        retranslateUI();
    }

    // Everything translatable on the card belongs here, as this is what runs again when the
    // language changes. The first argument of each call is the translation context under which the
    // text is looked up.
    void retranslateUI()
    {
        title->setText(QCoreApplication::translate("EditWindow", "Edit Source"));
        closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
        QString const trans = QCoreApplication::translate("Mix", "Trans");
        transButton->setText(trans);
        transButton->setToolTip(trans);
    }

    void paint()
    {
        QPainter painter(card);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline round the card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        double const radius = DPIX(4.0);
        painter.drawRoundedRect(QRectF(0, 0, card->width(), card->height()), radius, radius, Qt::AbsoluteSize);
    }

    EditBoxControls* const card;
    core::facade::Facades* const core;
    EditBoxRenderer* renderer = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* closeButton = nullptr;
    ui::controls::FlatButton* transButton = nullptr;
};

EditBoxControls::EditBoxControls(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent)
{
    d = new Impl(this, core, services);
}

EditBoxControls::~EditBoxControls()
{
    delete d;
}

EditBoxRenderer* EditBoxControls::renderer() const
{
    return d->renderer;
}

void EditBoxControls::paintEvent(QPaintEvent*)
{
    d->paint();
}

void EditBoxControls::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    // The base class still gets each change event, including the language change handled above.
    QWidget::changeEvent(event);
}

} // namespace ui::video
