/*
 * Gives a switch-styled check box a tool tip whose text depends on whether the box is checked. The
 * text is set at construction and again after a click or a change of language, while the box's
 * visual state decides when the tip shows.
 */
#include "ui/dialogs/rtmp_connect/stream_check_box.h"

#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMargins>

namespace ui::dialogs::rtmp_connect {

class StreamCheckBox::Impl : public QObject
{
public:
    explicit Impl(StreamCheckBox* box) : box(box), tooltip(new ui::controls::Tooltip(Qt::TopEdge, box))
    {
        tooltip->setMargins(QMargins(0, 8_dpy, 0, 0));
        connect(box, &StreamCheckBox::clicked, this, &Impl::retranslate);
        retranslate();
    }

    void retranslate()
    {
        // The text names the next click's effect, not the present state: a checked box reads "Stop
        // stream".
        tooltip->setTooltip(box->isChecked() ? QCoreApplication::translate("VideoWindow", "Stop stream")
                                             : QCoreApplication::translate("VideoWindow", "Start stream"));
    }

    StreamCheckBox* const box;
    ui::controls::Tooltip* const tooltip;
};

StreamCheckBox::StreamCheckBox() : CheckBox(nullptr, false, CheckBox::SwitcherStyle), d(std::make_unique<Impl>(this)) {}

StreamCheckBox::~StreamCheckBox() = default;

QString StreamCheckBox::toolTipText() const
{
    return d->tooltip->tooltip();
}

void StreamCheckBox::onStateChanged(ui::common::State const& state)
{
    // The base calls this from its own construction, before the tool tip exists.
    if (d)
        d->tooltip->setVisible(state.visualState() == ui::common::VisualState::hover);
    // The base gets each state, whether or not the tool tip exists yet.
    CheckBox::onStateChanged(state);
}

void StreamCheckBox::changeEvent(QEvent* event)
{
    // Tests d because a change event may arrive before the tool tip is made.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslate();
    CheckBox::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_stream_check_box.cpp"
