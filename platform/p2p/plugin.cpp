// The peer-to-peer transport plug-in: one GStreamer pipeline per channel around webrtcbin. Sent pictures (BGRA)
// go through x264enc as H.264 constrained baseline, sent sound (16-bit stereo, 44.1 kHz) through Opus; whatever
// arrives is decoded and handed to the channel's handler as BGRA pictures and, on readAudio, as 16-bit stereo
// 44.1 kHz sound. A decoded I420 picture is converted to BGRA once, straight into the buffer the handler offers for
// it (else into the channel's own), so that the handler need not copy it again. The phone link and an outgoing call
// make the offer; an incoming call answers the remote one.
//
// Descriptions and candidates carry the ICE credentials and the DTLS fingerprint: the log names their type and
// size only, never their text.

#include "platform/p2p/bgra_converter.h"
#include "platform/p2p/pocket_stage_interface.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// C linkage keeps each name unmangled and default visibility keeps it exported even when the rest
// of the library is built hidden, so a host can look the functions up by their plain names.
#define VZ_P2P_EXPORT extern "C" __attribute__((visibility("default")))

// Only declares the category; initializePocketStageFactory registers it after GStreamer has
// started. The GST_ERROR, GST_INFO and similar macros below write to it through GST_CAT_DEFAULT.
GST_DEBUG_CATEGORY_STATIC(vz_p2p_debug);
#define GST_CAT_DEFAULT vz_p2p_debug

namespace {

// The rate of the sound source, the sound sink, the check in sendAudio and the frames of
// readAudio. Nothing resamples between the caller and these points, so a change here changes what
// the caller must send and will receive.
constexpr int AudioRate = 44100;
// The most pictures a second the senders hand over. Announced to the encoder: with a variable rate (0/1) x264enc
// holds each picture until the next one comes, a whole picture's time of latency.
constexpr int AnnouncedFrameRate = 30;
// Sound is interleaved, so buffer sizes count values and not moments: two seconds are 44100 x 2 x
// 2 = 176400 values of int16_t.
constexpr int AudioChannels = 2;
// Received sound kept for readAudio: two seconds, the oldest dropped first.
constexpr std::size_t AudioKeptSamples = std::size_t(AudioRate) * AudioChannels * 2;

// The payload number is the one proposed in an offer. What is really sent carries the number read
// from the answer, see attachVideoEncoder.
constexpr char const* H264Caps = "application/x-rtp,media=video,encoding-name=H264,payload=102,clock-rate=90000,"
                                 "packetization-mode=(string)1,profile-level-id=(string)42c01f";
constexpr char const* VP8Caps = "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";
// H.264 first, then VP8.
std::string const VideoCaps = std::string(H264Caps) + ";" + VP8Caps;
// Used twice in start(): as the transceiver's codec preference and as the filter behind the Opus
// payloader. The payload number must equal the payloader's "pt", or the filter refuses its
// packets. The clock rate is Opus's own RTP clock and is independent of AudioRate; audioresample
// bridges the two.
constexpr char const* OpusCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
                                 "encoding-params=(string)2";

// The type word of a candidate line ("host", "srflx", "relay", ...), for the log.
std::string candidateType(char const* line)
{
    // The search includes both blanks so that "typ" inside another word does not match. For "...
    // typ srflx raddr ..." the pointer moves 5 characters on, to "srflx raddr ...", and the cut at
    // the next blank leaves "srflx".
    char const* typ = line ? std::strstr(line, " typ ") : nullptr;
    if (!typ)
        return "unknown";
    std::string type(typ + 5);
    // When the type is the last word, find() gives npos and substr() takes everything that is
    // left.
    return type.substr(0, type.find(' '));
}

// Declared ahead of the class because the thread-local pointer below needs the name.
class Channel;

// When a received picture was taken: its buffer's time, else now.
int64_t pictureTime(GstBuffer* buffer)
{
    GstClockTime const pts = GST_BUFFER_PTS(buffer);
    // GStreamer counts nanoseconds and g_get_monotonic_time microseconds, hence the factor: 5000
    // microseconds become 5000000 nanoseconds.
    return GST_CLOCK_TIME_IS_VALID(pts) ? int64_t(pts) : int64_t(g_get_monotonic_time()) * 1000;
}

// The channel whose handler this thread is calling, if any: a channel removed from inside one of its own callbacks
// cannot stop its pipeline on that thread, which stopping the pipeline joins.
thread_local Channel const* callingBack = nullptr;

// One call's pipeline with its negotiation state. GStreamer's callbacks get a bare pointer to the
// channel, so it has to outlive its pipeline, which stop() ensures. Four mutexes split the state:
// callbackMutex_ for calls to the handler, mediaMutex_ for media going in, stateMutex_ for the
// descriptions and flags, audioMutex_ for received sound. A channel cannot be started again after
// stop(), because the closing flags are never reset.
class Channel
{
public:
    Channel(int id, PocketStageChannelHandler* handler, uint32_t mode) : id_(id), handler_(handler), mode_(mode) {}
    // Also cleans up after a start() that failed halfway: it leaves pipeline_ set and relies on
    // this call. After an earlier stop() it finds no pipeline and does nothing more.
    ~Channel() { stop(); }

    bool start(std::string const& stun, std::string const& turn);
    void stop();
    // What stop() does first, without waiting for the streaming threads: from here on nothing of the channel calls
    // back and no picture or sound goes in. For a removal from inside one of its own callbacks.
    void closeCallbacks();
    // True just on the thread that is inside this channel's handler at the moment; another thread
    // asking at the same time gets false.
    bool isCallingBack() const { return callingBack == this; }

    int setRemoteDescription(char const* type, char const* text);
    PocketStageSessionDescription localDescription();
    bool addRemoteCandidate(PocketStageICECandidate const* candidate);
    void sendVideo(PocketStageVideoFrame const* frame);
    void sendAudio(PocketStageAudioFrame const* frame);
    void readAudio(unsigned samplesPerChannel);

private:
    // Any mode other than an incoming call makes the offer, so a new mode added to the interface
    // would offer as well.
    bool offers() const { return mode_ != PocketStageChannelModeCallIncoming; }

    // Every callback goes through here: none after stop() has begun.
    template <typename Call> void callHandler(Call&& call)
    {
        // Recursive because a handler may call back into the channel: onICEStateChanged may call
        // readAudio, whose onAudioFrame comes through here again on the same thread. For other
        // threads the lock puts the callbacks in a row, so a slow handler holds up the channel's
        // next callback.
        std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
        if (stopping_ || !handler_)
            return;
        // Remembered because callbacks can nest across channels. If A's handler reads sound from
        // B, the pointer is B during the inner call and must become A again afterwards, or a
        // removal of A later in that handler would try to join its own thread.
        Channel const* const outer = callingBack;
        callingBack = this;
        call(*handler_);
        callingBack = outer;
    }

