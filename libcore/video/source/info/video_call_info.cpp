#include "libcore/video/source/info/video_call_info.h"

#include "libcore/im/contact.h"

#include <stdexcept>

namespace core::video::source::info {
namespace {

std::shared_ptr<core::im::Contact> const& checkedContact(std::shared_ptr<core::im::Contact> const& contact)
{
    if (!contact)
        throw std::invalid_argument("A video-call descriptor needs a contact.");
    return contact;
}

} // namespace

// Follows the contact's renames for as long as the descriptor lives; as a QObject of its own, the connection ends
// with it.
struct VideoCallInfo::Impl : public QObject
{
    Impl(VideoCallInfo* owner, std::shared_ptr<core::im::Contact> const& contact) : q(owner), contact(contact)
    {
        connect(contact.get(), &core::im::Contact::nameChanged, this, &Impl::onContactNameChanged);
    }

    void onContactNameChanged() { q->setName(contact->name()); }

    VideoCallInfo* const q;
    std::shared_ptr<core::im::Contact> const contact;
    bool hasError = false;
};

VideoCallInfo::VideoCallInfo(std::shared_ptr<core::im::Contact> const& contact)
    : Info(Type::VideoCall, checkedContact(contact)->name()), d(new Impl(this, contact))
{}

VideoCallInfo::~VideoCallInfo() = default;

std::shared_ptr<core::im::Contact> VideoCallInfo::contact() const
{
    return d->contact;
}

bool VideoCallInfo::hasError() const
{
    return d->hasError;
}

void VideoCallInfo::setError(bool hasError)
{
    d->hasError = hasError;
}

bool VideoCallInfo::compare(Info const* other) const
{
    return Info::compare(other) && static_cast<VideoCallInfo const*>(other)->d->contact->id() == d->contact->id();
}

} // namespace core::video::source::info

#include "moc_video_call_info.cpp"
