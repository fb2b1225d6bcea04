#include "platform/speechd/speechd_announcer.hpp"

#include <libspeechd.h>

#include <cstdlib>

namespace ywf {

struct SpeechdAnnouncer::Connection {
    SPDConnection* handle = nullptr;
    ~Connection() {
        if (handle != nullptr) spd_close(handle);
    }
};

SpeechdAnnouncer::SpeechdAnnouncer() = default;
SpeechdAnnouncer::~SpeechdAnnouncer() = default;

bool SpeechdAnnouncer::announce(const std::string& text) {
    if (!connection_ && !failed_) {
        auto opened = std::make_unique<Connection>();
        // The library hands its reason for a failed connection to the caller to free.
        char* reason = nullptr;
        opened->handle =
            spd_open2("yinwen", "reports", nullptr, SPD_MODE_THREADED, nullptr, 1, &reason);
        std::free(reason);
        if (opened->handle == nullptr) {
            failed_ = true;
            return false;
        }
        connection_ = std::move(opened);
    }
    if (!connection_) return false;
    // A message, not plain text: the screen reader's own text (the focus coming back after
    // the menu closes) does not cancel it.
    return spd_say(connection_->handle, SPD_MESSAGE, text.c_str()) >= 0;
}

}  // namespace ywf