    static void onNegotiationNeeded(GstElement*, gpointer self);
    static void onOfferCreated(GstPromise* promise, gpointer self);
    static void onAnswerCreated(GstPromise* promise, gpointer self);
    static void onIceCandidate(GstElement*, guint index, gchar* line, gpointer self);
    static void onIceConnectionState(GObject*, GParamSpec*, gpointer self);
    static void onIncomingPad(GstElement*, GstPad* pad, gpointer self);
    static void onDecodedPad(GstElement*, GstPad* pad, gpointer self);
    static GstFlowReturn onVideoSample(GstAppSink* sink, gpointer self);
    static GstFlowReturn onAudioSample(GstAppSink* sink, gpointer self);
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer self);

    void descriptionCreated(GstPromise* promise, char const* field);
    // Converts a decoded I420 picture to packed BGRA, into the handler's buffer for it or the channel's own, and
    // hands it over. On the video sink's streaming thread.
    void deliverConverted(GstBuffer* buffer, GstVideoInfo const& info);
    void attachVideoEncoder(GstSDPMessage const* answer);
    void fail(uint32_t error);
    void keepAliveByChecks();

    int const id_;
    // Borrowed: the channel never deletes it, and may call it until closeCallbacks() has returned.
    PocketStageChannelHandler* const handler_;
    uint32_t const mode_;

    // Owns the elements added to it; null means there is nothing to stop. The element pointers
    // below hold no reference of their own and are valid only while the pipeline lives.
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    GstElement* videoSource_ = nullptr;
    GstElement* audioSource_ = nullptr;
    GstElement* videoQueue_ = nullptr;
    // Unlike the elements, this requested pad is a reference of the channel's own, given back in
    // stop().
    GstPad* videoSink_ = nullptr;
    // Set at the very end of attachVideoEncoder and read by sendVideo on the caller's thread
    // without a lock, hence atomic.
    std::atomic<bool> videoReady_{false};

    std::recursive_mutex callbackMutex_;
    // Guarded by callbackMutex_, under which callHandler reads it.
    bool stopping_ = false;
    // Held by a picture or sound on its way into the pipeline; stop() closes the way first.
    std::mutex mediaMutex_;
    // Guarded by mediaMutex_, which sendVideo and sendAudio hold from their check until the buffer
    // is pushed.
    bool mediaClosed_ = false;

    // The local description and its m-lines' names, and the sizes of what was last sent.
    std::mutex stateMutex_;
    // Empty until the first local description is made; onNegotiationNeeded takes a filled type as
    // the sign that no further offer is needed.
    std::string localType_;
    std::string localText_;
    // Copies whose characters localDescription() hands out, so that a new description stored by
    // another thread does not pull the text from under the caller.
    std::string returnedType_;
    std::string returnedText_;
    // The index is the m-line's number in the local description, which is also how webrtcbin
    // numbers its candidates.
    std::vector<std::string> mids_;
    // This flag and failed_ go from false to true once, so the handler hears of the connection
    // once and of an error once.
    bool connected_ = false;
    bool failed_ = false;
    // Zero until a picture is sent. No accepted picture has that size, so the first one always
    // sets the source's caps.
    int videoWidth_ = 0;
    int videoHeight_ = 0;

    std::mutex audioMutex_;
    // Interleaved values, left and right in turn. The limit, the arriving blocks and what
    // readAudio takes are all even counts, so the front stays at the start of a pair.
    std::deque<int16_t> received_;

    // Only on the video sink's streaming thread: the conversion to BGRA, and the buffer that pictures are converted
    // into when the handler offers none.
    platform::p2p::BgraConverter converter_;
    // Keeps its memory from picture to picture, so a steady size costs no new allocation.
    std::vector<uint8_t> converted_;
};

