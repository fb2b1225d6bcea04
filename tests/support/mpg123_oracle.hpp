#pragma once

// libmpg123 as an independent judge of MP3 bytes: which frames it finds and decodes, at
// which offsets, and whether it had to resync on the way. Tests only.

#include <mpg123.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ywf::test {

struct Mpg123Verdict {
    bool opened = false;
    bool clean = true;       // decoded to the end without an error (resync refused)
    std::size_t frames = 0;  // frames decoded
    // Input offset just past each frame read; the last frame of a file is not listed.
    std::vector<std::uint64_t> ends;
};

// Decodes `bytes` frame by frame from its first byte, gapless trimming off. With
// `refuseResync` a stream that needs a resync ends with clean = false.
inline Mpg123Verdict judgeWithMpg123(const std::vector<std::uint8_t>& bytes,
                                     bool refuseResync = false) {
    static const int init = mpg123_init();
    (void)init;
    Mpg123Verdict verdict;
    char path[] = "/tmp/ywf_mpg123_judge_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return verdict;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    long flags = MPG123_QUIET;
    if (refuseResync) flags |= MPG123_NO_RESYNC;
    mpg123_param(mh, MPG123_FLAGS, flags, 0);
    // Frame by frame for the places, which misses the last frame; decoded for the count.
    if (written && mpg123_open(mh, path) == MPG123_OK) {
        verdict.opened = true;
        for (;;) {
            const int r = mpg123_framebyframe_next(mh);
            if (r == MPG123_NEW_FORMAT) continue;
            if (r != MPG123_OK) break;
            // The input position after the frame was read: where the frame ends.
            verdict.ends.push_back(std::uint64_t(mpg123_framepos(mh)));
        }
        mpg123_close(mh);
    }
    if (written && mpg123_open(mh, path) == MPG123_OK) {
        for (;;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            std::size_t size = 0;
            const int r = mpg123_decode_frame(mh, &number, &audio, &size);
            if (r == MPG123_DONE) break;
            if (r == MPG123_NEW_FORMAT) continue;
            if (r != MPG123_OK) {
                verdict.clean = false;
                break;
            }
            ++verdict.frames;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    ::unlink(path);
    return verdict;
}

}  // namespace ywf::test
