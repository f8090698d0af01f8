#pragma once

#include <memory>

namespace core::audio::microphone {
class DeviceStream;
}

namespace core::media::microphones {

class Microphone;

// The deleter of the microphones CaptureManager hands out: when the last reference goes it destroys the capture
// stream first, which stops the device, so that nothing writes into the microphone any more, and then the
// microphone.
class Deleter
{
public:
    struct Data
    {
        Data();
        ~Data();

        std::unique_ptr<core::audio::microphone::DeviceStream> stream;
    };

    explicit Deleter(std::shared_ptr<Data> data);

    void operator()(Microphone* microphone) const;

private:
    std::shared_ptr<Data> m_data;
};

} // namespace core::media::microphones
