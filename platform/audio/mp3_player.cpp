#include "platform/audio/mp3_player.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_scan.hpp"
#include "platform/audio/wav.hpp"

namespace ywf {
namespace {

// A decoder in feed mode keeps asking for more while it meets bytes that are no frames; a
// player that has fed this much since its last frame gives up, as at the end of the file.
constexpr std::uint64_t kMaxBytesWithoutFrame = 256 * 1024;
constexpr std::size_t kFeedBytes = 16 * 1024;
// Frames decoded before the start frame and not played: a layer III frame may take part
// of its data from the frames before it.
constexpr std::uint64_t kPrerollFrames = 2;

}  // namespace

struct Mp3PlayerService::MapCache {
    std::mutex mutex;
    std::string path;        // guarded by mutex
    std::uint64_t size = 0;  // guarded by mutex
    std::uint64_t version = 0;
    std::shared_ptr<const mp3::FrameMap> map;  // guarded by mutex

    std::shared_ptr<const mp3::FrameMap> get(const std::string& p, const mp3::ByteSource& source) {
        {
            std::lock_guard lock(mutex);
            if (map && p == path && source.size() == size && source.version() == version)
                return map;
        }
        auto built = mp3::mapFrames(source);
        if (!built) return nullptr;
        auto shared = std::make_shared<const mp3::FrameMap>(std::move(*built));
        std::lock_guard lock(mutex);
        path = p;
        size = source.size();
        version = source.version();
        map = shared;
        return shared;
    }
};

// Where a session starts and stops: at a percent, to the end, or a frame range.
struct Mp3PlayerService::Range {
    std::int32_t percent = 0;
    std::optional<std::uint64_t> fromFrame;  // instead of the percent
    std::optional<std::uint64_t> toFrame;    // stop before this frame
};

class Mp3PlayerService::Session {
  public:
    Session(std::string path, std::unique_ptr<mp3::ByteSource> source, Range range,
            std::shared_ptr<MapCache> maps, Mp3DecoderMaker decoders, FeedbackSink& sink,
            std::unique_ptr<StreamVoice> voice, double leadSeconds)
        : path_(std::move(path)),
          source_(std::move(source)),
          range_(range),
          maps_(std::move(maps)),
          decoders_(std::move(decoders)),
          sink_(sink),
          voice_(std::move(voice)),
          leadSeconds_(leadSeconds) {
        thread_ = std::thread([this] { run(); });
    }

    // Discards the player: once this returns, it posts nothing more and is silent.
    ~Session() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        cv_.notify_all();
        voice_->detach();
        thread_.join();
    }

    std::int32_t state() {
        std::lock_guard lock(mutex_);
        return state_;
    }

    std::optional<std::uint64_t> heardFrame() const {
        const std::uint64_t frame = heardFrame_.load();
        if (frame == kUnknown) return std::nullopt;
        return frame;
    }

    void pause() {
        std::lock_guard lock(mutex_);
        if (state_ != 1) return;
        state_ = -1;
        voice_->setPaused(true);
    }

    void resume() {
        {
            std::lock_guard lock(mutex_);
            if (state_ != -1) return;
            state_ = 1;
            voice_->setPaused(false);
        }
        cv_.notify_all();
    }

  private:
    bool cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

