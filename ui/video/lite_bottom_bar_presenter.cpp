#include "ui/video/lite_bottom_bar_presenter.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/feature/hidden_features.h"
#include "ui/application.h"
#include "ui/video/i_lite_bottom_bar.h"

#include <QObject>
#include <QSharedPointer>

namespace ui::video {

namespace {

using core::audio::microphone::IMicrophone;
using core::audio::microphone::IMixer;

bool microphonesDisabled()
{
    ui::Application const* const application = ui::app();
    core::feature::IHiddenFeatures const* const hidden = application ? application->hiddenFeatures() : nullptr;
    return hidden && hidden->disableMicrophones();
}

// The mixer knows the system sound by its fixed name, whatever the microphone object calls itself.
QString mixName(QSharedPointer<IMicrophone> const& microphone)
{
    return microphone->isSystemSound() ? IMicrophone::systemSoundName() : microphone->name();
}

} // namespace

class LiteBottomBarPresenter::Impl : public QObject
{
public:
    Impl(LiteBottomBarPresenter* presenter, ILiteBottomBar* view, core::facade::Facades* core)
        : presenter(presenter), view(view), core(core)
    {
        if (core && core->audioCore())
            mixer = core->audioCore()->microphoneMixer();
    }

    void updateMicrophones()
    {
        if (!view)
            return;
        bool active = false;
        if (mixer) {
            // Only a microphone that is both chosen and still present counts: one that was unplugged is as good as
            // none for the user.
            for (QString const& name : mixer->enumerateAvailableMicrophones()) {
                if (mixer->exists(name)) {
                    active = true;
                    break;
                }
            }
        }
        view->setMicrophonesActive(active);
    }

    LiteBottomBarPresenter* const presenter;
    ILiteBottomBar* const view;
    core::facade::Facades* const core;
    QSharedPointer<IMixer> mixer;
};

LiteBottomBarPresenter::LiteBottomBarPresenter(ILiteBottomBar* view, core::facade::Facades* core)
    : d(new Impl(this, view, core))
{
    if (view)
        view->initButtons(!microphonesDisabled());
    if (d->mixer) {
        QObject::connect(d->mixer.data(), &IMixer::microphoneAdded, d, &Impl::updateMicrophones);
        QObject::connect(d->mixer.data(), &IMixer::microphoneRemoved, d, &Impl::updateMicrophones);
    }
    d->updateMicrophones();
}

LiteBottomBarPresenter::~LiteBottomBarPresenter()
{
    delete d;
    d = nullptr;
}

void LiteBottomBarPresenter::activateMicrophonesChoice()
{
    if (!d->view || !d->mixer)
        return;
    QStringList inMix;
    for (QSharedPointer<IMicrophone> const& microphone : d->mixer->microphones()) {
        if (microphone)
            inMix.append(mixName(microphone));
    }
    // The capture devices do not include the system sound, which can be mixed in like any microphone.
    QStringList available = d->mixer->enumerateAvailableMicrophones();
    QString const systemSound = IMicrophone::systemSoundName();
    if (!available.contains(systemSound))
        available.append(systemSound);
    d->view->showMicrophonesMenu(available, inMix, systemSound);
}

void LiteBottomBarPresenter::activateMicrophone(QString const& name)
{
    if (!d->mixer || name.isEmpty())
        return;
    if (d->mixer->exists(name))
        d->mixer->remove(name);
    else
        d->mixer->add(name);
}

} // namespace ui::video
