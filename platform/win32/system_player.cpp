/*
 * Builds the Windows player by handing the owning player a waveOut device, a Win32 file opener and
 * the ACM decoder's factory.
 */
#include "platform/win32/system_player.hpp"

#include "platform/audio/owning_player.hpp"
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#include "platform/win32/wave_out_device.hpp"

namespace ywf {

std::unique_ptr<Player> makeSystemPlayer() {
    return makeOwningPlayer(std::make_unique<WaveOutDevice>(),
                            std::make_unique<Win32FileSourceOpener>(), &AcmMp3Decoder::make);
}

}  // namespace ywf