// Builds the sending half without the video encoder, sets up the two transceivers, connects the
// signals and starts the pipeline. False means the channel is unusable; what was built by then is
// released by stop() through the destructor.
bool Channel::start(std::string const& stun, std::string const& turn)
{
    pipeline_ = gst_pipeline_new(nullptr);
    webrtc_ = gst_element_factory_make("webrtcbin", nullptr);
    videoSource_ = gst_element_factory_make("appsrc", nullptr);
    audioSource_ = gst_element_factory_make("appsrc", nullptr);
    GstElement* const videoConvert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* const videoQueue = gst_element_factory_make("queue", nullptr);
    GstElement* const audioConvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* const audioResample = gst_element_factory_make("audioresample", nullptr);
    GstElement* const audioQueue = gst_element_factory_make("queue", nullptr);
    GstElement* const opus = gst_element_factory_make("opusenc", nullptr);
    GstElement* const audioPay = gst_element_factory_make("rtpopuspay", nullptr);
    GstElement* const audioRtpFilter = gst_element_factory_make("capsfilter", nullptr);
    // Gathered in one list so that a single missing plug-in is noticed and the others can be
    // released together.
    GstElement* const all[] = {webrtc_,       videoSource_, audioSource_, videoConvert, videoQueue,    audioConvert,
                               audioResample, audioQueue,   opus,         audioPay,     audioRtpFilter};
    bool made = pipeline_ != nullptr;
    for (GstElement* element : all)
        made = made && element != nullptr;
    if (!made) {
        GST_ERROR("channel %d: an element of the pipeline is missing", id_);
        // The elements are not in the pipeline yet, so nothing else would free them.
        for (GstElement* element : all)
            if (element)
                gst_object_unref(element);
        if (pipeline_)
            gst_object_unref(pipeline_);
        // With this null, stop() returns before it touches the element pointers, which are no
        // longer valid here.
        pipeline_ = nullptr;
        return false;
    }
    // The pipeline takes the elements over, so from here on releasing it releases them too.
    gst_bin_add_many(GST_BIN(pipeline_), webrtc_, videoSource_, videoConvert, videoQueue, audioSource_, audioConvert,
                     audioResample, audioQueue, opus, audioPay, audioRtpFilter, nullptr);
    // Kept because this queue is the end of the video branch to which the encoder is linked later.
    videoQueue_ = videoQueue;

    // Picture and sound share one transport, so there is one ICE connection whose state speaks for
    // both.
    g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    // An empty address leaves the property unset, and the channel goes without that server.
    if (!stun.empty())
        g_object_set(webrtc_, "stun-server", stun.c_str(), nullptr);
    if (!turn.empty())
        g_object_set(webrtc_, "turn-server", turn.c_str(), nullptr);

    GstCaps* const videoCaps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, 1280, "height",
                            G_TYPE_INT, 720, "framerate", GST_TYPE_FRACTION, AnnouncedFrameRate, 1, nullptr);
    // The limit is three 1280 x 720 pictures: 1280 x 720 x 4 x 3 = 11059200 bytes. When it is
    // reached the oldest goes and the push does not block. The source adds no times of its own
    // because sendVideo writes them.
    g_object_set(videoSource_, "caps", videoCaps, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE,
                 "max-bytes", guint64(1280 * 720 * 4 * 3), "leaky-type", 2 /* downstream: drop the oldest */, nullptr);
    gst_caps_unref(videoCaps);
    GstCaps* const audioCaps =
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING, "interleaved",
                            "rate", G_TYPE_INT, AudioRate, "channels", G_TYPE_INT, AudioChannels, nullptr);
    // Here the source stamps each buffer with the pipeline's running time as it arrives, since
    // sendAudio sets none. sendVideo computes the same kind of time by hand, which keeps the two
    // streams comparable.
    g_object_set(audioSource_, "caps", audioCaps, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", TRUE,
                 nullptr);
    gst_caps_unref(audioCaps);

    // At most two raw pictures wait. If the encoder falls behind, the older one is dropped, which
    // costs a picture but adds no delay.
    g_object_set(videoQueue, "max-size-buffers", 2u, "leaky", 2 /* downstream */, nullptr);
    // Sound follows the same rule with a limit in time: no more than 200 ms may pile up before the
    // oldest is dropped.
    g_object_set(audioQueue, "max-size-time", guint64(200 * GST_MSECOND), "leaky", 2, nullptr);
    g_object_set(audioPay, "pt", 111u, nullptr);
    GstCaps* const opusRtp = gst_caps_from_string(OpusCaps);
    g_object_set(audioRtpFilter, "caps", opusRtp, nullptr);
    gst_caps_unref(opusRtp);

    // The picture's encoder comes once the answer says which codec the two ends agreed on (attachVideoEncoder);
    // until then the sink pad waits unlinked and sendVideo drops what it is given.
    videoSink_ = gst_element_request_pad_simple(webrtc_, "sink_0");
    // The order matters: sink_0 is requested before sink_1, so picture is transceiver 0 and sound
    // transceiver 1, which is what the loop below counts on.
    if (!videoSink_ || !gst_element_link_many(videoSource_, videoConvert, videoQueue, nullptr) ||
        !gst_element_link_many(audioSource_, audioConvert, audioResample, audioQueue, opus, audioPay, audioRtpFilter,
                               nullptr) ||
        !gst_element_link_pads(audioRtpFilter, "src", webrtc_, "sink_1")) {
        GST_ERROR("channel %d: the pipeline could not be linked", id_);
        return false;
    }

    // The offer is made from these, not from the caps of the first encoded picture, which comes only once the
    // caller sends one.
    for (auto const& [index, preferred] : {std::pair<guint, char const*>{0, "video"}, {1, "audio"}}) {
        // The signal hands over a reference, which is released at the end of each turn.
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_signal_emit_by_name(webrtc_, "get-transceiver", index, &transceiver);
        if (!transceiver) {
            GST_ERROR("channel %d: no transceiver %u", id_, index);
            return false;
        }
        GstCaps* const caps = gst_caps_from_string(index == 0 ? VideoCaps.c_str() : OpusCaps);
        // Send and receive on one transceiver, so each kind of media needs a single m-line for
        // both directions.
        g_object_set(transceiver, "codec-preferences", caps, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
                     nullptr);
        gst_caps_unref(caps);
        gst_object_unref(transceiver);
    }

    keepAliveByChecks();
    // Connected before the pipeline plays, because webrtcbin asks for negotiation soon after it
    // starts. A handler connected later could miss that signal, and no offer would ever be made.
    g_signal_connect(webrtc_, "on-negotiation-needed", G_CALLBACK(&Channel::onNegotiationNeeded), this);
    g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(&Channel::onIceCandidate), this);
    g_signal_connect(webrtc_, "notify::ice-connection-state", G_CALLBACK(&Channel::onIceConnectionState), this);
    g_signal_connect(webrtc_, "pad-added", G_CALLBACK(&Channel::onIncomingPad), this);
    GstBus* const bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    // A sync handler runs on the thread that posts the message, so errors are reported without a
    // GLib main loop.
    gst_bus_set_sync_handler(bus, &Channel::onBusMessage, this, nullptr);
    gst_object_unref(bus);

    // Only an outright failure counts. A pipeline with live sources may also answer that it is
    // still changing or has no preroll, and both are fine.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        GST_ERROR("channel %d: the pipeline does not start", id_);
        return false;
    }
    return true;
}

// The ICE agent's keep-alives become connectivity checks that expect an answer: a peer gone silent (its process
// killed, its network lost) then fails the connection, which ends the call, instead of leaving it connected with no
// media for good. Without the property (another ICE back-end) the connection stays as it was.
void Channel::keepAliveByChecks()
{
    GObject* ice = nullptr;
    g_object_get(webrtc_, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    GObject* agent = nullptr;
    // Each property is looked up before use, since GLib logs a warning when an unknown one is read
    // or set.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    if (agent && g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "keepalive-conncheck"))
        g_object_set(agent, "keepalive-conncheck", TRUE, nullptr);
    else
        GST_WARNING("channel %d: the ICE agent keeps no checked keep-alives; a peer gone stays connected", id_);
    // g_object_get returned references of our own to both objects, so both are released.
    if (agent)
        g_object_unref(agent);
    g_object_unref(ice);
}

void Channel::closeCallbacks()
{
    {
        // Waits for a callback that is running on another thread; none starts after this.
        std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
        stopping_ = true;
    }
    // The sources never block a push, so this waits only for a picture or sound being handed in.
    std::lock_guard<std::mutex> lock(mediaMutex_);
    mediaClosed_ = true;
}

// Closes the callbacks, stops the threads, then takes the pipeline apart. May be called
// repeatedly, but not on one of the pipeline's own threads, as it waits for them to end.
void Channel::stop()
{
    // Must come first, and must have let go of callbackMutex_ before the state change: a streaming
    // thread waiting in callHandler then gets the lock, sees stopping_ and returns, so that it can
    // be joined.
    closeCallbacks();
    if (!pipeline_)
        return;
    // Joins the streaming threads, webrtcbin's own and libnice's.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    if (videoSink_) {
        gst_element_release_request_pad(webrtc_, videoSink_);
        gst_object_unref(videoSink_);
        videoSink_ = nullptr;
    }
    // The signals carry a bare pointer to this channel; they are cut off in case something else
    // still holds webrtcbin.
    g_signal_handlers_disconnect_by_data(webrtc_, this);
    GstBus* const bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    // Makes a second stop() harmless: deleteChannel stops the channel, and the destructor calls
    // stop() once more.
    pipeline_ = nullptr;
}

// Reports the first error and swallows later ones, because one broken element often causes a row
// of messages.
void Channel::fail(uint32_t error)
{
    {
        // Released before the handler is called. The mutex is not recursive, so a handler that
        // asked for the local description from onError would otherwise lock itself out.
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (failed_)
            return;
        failed_ = true;
    }
    GST_WARNING("channel %d: error %u", id_, error);
    callHandler([error](PocketStageChannelHandler& handler) { handler.onError(error); });
}

