#include "platform/win32/system_player.hpp"

#include "platform/audio/audio_output.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#include "platform/win32/wave_out_device.hpp"

namespace ywf {
namespace {

// The output outlives the player on it: members are destroyed in reverse order.
class SystemPlayer final : public Player {
  public:
    void playMp3(const std::string& path, std::int32_t startPercent, FeedbackSink& sink) override {
        player_.playMp3(path, startPercent, sink);
    }
    void playMp3Frames(const std::string& path, std::uint64_t fromFrame, std::uint64_t toFrame,
                       FeedbackSink& sink) override {
        player_.playMp3Frames(path, fromFrame, toFrame, sink);
    }
    std::optional<std::uint64_t> heardFrame() override { return player_.heardFrame(); }
    std::int32_t mp3PlayState() override { return player_.mp3PlayState(); }
    void pauseMp3() override { player_.pauseMp3(); }
    void resumeMp3() override { player_.resumeMp3(); }
    void stopPlaying() override { player_.stopPlaying(); }
    bool playSoundBytes(ByteView wav) override { return player_.playSoundBytes(wav); }

  private:
    Win32FileSourceOpener files_;
    AudioOutput output_{std::make_unique<WaveOutDevice>()};
    Mp3PlayerService player_{output_, files_, &AcmMp3Decoder::make};
};

}  // namespace

std::unique_ptr<Player> makeSystemPlayer() {
    return std::make_unique<SystemPlayer>();
}

}  // namespace ywf
