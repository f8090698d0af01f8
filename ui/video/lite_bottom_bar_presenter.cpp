/*
 * Stands between the audio facade and the bar's view: it sets the microphone button's state from
 * the facade, fills the menu on request and adds or removes the device the user picks. A pick
 * changes only the facade; the button follows when the facade signals an added or removed
 * microphone. Without the facade the button stays inactive and the menu does not open.
 */
#include "ui/video/lite_bottom_bar_presenter.h"

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "libcore/feature/hidden_features.h"
#include "ui/video/i_lite_bottom_bar.h"

#include <QObject>

namespace ui::video {

namespace {

bool microphonesDisabled(core::feature::IHiddenFeatures const* hidden)
{
    return hidden && hidden->disableMicrophones();
}

} // namespace

class LiteBottomBarPresenter::Impl : public QObject
{
public:
    Impl(LiteBottomBarPresenter* presenter, ILiteBottomBar* view, core::facade::Facades* core)
        : presenter(presenter), view(view), audio(core ? &core->audio() : nullptr)
    {}

    void updateMicrophones()
    {
        if (!view)
            return;
        bool active = false;
        if (audio) {
            // Only a microphone that is both chosen and still present counts: one that was unplugged is as good as
            // none for the user.
            for (QString const& id : audio->availableMicrophones()) {
                if (audio->isInMix(id)) {
                    active = true;
                    break;
                }
            }
        }
        view->setMicrophonesActive(active);
    }

    LiteBottomBarPresenter* const presenter;
    ILiteBottomBar* const view;
    core::facade::Audio* const audio;
};

LiteBottomBarPresenter::LiteBottomBarPresenter(ILiteBottomBar* view, core::facade::Facades* core,
                                               core::feature::IHiddenFeatures const* hiddenFeatures)
    : d(new Impl(this, view, core))
{
    // The buttons come before the first updateMicrophones below; in the other order the state
    // would find no button to go to and be lost.
    if (view)
        view->initButtons(!microphonesDisabled(hiddenFeatures));
    if (d->audio) {
        // Impl is the receiver, so Qt drops both connections when the destructor deletes it.
        QObject::connect(d->audio, &core::facade::Audio::microphoneAdded, d, &Impl::updateMicrophones);
        QObject::connect(d->audio, &core::facade::Audio::microphoneRemoved, d, &Impl::updateMicrophones);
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
    if (!d->view || !d->audio)
        return;
    QStringList inMix;
    for (core::facade::MicrophoneInfo const& microphone : d->audio->microphones())
        inMix.append(microphone.id);
    // The capture devices do not include the system sound, which can be mixed in like any microphone.
    QStringList available = d->audio->availableMicrophones();
    QString const systemSound = core::facade::Audio::systemSoundId();
    // Keeps the system sound from being listed twice if the facade already reports it.
    if (!available.contains(systemSound))
        available.append(systemSound);
    // A device that is in the mix but unplugged gets no menu item, since the view makes its items
    // from the available list alone.
    d->view->showMicrophonesMenu(available, inMix, systemSound);
}

void LiteBottomBarPresenter::activateMicrophone(QString const& name)
{
    if (!d->audio || name.isEmpty())
        return;
    if (d->audio->isInMix(name))
        d->audio->removeMicrophone(name);
    else
        d->audio->addMicrophone(name);
}

} // namespace ui::video
