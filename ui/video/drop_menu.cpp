/*
 * Asks what to do with a drop and reports the answer as a signal carrying the drop event. The
 * constructor builds the entries from what lies under the drop and what it carries; exec then
 * shows them, or answers at once when a new layer is the only choice. Receivers must therefore be
 * connected before exec, and the event has to live until exec returns.
 */
#include "ui/video/drop_menu.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/misc/file_kinds.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace ui::video {

namespace {

QString mixText(char const* text)
{
    // The lookup context is fixed to "Mix", not this class's name; a text without a translation
    // comes back unchanged.
    return QCoreApplication::translate("Mix", text);
}

bool effectsHidden(core::feature::IHiddenFeatures const* hidden)
{
    return hidden && hidden->hideEffectPanel();
}

// Whether any dropped item could become an effect: an effect file, a pack or an image usable as a custom effect.
bool hasEffectFiles(QMimeData const* data)
{
    if (!data || !data->hasUrls())
        return false;
    QStringList const extensions = core::misc::videoEffectFileExtensions() +
                                   core::misc::videoEffectPackFileExtensions() +
                                   core::misc::videoCustomEffectFileExtensions();
    // One match among the files is enough, and only the name is judged here; DropArea checks each
    // file's content once the entry is picked.
    for (QUrl const& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        if (extensions.contains(core::misc::fileExtension(url.toLocalFile()), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

DropMenu::DropMenu(QDropEvent* event, bool layerUnderDrop, core::feature::IHiddenFeatures const* hiddenFeatures)
    : m_event(event)
{
    createMenuItems(layerUnderDrop, hiddenFeatures);
}

DropMenu::~DropMenu() = default;

ui::controls::menu::Menu* DropMenu::menu() const
{
    return m_menu;
}

void DropMenu::createMenuItems(bool layerUnderDrop, core::feature::IHiddenFeatures const* hiddenFeatures)
{
    // Without an event no menu is built; exec tests the event first and so never reaches the
    // missing menu.
    if (!m_event)
        return;
    m_menu = new ui::controls::menu::Menu(this);
    bool extraChoice = false;
    if (layerUnderDrop) {
        auto* const selected = m_menu->addAction(mixText("Add to selected layer"));
        selected->setIconPath(QStringLiteral(":images/video/drop_menu_select"), 0);
        connect(selected, &QAction::triggered, this, &DropMenu::selectedLayerMenu);
        extraChoice = true;
    }
    auto* const newLayer = m_menu->addAction(mixText("Create new layer"));
    newLayer->setIconPath(QStringLiteral(":images/video/drop_menu_add"), 0);
    connect(newLayer, &QAction::triggered, this, &DropMenu::newLayerMenu);

    if (!core::feature::manager()->isEffectsDisabled() && hasEffectFiles(m_event->mimeData()) && !effectsHidden(hiddenFeatures)) {
        auto* const effect = m_menu->addAction(mixText("Drop as effect"));
        effect->setIconPath(QStringLiteral(":images/video/drop_menu_effect"), 0);
        connect(effect, &QAction::triggered, this, &DropMenu::effectMenu);
        extraChoice = true;
    }
    // The new-layer entry is always there, so one more entry makes it a real choice. A contact
    // dropped where no layer lies leaves just that entry, and exec skips the menu.
    m_singleChoice = !extraChoice;
}

void DropMenu::exec(QPoint const& globalPosition)
{
    if (!m_event)
        return;
    if (m_singleChoice) {
        // Emitted directly from exec, so the receiver has finished its work before exec returns,
        // provided it is connected directly.
        emit newLayerMenuPicked(m_event);
        return;
    }
    m_menu->exec(globalPosition);
}

void DropMenu::selectedLayerMenu()
{
    if (m_event)
        emit selectedLayerMenuPicked(m_event);
}

void DropMenu::newLayerMenu()
{
    if (m_event)
        emit newLayerMenuPicked(m_event);
}

void DropMenu::effectMenu()
{
    if (m_event)
        emit effectMenuPicked(m_event);
}

} // namespace ui::video

#include "moc_drop_menu.cpp"