void Channel::onNegotiationNeeded(GstElement*, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    // An incoming call stays silent here; its answer is started by setRemoteDescription.
    if (!channel->offers())
        return;
    {
        std::lock_guard<std::mutex> lock(channel->stateMutex_);
        // A local description already exists, so a repeated signal starts no second offer.
        if (!channel->localType_.empty())
            return;
    }
    // Returns at once; webrtcbin answers the promise later, on a thread of its own, and
    // descriptionCreated releases it.
    GstPromise* const promise = gst_promise_new_with_change_func(&Channel::onOfferCreated, self, nullptr);
    g_signal_emit_by_name(channel->webrtc_, "create-offer", nullptr, promise);
}

void Channel::onOfferCreated(GstPromise* promise, gpointer self)
{
    static_cast<Channel*>(self)->descriptionCreated(promise, "offer");
}

void Channel::onAnswerCreated(GstPromise* promise, gpointer self)
{
    static_cast<Channel*>(self)->descriptionCreated(promise, "answer");
}

// The common end of offer and answer. The field is both the name under which the promise carries
// the description and the type later returned by localDescription(), so it must be exactly "offer"
// or "answer".
void Channel::descriptionCreated(GstPromise* promise, char const* field)
{
    GstWebRTCSessionDescription* description = nullptr;
    // Called from the promise's change function, so this does not block; it tells a reply from a
    // promise that was interrupted or expired.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        GstStructure const* const reply = gst_promise_get_reply(promise);
        // Gives a copy, which outlives the promise released below and is freed at the end.
        if (reply)
            gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    }
    gst_promise_unref(promise);
    if (!description) {
        GST_ERROR("channel %d: no %s could be made", id_, field);
        fail(PocketStageErrorLocalDescription);
        return;
    }
    // Local candidates may start to arrive from here on, perhaps before mids_ is filled below.
    // onIceCandidate then names the line by its index.
    g_signal_emit_by_name(webrtc_, "set-local-description", description, nullptr);
    // On an incoming call our own answer settles the codec. On an outgoing one the remote answer
    // does, and setRemoteDescription attaches the encoder.
    if (std::strcmp(field, "answer") == 0)
        attachVideoEncoder(description->sdp);
    gchar* const text = gst_sdp_message_as_text(description->sdp);
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        localType_ = field;
        localText_ = text;
        mids_.clear();
        // An m-line without a "mid" is named by its number: lines with "video" and none give
        // "video" and "1".
        for (guint i = 0; i < gst_sdp_message_medias_len(description->sdp); ++i) {
            char const* const mid =
                gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(description->sdp, i), "mid");
            mids_.emplace_back(mid ? mid : std::to_string(i));
        }
    }
    GST_INFO("channel %d: local description ready: %s, %zu bytes", id_, field, std::strlen(text));
    g_free(text);
    gst_webrtc_session_description_free(description);
    // Told only after the text is stored and stateMutex_ released, so the handler may fetch the
    // description from within this call.
    callHandler([](PocketStageChannelHandler& handler) {
        handler.onICEStateChanged(PocketStageICEStateLocalDescriptionReady);
    });
}

// Completes the sending branch: queue, encoder, profile filter, payloader, RTP filter, then
// webrtcbin's waiting pad. Takes the local or the remote answer, whichever decided the codec.
// Failures go to the handler through fail().
void Channel::attachVideoEncoder(GstSDPMessage const* answer)
{
    // A second answer keeps the encoder that is already running.
    if (videoReady_)
        return;
    // The first format of the answer's video line is the codec both ends send.
    std::string codec;
    // Negative means not found yet; the loop ends at the first video line that lists a format.
    int payload = -1;
    for (guint i = 0; i < gst_sdp_message_medias_len(answer) && payload < 0; ++i) {
        GstSDPMedia const* const media = gst_sdp_message_get_media(answer, i);
        if (std::strcmp(gst_sdp_media_get_media(media), "video") != 0 || gst_sdp_media_formats_len(media) == 0)
            continue;
        // The formats of an RTP m-line are its payload numbers in order of preference. With "102
        // 96" this reads 102, and the caps looked up for it then name the codec.
        payload = std::atoi(gst_sdp_media_get_format(media, 0));
        GstCaps* const caps = gst_sdp_media_get_caps_from_media(media, payload);
        if (caps) {
            char const* const name = gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name");
            codec = name ? name : "";
            gst_caps_unref(caps);
        }
    }
    // Encoding names in a description are not case-sensitive. Without a video line, or without
    // caps for its format, the codec stays empty and both tests fail, which is reported as a media
    // format error.
    bool const h264 = g_ascii_strcasecmp(codec.c_str(), "H264") == 0;
    bool const vp8 = g_ascii_strcasecmp(codec.c_str(), "VP8") == 0;
    if (!h264 && !vp8) {
        GST_WARNING("channel %d: no video codec of ours was agreed on", id_);
        fail(PocketStageErrorMediaFormat);
        return;
    }
    GST_INFO("channel %d: sends %s, payload type %d", id_, codec.c_str(), payload);

    GstElement* const encoder = gst_element_factory_make(h264 ? "x264enc" : "vp8enc", nullptr);
    GstElement* const encoded = gst_element_factory_make("capsfilter", nullptr);
    GstElement* const pay = gst_element_factory_make(h264 ? "rtph264pay" : "rtpvp8pay", nullptr);
    GstElement* const rtp = gst_element_factory_make("capsfilter", nullptr);
    if (!encoder || !encoded || !pay || !rtp) {
        // None of them is in the pipeline yet, so those that were made must be released here.
        for (GstElement* element : {encoder, encoded, pay, rtp})
            if (element)
                gst_object_unref(element);
        fail(PocketStageErrorSystem);
        return;
    }
    // x264enc takes its profile from the caps that follow it, so this filter is what keeps the
    // stream to constrained baseline.
    GstCaps* const encodedCaps =
        gst_caps_from_string(h264 ? "video/x-h264,profile=constrained-baseline" : "video/x-vp8");
    g_object_set(encoded, "caps", encodedCaps, nullptr);
    gst_caps_unref(encodedCaps);
    if (h264) {
        gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
        gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
        // At 30 pictures a second a key frame comes at least once a second, which bounds how long
        // a damaged picture lasts. The payloader repeats the stream's parameter sets with the key
        // frames, so a decoder can join at any of them.
        g_object_set(encoder, "key-int-max", 30u, "bitrate", 2500u, nullptr);
        g_object_set(pay, "config-interval", -1, "aggregate-mode", 1 /* zero-latency */, nullptr);
    } else {
        // The same targets as for H.264 in this encoder's units: x264enc counts kilobits and
        // vp8enc bits, so 2500 there is 2500000 here.
        g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "keyframe-max-dist", 30, "target-bitrate", 2500000,
                     "threads", 2, nullptr);
    }
    // The number from the answer, not the one in our caps strings: an offer from the other end may
    // have assigned its own.
    g_object_set(pay, "pt", guint(payload), nullptr);
    // The payloader names the profile and level of the stream itself.
    GstCaps* const rtpCaps =
        gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name", G_TYPE_STRING,
                            h264 ? "H264" : "VP8", "payload", G_TYPE_INT, payload, nullptr);
    g_object_set(rtp, "caps", rtpCaps, nullptr);
    gst_caps_unref(rtpCaps);

    gst_bin_add_many(GST_BIN(pipeline_), encoder, encoded, pay, rtp, nullptr);
    GstPad* const rtpSource = gst_element_get_static_pad(rtp, "src");
    bool const linked = gst_element_link_many(videoQueue_, encoder, encoded, pay, rtp, nullptr) &&
                        gst_pad_link(rtpSource, videoSink_) == GST_PAD_LINK_OK;
    gst_object_unref(rtpSource);
    // Started from the far end backwards, so that each element is ready before the one feeding it.
    // This happens even when linking failed; the elements belong to the pipeline and go with it.
    for (GstElement* element : {rtp, pay, encoded, encoder})
        gst_element_sync_state_with_parent(element);
    if (!linked) {
        GST_ERROR("channel %d: the video encoder could not be linked", id_);
        fail(PocketStageErrorSystem);
        return;
    }
    // Last, because it opens sendVideo. A picture pushed before the chain is complete would reach
    // an unlinked queue and stop the source with an error.
    videoReady_ = true;
}

