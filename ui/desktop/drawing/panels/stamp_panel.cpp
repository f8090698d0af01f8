/*
 * Builds a wrapping grid of square tiles: an add tile first, then one per stamp the library holds.
 * A tile click goes through onItemClicked, which reports the stamp the tile carries. A file picked
 * through the add tile goes through importStampFile, where the library's stampAdded signal appends
 * the tile and stampSelected is emitted afterwards. Both tile classes share TileBorder, which
 * turns button state changes into a fading frame.
 */
#include "ui/desktop/drawing/panels/stamp_panel.h"

#include "core/facade/objects.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/border.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/animation/color.h"
#include "ui/layouts/flow_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace ui::desktop::drawing {

using common::types::DPIX;
using common::types::DPIY;

namespace {

int const borderFadeMs = 140;

// Hover and pressed give the opaque blue; the other states give the same blue at alpha 0, so a
// fade-out ends on the frame's own hue, fully clear.
QColor highlight(common::State const& state)
{
    QColor color("#17C0FF");
    common::VisualState const visual = state.visualState();
    if (visual != common::VisualState::hover && visual != common::VisualState::pressed)
        color.setAlphaF(0);
    return color;
}

// The blue frame a tile shows under the mouse, faded in and out.
class TileBorder
{
public:
    // setGraphicsEffect hands the effect to the tile, which deletes it in its QWidget destructor.
    // TileBorder is a member of the tile's subclass and so is destroyed earlier, which keeps
    // m_border valid for as long as the animation can signal. The lambda captures this, so a
    // TileBorder must stay at the address where it was built.
    explicit TileBorder(QWidget* tile)
        : m_color(QColor(Qt::transparent), tile), m_border(new common::widget_effects::Border())
    {
        m_border->setThickness(2);
        m_border->setCornerRadius(double(DPIX(4)));
        m_border->setColor(m_color.currentColor());
        tile->setGraphicsEffect(m_border);
        QObject::connect(&m_color, &helpers::animation::Color::changed, m_border,
                         [this] { m_border->setColor(m_color.currentColor()); });
    }

    void follow(common::State const& state) { m_color.transToColor(highlight(state), borderFadeMs); }

private:
    helpers::animation::Color m_color;
    common::widget_effects::Border* m_border;
};

class AddButton : public controls::FlatButton
{
public:
    AddButton()
        : FlatButton(QStringLiteral(":images/desktop/drawing/tools/plus"), 0, QString(), nullptr,
                     controls::FlatButton::Custom),
          m_border(this)
    {
        setObjectName(QStringLiteral("addStamp"));
        setContentsMargins(int(DPIX(6)), int(DPIY(6)), int(DPIX(6)), int(DPIY(6)));
        setFixedSize(int(DPIX(30)), int(DPIY(30)));
        QColor const ground("#EDF6FA");
        // The same ground in all four entries keeps the background constant, leaving the state to
        // be shown by the frame.
        setBackgroundColors(common::ColorTable(ground, ground, ground, ground));
        setRoundedRadius(0, controls::FlatButton::All);
        setEnabledBorder(false);
    }

protected:
    void onStateChanged(common::State const& state) override
    {
        FlatButton::onStateChanged(state);
        m_border.follow(state);
    }

private:
    TileBorder m_border;
};

class Item : public controls::BaseButton
{
public:
    // The tile keeps its own StampSettings, so a click can be answered without asking the library
    // again. With margins of 6 on each side, the 30-unit tile leaves 18 by 18 units for the
    // preview.
    explicit Item(core::video::paint::StampSettings const& stamp) : m_stamp(stamp), m_border(this)
    {
        setObjectName(QStringLiteral("stamp"));
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(int(DPIX(6)), int(DPIY(6)), int(DPIX(6)), int(DPIY(6)));
        auto* const preview = new QSvgWidget();
        preview->load(stamp.previewIcon());
        layout->addWidget(preview);
        setFixedSize(int(DPIX(30)), int(DPIY(30)));
    }

    core::video::paint::StampSettings const& stamp() const { return m_stamp; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
    }

    void onStateChanged(common::State const& state) override { m_border.follow(state); }

private:
    core::video::paint::StampSettings m_stamp;
    TileBorder m_border;
};

} // namespace

StampPanel::StampPanel(core::facade::Objects* objects)
    : m_objects(objects), m_layout(new controls::layouts::FlowLayout())
{
    // The width fits five tiles a row: 198 less the two margins of 16 is 166, and 5 * 30 + 4 * 4
    // is 166 too. Changing the tile size, spacing or margins changes that count.
    setFixedWidth(int(DPIX(198)));
    m_layout->setHorizontalSpacing(int(DPIX(4)));
    m_layout->setVerticalSpacing(int(DPIY(4)));
    m_layout->setContentsMargins(int(DPIX(16)), int(DPIY(16)), int(DPIX(16)), int(DPIY(16)));
    setLayout(m_layout);

    auto* const add = new AddButton();
    m_layout->addWidget(add);
    connect(add, &controls::BaseButton::clicked, this, &StampPanel::onAddButtonClicked);

    // The pointer is kept but not owned, so the facade must outlive the panel's use of it. Null
    // ends the setup here, and the later uses of m_objects check for null again.
    if (!m_objects)
        return;
    for (core::video::paint::StampSettings const& stamp : m_objects->stamps())
        addTile(stamp);
    connect(m_objects, &core::facade::Objects::stampAdded, this, &StampPanel::onStampAdded);
}

StampPanel::~StampPanel() = default;

void StampPanel::addTile(core::video::paint::StampSettings const& stamp)
{
    auto* const item = new Item(stamp);
    m_layout->addWidget(item);
    connect(item, &controls::BaseButton::clicked, this, &StampPanel::onItemClicked);
}

void StampPanel::onStampAdded(QString const& path)
{
    if (m_objects)
        addTile(m_objects->stampOfFile(path));
}

void StampPanel::onItemClicked()
{
    // Item has no Q_OBJECT macro, so qobject_cast could not name it; dynamic_cast tells it from
    // other senders. Called directly rather than by a signal, the slot has a null sender and emits
    // nothing. Receivers get a temporary copy, not a reference into the tile.
    if (auto const* const item = dynamic_cast<Item const*>(sender()))
        emit stampSelected(core::video::paint::StampSettings(item->stamp()));
}

void StampPanel::onAddButtonClicked()
{
    QString const path =
        QFileDialog::getOpenFileName(nullptr, QCoreApplication::translate("DrawTab", "Open stamp file"),
                                     QDir::currentPath(), QStringLiteral("Stamp (*.svg *mbr)"));
    // A cancelled dialog returns an empty path.
    if (path.isEmpty())
        return;
    importStampFile(path);
}

bool StampPanel::importStampFile(QString const& path)
{
    // The library announces the copy (a new tile) before the call returns.
    if (!m_objects || !m_objects->addStampFile(path))
        return false;
    emit stampSelected(m_objects->stampOfFile(path));
    return true;
}

} // namespace ui::desktop::drawing

#include "moc_stamp_panel.cpp"
