#pragma once

#include "platform/services.hpp"

namespace ywf {

// FIXME: sound on Windows (the MP3 player over the system's MP3 decoder, the cue clips)
// is not built yet. Until it is, this player plays nothing and says so: every request to
// play shows a warning, the play state stays "stopped", and a cue is refused.
class RefusingPlayer final : public Player {
  public:
    explicit RefusingPlayer(MessageService& messages) : messages_(messages) {}
    void playMp3(const std::string& path, std::int32_t startPercent, FeedbackSink& sink) override;
    std::int32_t mp3PlayState() override { return 0; }
    void pauseMp3() override {}
    void resumeMp3() override {}
    void stopPlaying() override {}
    bool playSoundBytes(ByteView) override { return false; }

    // The warning shown for a request to play.
    static constexpr const char* kCannotPlay = "此版本暂不能播放声音。";

  private:
    MessageService& messages_;
};

// FIXME: system-wide hotkeys on Windows (RegisterHotKey) are not built yet. Until they
// are, every registration is refused (identifier 0), as when another program holds the
// keys.
class RefusingHotkeyService final : public HotkeyService {
  public:
    std::int32_t registerHotkey(FeedbackSink&, std::int32_t, std::int32_t) override { return 0; }
    bool unregisterHotkey(std::int32_t) override { return false; }
};

}  // namespace ywf