// Waits for webrtcbin's verdict before it returns. 0 means the description was accepted; for an
// offer the answer is still being made then and is announced by onICEStateChanged.
int Channel::setRemoteDescription(char const* type, char const* text)
{
    GstWebRTCSDPType sdpType;
    if (type && std::strcmp(type, "offer") == 0)
        sdpType = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (type && std::strcmp(type, "answer") == 0)
        sdpType = GST_WEBRTC_SDP_TYPE_ANSWER;
    else
        return PocketStageErrorRemoteDescription;
    GstSDPMessage* message = nullptr;
    // Text that parses but holds no m-line is refused too, as there would be nothing to negotiate.
    if (!text || gst_sdp_message_new_from_text(text, &message) != GST_SDP_OK || !message ||
        gst_sdp_message_medias_len(message) == 0) {
        if (message)
            gst_sdp_message_free(message);
        GST_WARNING("channel %d: remote %s of %zu bytes is no description", id_, type, text ? std::strlen(text) : 0);
        return PocketStageErrorRemoteDescription;
    }
    GST_INFO("channel %d: remote description: %s, %zu bytes", id_, type, std::strlen(text));
    GstSDPMessage* answer = nullptr;
    // The description takes over the message and is freed before the encoder is attached, so an
    // answer is copied first.
    if (sdpType == GST_WEBRTC_SDP_TYPE_ANSWER)
        gst_sdp_message_copy(message, &answer);
    GstWebRTCSessionDescription* const description = gst_webrtc_session_description_new(sdpType, message);
    GstPromise* const promise = gst_promise_new();
    g_signal_emit_by_name(webrtc_, "set-remote-description", description, promise);
    gst_webrtc_session_description_free(description);
    bool accepted = gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED;
    if (accepted) {
        GstStructure const* const reply = gst_promise_get_reply(promise);
        // A reply alone is not consent: webrtcbin also replies when it refuses, with an "error"
        // field.
        accepted = !(reply && gst_structure_has_field(reply, "error"));
    }
    gst_promise_unref(promise);
    if (!accepted) {
        if (answer)
            gst_sdp_message_free(answer);
        GST_WARNING("channel %d: the remote %s was refused", id_, type);
        return PocketStageErrorRemoteDescription;
    }
    if (answer) {
        // Only after acceptance, so a refused answer never fixes the codec. Trouble in here
        // reaches the handler as an error while this call still returns 0.
        attachVideoEncoder(answer);
        gst_sdp_message_free(answer);
    }
    if (sdpType == GST_WEBRTC_SDP_TYPE_OFFER) {
        GstPromise* const answer = gst_promise_new_with_change_func(&Channel::onAnswerCreated, this, nullptr);
        g_signal_emit_by_name(webrtc_, "create-answer", nullptr, answer);
    }
    return 0;
}

// The returned pointers stay valid until the next call on this channel or its end. Before a
// description is ready both strings are empty, not null.
PocketStageSessionDescription Channel::localDescription()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    returnedType_ = localType_;
    returnedText_ = localText_;
    return {returnedType_.c_str(), returnedText_.c_str()};
}

bool Channel::addRemoteCandidate(PocketStageICECandidate const* candidate)
{
    // The index becomes unsigned further down, where -1 would turn into 4294967295, so negative
    // ones are refused here. The line is found by this index alone; the candidate's mid is not
    // used.
    if (!candidate || !candidate->candidate || candidate->mLineIndex < 0)
        return false;
    char const* line = candidate->candidate;
    // Accepts a whole attribute line as well: "a=candidate:..." is passed on as "candidate:...".
    if (std::strncmp(line, "a=", 2) == 0)
        line += 2;
    if (*line == '\0') {
        // The end of the remote candidates.
        return true;
    }
    GST_DEBUG("channel %d: remote candidate %s, %zu bytes", id_, candidateType(line).c_str(), std::strlen(line));
    g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(candidate->mLineIndex), line);
    return true;
}

void Channel::onIceCandidate(GstElement*, guint index, gchar* line, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    std::string mid;
    {
        // Held just for the copy of the name, so the handler runs without stateMutex_ and may ask
        // for the description.
        std::lock_guard<std::mutex> lock(channel->stateMutex_);
        mid = index < channel->mids_.size() ? channel->mids_[index] : std::to_string(index);
    }
    GST_DEBUG("channel %d: local candidate %s, %zu bytes", channel->id_, candidateType(line).c_str(),
              std::strlen(line));
    // Points at the local name and at webrtcbin's text; a handler that keeps the candidate must
    // copy both strings.
    PocketStageICECandidate const candidate{mid.c_str(), int32_t(index), line};
    channel->callHandler([&](PocketStageChannelHandler& handler) { handler.onICECandidate(&candidate); });
}

