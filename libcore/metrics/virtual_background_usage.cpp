/*
 * Measures how long a virtual background stays in one setting by holding at most one running
 * action. The instance's signals lead to updateAction(), directly or through the two slots that
 * first check the mode, and it replaces the action with one whose key and category are read from
 * the instance at that moment. While the instance is disabled no action runs.
 */
#include "libcore/metrics/virtual_background_usage.h"

#include "libcore/metrics/action.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/i_core.h"
#include "libcore/video/virtual_background/i_virtual_background.h"

#include <QFileInfo>

#include <utility>

namespace core::metrics {

namespace vb = core::video::virtual_background;

namespace {

QString const kBlur = QStringLiteral("blur");
QString const kTransparent = QStringLiteral("transparent");
QString const kCustom = QStringLiteral("custom");
QString const kVirtualBackground = QStringLiteral("VirtualBackground");
QString const kChromakeyBackground = QStringLiteral("ChromakeyBackground");

} // namespace

VirtualBackgroundUsage::VirtualBackgroundUsage(vb::IVirtualBackground* instance, vb::ICore* core)
    : m_instance(instance), m_core(core)
{
    // Direct: the instance may live on another thread than this object, and the slots read it as it changes.
    connect(m_instance, &vb::IVirtualBackground::enabledChanged, this, &VirtualBackgroundUsage::updateAction,
            Qt::DirectConnection);
    connect(m_instance, &vb::IVirtualBackground::modeChanged, this, &VirtualBackgroundUsage::updateAction,
            Qt::DirectConnection);
    connect(m_instance, &vb::IVirtualBackground::backgroundChanged, this, &VirtualBackgroundUsage::onBackgroundChanged,
            Qt::DirectConnection);
    connect(m_instance, &vb::IVirtualBackground::useChromakeyChanged, this,
            &VirtualBackgroundUsage::onUseChomakeyChanged, Qt::DirectConnection);
    // An instance that is already enabled gives no signal for it, so its first action is started
    // here. The instance is read at once and must not be null.
    updateAction();
}

VirtualBackgroundUsage::~VirtualBackgroundUsage()
{
    m_action.reset();
}

void VirtualBackgroundUsage::updateAction()
{
    // The ended setting is recorded before the next one starts.
    m_action.reset();
    // The assignment alone would construct the new action before destroying the old one, which is
    // why the reset above is a separate step.
    if (m_instance->isEnabled())
        m_action = std::make_unique<Action>(getDurationKey(), ActionTrackingType::Duration, getDurationCategory());
}

// In blur mode the key does not depend on the file, so a restart would only cut one duration in
// two.
void VirtualBackgroundUsage::onBackgroundChanged()
{
    if (m_instance->mode() == vb::Mode::Replace)
        updateAction();
}

// Keying affects only the category, and only in replace mode.
void VirtualBackgroundUsage::onUseChomakeyChanged()
{
    if (m_instance->mode() == vb::Mode::Replace)
        updateAction();
}

// The checks run from the least to the most specific. In replace mode a path to a deleted file
// gives "transparent", an existing file the library does not know gives "custom", and a library
// picture gives its own name.
QString VirtualBackgroundUsage::getDurationKey() const
{
    if (m_instance->mode() == vb::Mode::Blur)
        return kBlur;
    QString const path = m_instance->background();
    // Replacing with nothing to show behind the layer leaves it transparent.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return kTransparent;
    vb::BackgroundExplorer const* const explorer = m_core ? m_core->backgroundExplorer() : nullptr;
    if (!explorer)
        return kCustom;
    QString const id = explorer->findIDByPath(path);
    if (id.isEmpty())
        return kCustom;
    vb::BackgroundInfo const info = explorer->info(id);
    // The user's own pictures are counted together: their names are the user's, not the library's.
    if (!info.isValid() || info.type == vb::BackgroundType::User)
        return kCustom;
    return info.name;
}

// The mode counts as well as the keying flag: blur with keying switched on still falls under
// "VirtualBackground".
QString VirtualBackgroundUsage::getDurationCategory() const
{
    return m_instance->mode() == vb::Mode::Replace && isChromakey() ? kChromakeyBackground : kVirtualBackground;
}

bool VirtualBackgroundUsage::isChromakey() const
{
    return m_instance->isUseChromakey();
}

} // namespace core::metrics

#include "moc_virtual_background_usage.cpp"
