/*
 * Bundles the file opener, an AudioOutput over the given device and the Mp3PlayerService that
 * plays through them into one Player, so the caller holds a single object; each Player call is
 * passed to the service unchanged.
 */
#include "platform/audio/owning_player.hpp"

#include <utility>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/mp3_player.hpp"

namespace ywf {
namespace {

// The file reader and the output outlive the player on them: members are destroyed in
// reverse order.
class OwningPlayer final : public Player {
  public:
    // files_ and output_ are built before player_ because they are declared first, and player_
    // keeps using output_ and *files_, so `files` must not be null.
    OwningPlayer(std::unique_ptr<AudioDevice> device, std::unique_ptr<mp3::ByteSourceOpener> files,
                 Mp3DecoderMaker decoders)
        : files_(std::move(files)),
          output_(std::move(device)),
          player_(output_, *files_, std::move(decoders)) {}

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
    // Declared first so that it is destroyed last, after the service that reads files through it.
    std::unique_ptr<mp3::ByteSourceOpener> files_;
    AudioOutput output_;
    Mp3PlayerService player_;
};

}  // namespace

// Hands back only the Player interface; the concrete type stays inside this file.
std::unique_ptr<Player> makeOwningPlayer(std::unique_ptr<AudioDevice> device,
                                         std::unique_ptr<mp3::ByteSourceOpener> files,
                                         Mp3DecoderMaker decoders) {
    return std::make_unique<OwningPlayer>(std::move(device), std::move(files), std::move(decoders));
}

}  // namespace ywf
