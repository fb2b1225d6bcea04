#include "platform/sdl/system_player.hpp"

#include "platform/audio/mp3_player.hpp"
#include "platform/sdl/audio_output.hpp"

namespace ywf {
namespace {

// The output outlives the player on it: members are destroyed in reverse order.
class SystemPlayer final : public Player {
  public:
    void playMp3(const std::string& path, std::int32_t startPercent, FeedbackSink& sink) override {
        player_.playMp3(path, startPercent, sink);
    }
    std::int32_t mp3PlayState() override { return player_.mp3PlayState(); }
    void pauseMp3() override { player_.pauseMp3(); }
    void resumeMp3() override { player_.resumeMp3(); }
    void stopPlaying() override { player_.stopPlaying(); }
    bool playSoundBytes(ByteView wav) override { return player_.playSoundBytes(wav); }

  private:
    AudioOutput output_;
    Mp3PlayerService player_{output_};
};

}  // namespace

std::unique_ptr<Player> makeSystemPlayer() {
    return std::make_unique<SystemPlayer>();
}

}  // namespace ywf