    // Waits out a pause, then posts under the lock, so that nothing is posted while paused
    // or after the player was discarded. False when discarded.
    bool post(std::int32_t value) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return state_ != -1 || cancelled_; });
        if (cancelled_) return false;
        if (value != lastPosted_) {
            sink_.post(value, 0);
            lastPosted_ = value;
        }
        return true;
    }

    // The mixer has taken `consumed` frames of sound: report each MP3 frame heard whole,
    // in order, so that a device taking large blocks skips no percentage.
    bool heard(std::uint64_t consumed) {
        while (!frameEnds_.empty() && frameEnds_.front() <= consumed) {
            frameEnds_.pop_front();
            ++heard_;
            heardFrame_.store(startFrame_ + heard_);
            if (!post(mp3::percentOf(startFrame_ + heard_, total_))) return false;
        }
        return true;
    }

    // The end of the file or of what can be decoded: let the sound play out, reporting
    // it, then state 0 and the report 100.
    void finish() {
        if (!voice_->drain([this](std::uint64_t c) { return heard(c); })) return;
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return state_ != -1 || cancelled_; });
        if (cancelled_) return;
        state_ = 0;
        if (range_.toFrame) {
            sink_.post(mp3::percentOf(std::min(*range_.toFrame, total_), total_), kRangePlayed);
        } else {
            sink_.post(100, 0);
        }
    }

    // Decoder thread.
    void run() {
        const auto map = maps_->get(path_, *source_);
        if (!map || cancelled()) return finish();
        total_ = map->frames();
        startFrame_ =
            range_.fromFrame ? std::min(*range_.fromFrame, total_) : map->frameAt(range_.percent);
        const std::uint64_t stopFrame = range_.toFrame ? std::min(*range_.toFrame, total_) : total_;
        heardFrame_.store(startFrame_);
        if (startFrame_ >= stopFrame) return finish();
        // The start position goes out at once, even if no frame decodes after it.
        if (!post(mp3::percentOf(startFrame_, total_))) return;
        auto decoder = decoders_();
        if (!decoder) return finish();

        const std::uint64_t fromFrame =
            startFrame_ > kPrerollFrames ? startFrame_ - kPrerollFrames : 0;
        std::uint64_t skip = startFrame_ - fromFrame;  // decoded frames not to be played
        std::uint64_t fed = fromFrame == 0 ? map->streamStart() : map->offsetOf(fromFrame);
        const std::uint64_t end = map->audioEnd;
        std::uint64_t lastFrameAt = fed;
        std::uint64_t written = 0;  // frames of sound given to the voice
        std::vector<std::uint8_t> chunk(kFeedBytes);
        const auto progress = [this](std::uint64_t c) { return heard(c); };
        while (!cancelled()) {
            switch (decoder->decodeFrame()) {
                case Mp3Decoder::Result::newFormat:
                    if (decoder->channels() < 1 ||
                        !voice_->setFormat(decoder->rate(), decoder->channels())) {
                        return finish();
                    }
                    break;
                case Mp3Decoder::Result::frame: {
                    lastFrameAt = fed;
                    if (skip > 0) {
                        --skip;
                        break;
                    }
                    if (startFrame_ + frameEnds_.size() + heard_ >= stopFrame) return finish();
                    const auto samples = decoder->samples();
                    const auto frames =
                        samples.size() / std::size_t(std::max(decoder->channels(), 1));
                    if (!voice_->write(samples.data(), frames)) return;
                    written += frames;
                    frameEnds_.push_back(written);
                    if (!voice_->waitForRoom(leadSeconds_, progress)) return;
                    break;
                }
                case Mp3Decoder::Result::needMore: {
                    if (fed >= end ||
                        (fed > lastFrameAt && fed - lastFrameAt > kMaxBytesWithoutFrame)) {
                        return finish();
                    }
                    const auto want = std::size_t(std::min<std::uint64_t>(chunk.size(), end - fed));
                    const std::size_t got = source_->read(fed, std::span(chunk.data(), want));
                    if (got == 0 || !decoder->feed(std::span(chunk.data(), got))) return finish();
                    fed += got;
                    break;
                }
                case Mp3Decoder::Result::error:
                    return finish();
            }
        }
    }

    // Set before the thread starts, then read only.
    const std::string path_;
    const std::unique_ptr<mp3::ByteSource> source_;
    const Range range_;
    const std::shared_ptr<MapCache> maps_;
    const Mp3DecoderMaker decoders_;
    FeedbackSink& sink_;
    const std::unique_ptr<StreamVoice> voice_;  // thread-safe itself
    const double leadSeconds_;

    // Decoder thread only.
    std::uint64_t total_ = 1;
    std::uint64_t startFrame_ = 0;
    std::uint64_t heard_ = 0;  // frames whose sound the mixer has taken
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    std::atomic<std::uint64_t> heardFrame_{kUnknown};  // startFrame_ + heard_, any thread
    std::deque<std::uint64_t> frameEnds_;  // sound frames written up to each MP3 frame's end

    std::mutex mutex_;
    std::condition_variable cv_;    // state_ left -1, or cancelled_ was set
    std::int32_t state_ = 1;        // guarded by mutex_
    bool cancelled_ = false;        // guarded by mutex_
    std::int32_t lastPosted_ = -1;  // guarded by mutex_
    std::thread thread_;
};

Mp3PlayerService::Mp3PlayerService(AudioOutput& output, mp3::ByteSourceOpener& files,
                                   Mp3DecoderMaker decoders, PlayerOptions options)
    : output_(output),
      files_(files),
      decoders_(std::move(decoders)),
      options_(options),
      maps_(std::make_shared<MapCache>()) {}

Mp3PlayerService::~Mp3PlayerService() {
    stopPlaying();
}

void Mp3PlayerService::playMp3(const std::string& path, std::int32_t startPercent,
                               FeedbackSink& sink) {
    start(path, Range{std::clamp(startPercent, 0, 100), {}, {}}, sink);
}

void Mp3PlayerService::playMp3Frames(const std::string& path, std::uint64_t fromFrame,
                                     std::uint64_t toFrame, FeedbackSink& sink) {
    start(path, Range{0, fromFrame, toFrame}, sink);
}

void Mp3PlayerService::start(const std::string& path, const Range& range, FeedbackSink& sink) {
    current_.reset();
    if (path.empty()) return;
    auto source = files_.open(path);
    // A quick look for the first frame, so that a file that is no MP3 plays at no time.
    if (!source || !mp3::scan(*source)) return;
    current_ = std::make_unique<Session>(path, std::move(source), range, maps_, decoders_, sink,
                                         output_.addStream(), options_.leadSeconds);
}

std::optional<std::uint64_t> Mp3PlayerService::heardFrame() {
    return current_ ? current_->heardFrame() : std::nullopt;
}

std::int32_t Mp3PlayerService::mp3PlayState() {
    return current_ ? current_->state() : 0;
}

void Mp3PlayerService::pauseMp3() {
    if (current_) current_->pause();
}

void Mp3PlayerService::resumeMp3() {
    if (current_) current_->resume();
}

void Mp3PlayerService::stopPlaying() {
    current_.reset();
    output_.silenceClips();
}

bool Mp3PlayerService::playSoundBytes(ByteView wav) {
    const auto sound = decodeWav(wav);
    if (!sound) return false;
    return output_.playClip(sound->rate, sound->channels, sound->samples);
}

}  // namespace ywf
