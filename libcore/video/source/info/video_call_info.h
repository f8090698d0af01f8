#pragma once

#include "libcore/video/source/info/info.h"

#include <memory>

namespace core::im {
class Contact;
}

namespace core::video::source::info {

// The remote picture of a one-to-one call with a contact. Named after the contact and renamed with it.
class VideoCallInfo : public Info
{
    Q_OBJECT

public:
    // Throws std::invalid_argument for a null contact.
    explicit VideoCallInfo(std::shared_ptr<core::im::Contact> const& contact);
    ~VideoCallInfo() override;

    std::shared_ptr<core::im::Contact> contact() const;

    bool hasError() const;
    void setError(bool hasError);

    // The same kind, name and contact id.
    bool compare(Info const* other) const override;
    bool canChangeDuration() const override { return false; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source::info