void Channel::onIceConnectionState(GObject*, GParamSpec*, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    // The notification carries no value, so the state is read back from the element.
    g_object_get(channel->webrtc_, "ice-connection-state", &state, nullptr);
    GST_INFO("channel %d: ICE connection state %d", channel->id_, int(state));
    // ICE usually passes through connected and then completed; whichever comes first is reported
    // and connected_ silences the other. A disconnected state is not reported, since it may
    // recover; failed is treated as the end.
    if (state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED || state == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED) {
        {
            std::lock_guard<std::mutex> lock(channel->stateMutex_);
            if (channel->connected_)
                return;
            channel->connected_ = true;
        }
        channel->callHandler(
            [](PocketStageChannelHandler& handler) { handler.onICEStateChanged(PocketStageICEStateConnected); });
    } else if (state == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED) {
        channel->fail(PocketStageErrorNetwork);
    }
}

void Channel::onIncomingPad(GstElement*, GstPad* pad, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    // The signal also announces webrtcbin's sink pads; received media comes out of source pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstElement* const decoder = gst_element_factory_make("decodebin", nullptr);
    if (!decoder) {
        channel->fail(PocketStageErrorSystem);
        return;
    }
    // Connected before the decoder runs, so the pad it adds cannot be missed.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&Channel::onDecodedPad), self);
    gst_bin_add(GST_BIN(channel->pipeline_), decoder);
    // An element added to a playing pipeline does not start by itself. It is brought up before the
    // link below lets packets in.
    gst_element_sync_state_with_parent(decoder);
    GstPad* const sink = gst_element_get_static_pad(decoder, "sink");
    if (gst_pad_link(pad, sink) != GST_PAD_LINK_OK)
        channel->fail(PocketStageErrorMediaFormat);
    gst_object_unref(sink);
}

void Channel::onDecodedPad(GstElement*, GstPad* pad, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    // A pad that has not settled its caps yet has no current ones; the query then tells what it
    // can produce, which is enough to tell picture from sound.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    // The name belongs to the caps, so it is examined before they are released.
    char const* const name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    bool const video = g_str_has_prefix(name, "video/");
    bool const audio = g_str_has_prefix(name, "audio/");
    gst_caps_unref(caps);
    if (!video && !audio)
        return;

    GstElement* const convert = gst_element_factory_make(video ? "videoconvert" : "audioconvert", nullptr);
    GstElement* const resample = audio ? gst_element_factory_make("audioresample", nullptr) : nullptr;
    GstElement* const sink = gst_element_factory_make("appsink", nullptr);
    // The decoders give I420, which is converted to BGRA only once, on its way to the handler; other formats are
    // converted to BGRA here.
    GstCaps* const wanted = video ? gst_caps_from_string("video/x-raw,format=(string){I420,BGRA}")
                                  : gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                                        G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, AudioRate,
                                                        "channels", G_TYPE_INT, AudioChannels, nullptr);
    // Samples are handed on as soon as they are decoded instead of waiting for their time. If the
    // handler is slow, at most two wait and the older is dropped.
    g_object_set(sink, "caps", wanted, "sync", FALSE, "emit-signals", FALSE, "max-buffers", 2u, "drop", TRUE, nullptr);
    gst_caps_unref(wanted);
    // Zeroed, so the callbacks that are not set stay null and the sink skips them.
    GstAppSinkCallbacks callbacks{};
    if (video)
        callbacks.new_sample = &Channel::onVideoSample;
    else
        callbacks.new_sample = &Channel::onAudioSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, self, nullptr);

    gst_bin_add_many(GST_BIN(channel->pipeline_), convert, sink, nullptr);
    if (resample)
        gst_bin_add(GST_BIN(channel->pipeline_), resample);
    bool const linked =
        resample ? gst_element_link_many(convert, resample, sink, nullptr) : gst_element_link(convert, sink);
    // Downstream elements start first, and the decoder's pad is linked last of all, so no data
    // arrives before the whole branch is running.
    gst_element_sync_state_with_parent(sink);
    if (resample)
        gst_element_sync_state_with_parent(resample);
    gst_element_sync_state_with_parent(convert);
    GstPad* const input = gst_element_get_static_pad(convert, "sink");
    if (!linked || gst_pad_link(pad, input) != GST_PAD_LINK_OK)
        channel->fail(PocketStageErrorMediaFormat);
    gst_object_unref(input);
}

