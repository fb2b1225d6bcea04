/*
 * Plays the mixer's float samples through waveOut as 16-bit PCM. open() only picks a format the
 * wave mapper accepts and keeps the pull callback; setRunning(true) opens the device and starts a
 * refill thread, or a ClockedDevice when that fails, and setRunning(false) or close() tears both
 * down. start(), stop() and the refill thread share the buffers, headers and done event, so stop()
 * joins the thread before it resets and unprepares the headers.
 */
#include "platform/win32/wave_out_device.hpp"

#include <algorithm>
#include <cmath>

namespace ywf {
namespace {

// Interleaved 16-bit samples: a stereo frame is 4 bytes, so 44100 Hz takes 176400 bytes a second.
WAVEFORMATEX pcmFormat(int rate, int channels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

bool supported(const WAVEFORMATEX& format) {
    return ::waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY) ==
           MMSYSERR_NOERROR;
}

}  // namespace

WaveOutDevice::~WaveOutDevice() {
    close();
}

std::optional<AudioFormat> WaveOutDevice::open(const AudioFormat& want, Pull pull) {
    if (opened_ || ::waveOutGetNumDevs() == 0) return std::nullopt;
    // The wave mapper converts most formats itself; the wanted one first, then the
    // common ones.
    const AudioFormat candidates[] = {
        want, {44100, 2, want.blockFrames}, {48000, 2, want.blockFrames}};
    for (const AudioFormat& candidate : candidates) {
        // A wanted format with a rate of zero or, say, 6 channels is skipped, and the stereo
        // fallbacks are tried instead.
        if (candidate.rate <= 0 || candidate.channels < 1 || candidate.channels > 2) continue;
        if (!supported(pcmFormat(candidate.rate, candidate.channels))) continue;
        format_ = candidate;
        // The caller gets the block size back, raised to at least 64 frames.
        format_.blockFrames = std::max(want.blockFrames, 64);
        pull_ = std::move(pull);
        opened_ = true;
        return format_;
    }
    return std::nullopt;
}

void WaveOutDevice::setRunning(bool running) {
    if (!opened_) return;
    if (running) {
        if (wave_ != nullptr) return;
        if (standIn_) {
            standIn_->setRunning(true);
            return;
        }
        // When the system's device cannot be opened now, the ClockedDevice pulls from the mixer at
        // the same format so playback keeps its timing.
        if (!start()) {
            standIn_ = std::make_unique<ClockedDevice>();
            standIn_->open(format_, pull_);
            standIn_->setRunning(true);
        }
    } else {
        standIn_.reset();  // joins its thread; the system's device is tried again next time
        stop();
    }
}

void WaveOutDevice::close() {
    standIn_.reset();
    stop();
    opened_ = false;
}

bool WaveOutDevice::start() {
    // Auto-reset event that the system signals as each buffer finishes, waking the refill thread.
    done_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (done_ == nullptr) return false;
    const WAVEFORMATEX format = pcmFormat(format_.rate, format_.channels);
    if (::waveOutOpen(&wave_, WAVE_MAPPER, &format, DWORD_PTR(done_), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        wave_ = nullptr;
        ::CloseHandle(done_);
        done_ = nullptr;
        return false;
    }
    // One block in samples, e.g. 512 frames × 2 channels = 1024 values, 2048 bytes a buffer.
    const std::size_t samples = std::size_t(format_.blockFrames) * std::size_t(format_.channels);
    mix_.assign(samples, 0.0f);
    for (std::size_t i = 0; i < kBuffers; ++i) {
        buffers_[i].assign(samples, 0);
        headers_[i] = WAVEHDR{};
        headers_[i].lpData = reinterpret_cast<LPSTR>(buffers_[i].data());
        headers_[i].dwBufferLength = DWORD(samples * sizeof(std::int16_t));
        ::waveOutPrepareHeader(wave_, &headers_[i], sizeof(WAVEHDR));
        // Counts as played, so the thread fills it first.
        headers_[i].dwFlags |= WHDR_DONE;
    }
    stopping_ = false;
    thread_ = std::thread([this] { refill(); });
    return true;
}

// Each buffer marked done is filled from the mixer, converted and queued again; the thread then
// waits for the event, or at most 200 ms, so that it sees stopping_ even without a signal.
void WaveOutDevice::refill() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    while (!stopping_) {
        for (std::size_t i = 0; i < kBuffers && !stopping_; ++i) {
            WAVEHDR& header = headers_[i];
            if ((header.dwFlags & WHDR_DONE) == 0) continue;
            pull_(mix_.data(), std::size_t(format_.blockFrames));
            std::vector<std::int16_t>& out = buffers_[i];
            for (std::size_t s = 0; s < out.size(); ++s) {
                const float v = std::clamp(mix_[s], -1.0f, 1.0f);
                // Clamping first keeps the product inside int16: 1.5 becomes 1.0 and then 32767.
                out[s] = std::int16_t(std::lrint(v * 32767.0f));
            }
            header.dwFlags &= ~DWORD(WHDR_DONE);
            if (::waveOutWrite(wave_, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                // The device went away (unplugged): keep the pace without it.
                header.dwFlags |= WHDR_DONE;
                ::Sleep(DWORD(std::max(1, format_.blockFrames * 1000 / format_.rate)));
            }
        }
        ::WaitForSingleObject(done_, 200);
    }
}

void WaveOutDevice::stop() {
    if (wave_ == nullptr) return;
    // Set before the event is signalled so that the woken thread leaves its loop; the join that
    // follows ensures nothing queues a buffer while the headers are reset and unprepared.
    stopping_ = true;
    ::SetEvent(done_);
    if (thread_.joinable()) thread_.join();
    ::waveOutReset(wave_);  // returns every queued buffer as played
    for (WAVEHDR& header : headers_) {
        ::waveOutUnprepareHeader(wave_, &header, sizeof(WAVEHDR));
    }
    ::waveOutClose(wave_);
    wave_ = nullptr;
    ::CloseHandle(done_);
    done_ = nullptr;
}

}  // namespace ywf
