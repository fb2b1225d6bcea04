#pragma once

// The MP3 player service and the sound from memory, over one AudioOutput.
//
// One current player at a time. Each player maps the file's frames on a thread of its
// own (a map is kept for later seeks of the same unchanged file), starts at frame
// floor(p × T / 100), decodes paced by the audio output (at most `leadSeconds` ahead of
// the mixer), and posts the position n × 100 / T to its sink whenever that changes, n
// being the frames whose sound the mixer has taken. At the end of the file, or when
// decoding cannot go on, its state becomes 0 and it posts 100.

#include <memory>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/byte_source.hpp"
#include "platform/audio/mp3_decoder.hpp"
#include "platform/services.hpp"

namespace ywf {

struct PlayerOptions {
    // How far decoding may run ahead of the mixer.
    double leadSeconds = 0.1;
};

class Mp3PlayerService final : public Player {
  public:
    // `output` and `files` must outlive the service. A sink given to playMp3 must outlive
    // that player: until the next playMp3 or stopPlaying, or the service's end.
    Mp3PlayerService(AudioOutput& output, mp3::ByteSourceOpener& files, Mp3DecoderMaker decoders,
                     PlayerOptions options = {});
    // Stops all playback like stopPlaying.
    ~Mp3PlayerService() override;

    // GUI thread, like every call below.
    void playMp3(const std::string& path, std::int32_t startPercent, FeedbackSink& sink) override;
    void playMp3Frames(const std::string& path, std::uint64_t fromFrame, std::uint64_t toFrame,
                       FeedbackSink& sink) override;
    std::optional<std::uint64_t> heardFrame() override;
    std::int32_t mp3PlayState() override;
    void pauseMp3() override;
    void resumeMp3() override;
    void stopPlaying() override;
    bool playSoundBytes(ByteView wav) override;

    struct Range;     // where a player starts and stops
    class Session;    // one player: its file, its decoder thread and its voice
    struct MapCache;  // the last file's frame map, shared with the players

  private:
    void start(const std::string& path, const Range& range, FeedbackSink& sink);
    AudioOutput& output_;
    mp3::ByteSourceOpener& files_;
    Mp3DecoderMaker decoders_;
    PlayerOptions options_;
    std::shared_ptr<MapCache> maps_;
    std::unique_ptr<Session> current_;  // GUI thread only
};

}  // namespace ywf