GstFlowReturn Channel::onVideoSample(GstAppSink* sink, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    // The sample is ours to release. Null means the stream has ended or the sink is stopping.
    GstSample* const sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstBuffer* const buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    // A sample whose caps describe no picture is skipped, and the stream goes on.
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    if (GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420) {
        channel->deliverConverted(buffer, info);
    } else if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        int const width = GST_VIDEO_INFO_WIDTH(&info);
        int const height = GST_VIDEO_INFO_HEIGHT(&info);
        int const stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        std::vector<uint8_t> packed;
        uint8_t* pixels = map.data;
        // The handler expects rows without gaps. At a width of 100 a row has 400 bytes; with a
        // stride of 448 the rows are copied together, while a stride of 400 lets the mapped memory
        // be passed on as it is.
        if (stride != width * 4) {
            packed.resize(std::size_t(width) * height * 4);
            for (int row = 0; row < height; ++row)
                std::memcpy(&packed[std::size_t(row) * width * 4], map.data + std::size_t(row) * stride,
                            std::size_t(width) * 4);
            pixels = packed.data();
        }
        // The pixels are the mapped buffer or the local copy, so they are valid only during the
        // callback.
        PocketStageVideoFrame const frame{pixels, width * height * 4,         width,
                                          height, PocketStageVideoFormatBGRA, pictureTime(buffer)};
        channel->callHandler([&](PocketStageChannelHandler& handler) { handler.onVideoFrame(&frame); });
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void Channel::deliverConverted(GstBuffer* buffer, GstVideoInfo const& info)
{
    int const width = GST_VIDEO_INFO_WIDTH(&info);
    int const height = GST_VIDEO_INFO_HEIGHT(&info);
    // Keeps the size in bytes within int32_t: INT32_MAX / 4 is 536870911 pixels, or 2147483644
    // bytes. The product is taken in 64 bits so that the test itself cannot overflow.
    if (width <= 0 || height <= 0 || int64_t(width) * height > int64_t(INT32_MAX / 4))
        return;
    GstVideoFrame input;
    if (!gst_video_frame_map(&input, const_cast<GstVideoInfo*>(&info), buffer, GST_MAP_READ))
        return;
    std::size_t const size = std::size_t(width) * std::size_t(height) * 4;
    int64_t const time = pictureTime(buffer);
    // Asking for the buffer, converting and delivering happen under one hold of the callback lock,
    // so stop() cannot fall between them and the handler's buffer is not written after it.
    callHandler([&](PocketStageChannelHandler& handler) {
        uint8_t* target = handler.videoFrameBuffer(width, height);
        if (!target) {
            converted_.resize(size);
            target = converted_.data();
        }
        // When the conversion fails the handler hears nothing more of this picture, even though it
        // has already offered a buffer for it.
        if (converter_.convert(&input, target)) {
            PocketStageVideoFrame const picture{target, int32_t(size), width, height, PocketStageVideoFormatBGRA, time};
            handler.onVideoFrame(&picture);
        }
    });
    gst_video_frame_unmap(&input);
}

GstFlowReturn Channel::onAudioSample(GstAppSink* sink, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    GstSample* const sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    GstBuffer* const buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        auto const* const samples = reinterpret_cast<int16_t const*>(map.data);
        // Values, not moments: 1764 bytes are 882 values, or 441 for each channel.
        std::size_t const count = map.size / sizeof(int16_t);
        std::lock_guard<std::mutex> lock(channel->audioMutex_);
        channel->received_.insert(channel->received_.end(), samples, samples + count);
        while (channel->received_.size() > AudioKeptSamples)
            channel->received_.pop_front();
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Calls the handler on the caller's thread, before it returns, with exactly the length asked for.
// Asking for 441 when 600 values are stored gives 882 values, of which the last 282 are silence.
void Channel::readAudio(unsigned samplesPerChannel)
{
    // As much as was asked for; silence where nothing (or not enough) has arrived yet.
    std::vector<int16_t> samples(std::size_t(samplesPerChannel) * AudioChannels, 0);
    {
        // Released before the callback, so the sound sink can go on storing while the handler
        // works.
        std::lock_guard<std::mutex> lock(audioMutex_);
        std::size_t const taken = std::min(samples.size(), received_.size());
        std::copy(received_.begin(), received_.begin() + std::ptrdiff_t(taken), samples.begin());
        received_.erase(received_.begin(), received_.begin() + std::ptrdiff_t(taken));
    }
    PocketStageAudioFrame const frame{samples.data(), samplesPerChannel, AudioChannels, AudioRate, 0};
    callHandler([&](PocketStageChannelHandler& handler) { handler.onAudioFrame(&frame); });
}

void Channel::sendVideo(PocketStageVideoFrame const* frame)
{
    // Pictures of another format, or with fewer bytes than their size needs, are dropped without
    // notice, as are those that come before the encoder is attached.
    if (!frame || !frame->pixels || frame->format != PocketStageVideoFormatBGRA || frame->width <= 0 ||
        frame->height <= 0 || frame->byteCount < frame->width * frame->height * 4 || !videoReady_)
        return;
    // Held until the push is done, so that closeCallbacks(), and with it the end of the pipeline,
    // waits for this picture.
    std::lock_guard<std::mutex> media(mediaMutex_);
    if (mediaClosed_)
        return;
    GstClockTime pts;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // The caps are set only when the size changes; they apply to the buffers pushed
        // afterwards.
        if (frame->width != videoWidth_ || frame->height != videoHeight_) {
            videoWidth_ = frame->width;
            videoHeight_ = frame->height;
            GstCaps* const caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width",
                                                      G_TYPE_INT, frame->width, "height", G_TYPE_INT, frame->height,
                                                      "framerate", GST_TYPE_FRACTION, AnnouncedFrameRate, 1, nullptr);
            gst_app_src_set_caps(GST_APP_SRC(videoSource_), caps);
            gst_caps_unref(caps);
        }
        // The running time of the pipeline, so that the picture is as live as the sound.
        GstClock* const clock = gst_element_get_clock(pipeline_);
        // A pipeline without a clock is not playing yet, so there is no running time to give the
        // picture and it is dropped.
        if (!clock)
            return;
        GstClockTime const now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        GstClockTime const base = gst_element_get_base_time(pipeline_);
        // With a clock at 12 s and a base time of 10 s the picture gets 2 s. The times are
        // unsigned, so a clock behind the base gives 0 instead of a huge number.
        pts = now > base ? now - base : 0;
    }
    std::size_t const size = std::size_t(frame->width) * frame->height * 4;
    GstBuffer* const buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    // Copies the pixels, so the caller may reuse its memory once the call returns.
    gst_buffer_fill(buffer, 0, frame->pixels, size);
    GST_BUFFER_PTS(buffer) = pts;
    // The source takes the buffer over, so it is not released here.
    gst_app_src_push_buffer(GST_APP_SRC(videoSource_), buffer);
}

void Channel::sendAudio(PocketStageAudioFrame const* frame)
{
    // Nothing is converted on the way in: the source's caps are fixed in start(), and sound in
    // another layout would be played wrongly.
    if (!frame || !frame->samples || frame->channels != AudioChannels || frame->sampleRate != AudioRate ||
        frame->samplesPerChannel == 0)
        return;
    std::lock_guard<std::mutex> media(mediaMutex_);
    if (mediaClosed_)
        return;
    // For 441 samples per channel this is 441 x 2 x 2 = 1764 bytes.
    std::size_t const size = std::size_t(frame->samplesPerChannel) * frame->channels * sizeof(int16_t);
    GstBuffer* const buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(buffer, 0, frame->samples, size);
    gst_app_src_push_buffer(GST_APP_SRC(audioSource_), buffer);
}

GstBusSyncReply Channel::onBusMessage(GstBus*, GstMessage* message, gpointer self)
{
    auto* const channel = static_cast<Channel*>(self);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        GST_ERROR("channel %d: %s: %s", channel->id_, GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                  error ? error->message : "");
        // Errors of the stream domain concern the data, such as a decoder that cannot read it.
        // Those of other domains, such as resources, are reported as system errors.
        bool const decoding = error && error->domain == GST_STREAM_ERROR;
        if (error)
            g_error_free(error);
        channel->fail(decoding ? PocketStageErrorMediaFormat : PocketStageErrorSystem);
    }
    // Dropping leaves the message to this handler to release. Nothing reads the bus, so messages
    // passed on would pile up.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// The plug-in's process-wide state.
struct Factory
{
    // Guards the other members. It is not held while a channel starts, stops or calls its handler,
    // since a handler may call the exported functions, which lock it again.
    std::mutex mutex;
    bool initialized = false;
    std::string stun;
    std::string turn;
    // Counts up and is not reset, so a context left from a removed channel does not find a newer
    // one.
    int nextId = 1;
    // Shared, so that a call in progress keeps its channel alive while another thread removes it.
    std::map<int, std::shared_ptr<Channel>> channels;
    // The pipelines of channels removed from inside their own callbacks, stopping on threads of their own.
    std::vector<std::thread> stopping;
};

Factory& factory()
{
    // Made on first use; the language guarantees that this happens once even with several threads.
    static Factory instance;
    return instance;
}

// Null for a missing context and for an id that is not in the map, such as the -1 left by a failed
// creation.
std::shared_ptr<Channel> channelOf(PocketStageChannelContext const* context)
{
    if (!context)
        return nullptr;
    std::lock_guard<std::mutex> lock(factory().mutex);
    auto const found = factory().channels.find(context->id);
    return found == factory().channels.end() ? nullptr : found->second;
}

