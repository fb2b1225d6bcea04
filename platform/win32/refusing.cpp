#include "platform/win32/refusing.hpp"

#include "core/texts.hpp"

namespace ywf {

void RefusingPlayer::playMp3(const std::string& path, std::int32_t /*startPercent*/,
                             FeedbackSink& /*sink*/) {
    // Discarding the current player is trivially done: there never is one.
    if (path.empty()) return;
    messages_.showMessage(kCannotPlay, MessageKind::warning, texts::warningTitle);
}

}  // namespace ywf
