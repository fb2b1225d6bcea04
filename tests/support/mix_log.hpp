#pragma once

// A record of the blocks the mixer made, for the mixer and device tests.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/audio/audio_output.hpp"

namespace ywf::test {

using namespace std::chrono_literals;

// Collects what the mixer reports, from the mixing thread.
class MixLog {
  public:
    // The log must outlive the output's mixing.
    void attach(AudioOutput& output) {
        output.setObserver([this](const MixBlock& block) {
            std::lock_guard lock(mutex_);
            blocks_.push_back({block.streamFrames, block.clipFrames});
            changed_.notify_all();
        });
    }
    struct Entry {
        std::size_t streamFrames, clipFrames;
    };
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return blocks_.size();
    }
    std::vector<Entry> since(std::size_t from) {
        std::lock_guard lock(mutex_);
        return {blocks_.begin() + std::ptrdiff_t(std::min(from, blocks_.size())), blocks_.end()};
    }
    // Waits until `done(entry)` holds for a block mixed after block `from`.
    template <typename Done>
    bool waitFor(std::size_t from, Done done, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (std::size_t i = from; i < blocks_.size(); ++i) {
                if (done(blocks_[i])) return true;
            }
            return false;
        });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> blocks_;  // guarded by mutex_
};

}  // namespace ywf::test