// "host:port" of a server address, without a scheme the caller may have put in front.
std::string withoutScheme(std::string address)
{
    for (char const* scheme : {"stun://", "turn://", "stun:", "turn:"}) {
        if (address.rfind(scheme, 0) == 0)
            return address.substr(std::strlen(scheme));
    }
    return address;
}

std::string escaped(char const* text)
{
    // User and password become part of a URI, where a ":" or "@" of their own would be taken for a
    // separator: "a@b" becomes "a%40b". Null counts as empty.
    gchar* const escapedText = g_uri_escape_string(text ? text : "", nullptr, FALSE);
    std::string result(escapedText);
    g_free(escapedText);
    return result;
}

} // namespace

VZ_P2P_EXPORT void initializePocketStageFactory()
{
    std::lock_guard<std::mutex> lock(factory().mutex);
    if (factory().initialized)
        return;
    GError* error = nullptr;
    // On failure the flag stays false, so createChannelWithConfig returns -1 and a later call may
    // try again.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        if (error)
            g_error_free(error);
        return;
    }
    GST_DEBUG_CATEGORY_INIT(vz_p2p_debug, "vezmora-p2p", 0, "Vezmora's peer-to-peer transport");
    factory().initialized = true;
}

VZ_P2P_EXPORT void deinitializePocketStageFactory()
{
    std::map<int, std::shared_ptr<Channel>> left;
    {
        std::lock_guard<std::mutex> lock(factory().mutex);
        // The channels are taken out under the lock and stopped without it, because stopping waits
        // for callbacks that may themselves need the lock.
        left.swap(factory().channels);
    }
    for (auto& entry : left)
        entry.second->stop();
    std::vector<std::thread> stopping;
    {
        std::lock_guard<std::mutex> lock(factory().mutex);
        // Collected after the channels have stopped, so that threads started by a last callback
        // are included. Each must be joined: destroying a thread that is still joinable ends the
        // process.
        stopping.swap(factory().stopping);
    }
    for (std::thread& thread : stopping)
        thread.join();
}

VZ_P2P_EXPORT bool needICEServers()
{
    return true;
}

VZ_P2P_EXPORT void setStunHost(char const* host)
{
    std::string const address = withoutScheme(host ? host : "");
    std::lock_guard<std::mutex> lock(factory().mutex);
    factory().stun = address.empty() ? std::string() : "stun://" + address;
}

VZ_P2P_EXPORT void setTurnHost(char const* host, char const* user, char const* password)
{
    std::string const address = withoutScheme(host ? host : "");
    std::lock_guard<std::mutex> lock(factory().mutex);
    factory().turn =
        address.empty() ? std::string() : "turn://" + escaped(user) + ":" + escaped(password) + "@" + address;
}

// Returns the new channel's id, which is also written to the context, or -1. The context's handler
// must stay valid until deleteChannel has returned.
VZ_P2P_EXPORT int createChannelWithConfig(PocketStageChannelContext* context, PocketStageChannelConfig* config)
{
    if (!context || !context->handler || !config)
        return -1;
    std::string stun;
    std::string turn;
    int id;
    {
        std::lock_guard<std::mutex> lock(factory().mutex);
        if (!factory().initialized)
            return -1;
        // Copied so that start() runs without the factory's lock.
        stun = factory().stun;
        turn = factory().turn;
        id = factory().nextId++;
    }
    auto channel = std::make_shared<Channel>(id, context->handler, config->mode);
    {
        // Entered before it starts: its first callbacks may already ask for its description.
        std::lock_guard<std::mutex> lock(factory().mutex);
        factory().channels[id] = channel;
    }
    // Set before the start, so that a callback arriving during it can already use the context.
    context->id = id;
    if (!channel->start(stun, turn)) {
        std::lock_guard<std::mutex> lock(factory().mutex);
        // The local pointer still holds the channel, so its destructor, and the stop() in it, run
        // after the lock has been released.
        factory().channels.erase(id);
        context->id = -1;
        return -1;
    }
    return id;
}

VZ_P2P_EXPORT int createChannel(PocketStageChannelContext* context, PocketStageChannelMode mode, int version)
{
    // createChannelWithConfig reads nothing but the mode of these.
    PocketStageChannelConfig config{mode, version, 1, 0, 1, 0};
    return createChannelWithConfig(context, &config);
}

VZ_P2P_EXPORT void deleteChannel(PocketStageChannelContext* context)
{
    if (!context)
        return;
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard<std::mutex> lock(factory().mutex);
        auto const found = factory().channels.find(context->id);
        if (found == factory().channels.end())
            return;
        channel = found->second;
        // Removed first, so new calls no longer find the channel while those in progress keep it
        // alive. A second removal with the same context finds nothing and returns.
        factory().channels.erase(found);
    }
    if (channel->isCallingBack()) {
        // Nothing of it calls back once this returns; its pipeline stops on a thread of its own, which the factory's
        // end joins.
        channel->closeCallbacks();
        std::lock_guard<std::mutex> lock(factory().mutex);
        // The thread's own pointer keeps the channel alive until its pipeline has stopped,
        // whatever the caller does meanwhile.
        factory().stopping.emplace_back([channel] { channel->stop(); });
        return;
    }
    // On any other thread the removal waits, so when it returns the pipeline is gone and the
    // handler may be destroyed.
    channel->stop();
}

VZ_P2P_EXPORT int setRemoteSDP(PocketStageChannelContext* context, PocketStageSessionDescription description)
{
    auto const channel = channelOf(context);
    return channel ? channel->setRemoteDescription(description.type, description.sdp) : int(PocketStageErrorSystem);
}

VZ_P2P_EXPORT PocketStageSessionDescription getLocalSDP(PocketStageChannelContext* context)
{
    auto const channel = channelOf(context);
    // Null strings mean there is no such channel; empty ones mean its description is not ready
    // yet.
    return channel ? channel->localDescription() : PocketStageSessionDescription{nullptr, nullptr};
}

VZ_P2P_EXPORT bool setRemoteICECandidate(PocketStageChannelContext* context, PocketStageICECandidate* candidate)
{
    auto const channel = channelOf(context);
    return channel && channel->addRemoteCandidate(candidate);
}

VZ_P2P_EXPORT void getStats(PocketStageChannelContext*) {}

VZ_P2P_EXPORT void readAudio(PocketStageChannelContext* context, unsigned samples)
{
    // The handler's onAudioFrame runs inside this call. With an unknown channel it is not called
    // at all, not even with silence.
    if (auto const channel = channelOf(context))
        channel->readAudio(samples);
}

VZ_P2P_EXPORT void sendVideo(PocketStageChannelContext* context, PocketStageVideoFrame const* frame)
{
    if (auto const channel = channelOf(context))
        channel->sendVideo(frame);
}

VZ_P2P_EXPORT void sendAudio(PocketStageChannelContext* context, PocketStageAudioFrame const* frame)
{
    if (auto const channel = channelOf(context))
        channel->sendAudio(frame);
}
