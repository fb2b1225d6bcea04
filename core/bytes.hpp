#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace ywf {

using ByteView = std::span<const std::uint8_t>;

// A counted sequence of bytes that owns its storage. Unlike std::vector it does not
// zero a fresh buffer, so reading a large file into it touches the memory once.
// Its length fits the 32-bit count of the tool's byte arrays (see kMaxBytes).
class ByteArray {
  public:
    static constexpr std::size_t kMaxBytes = 0x7fffffffu;

    // Gives back storage that a platform service allocated itself (for instance straight
    // from the kernel, with huge pages); called with the pointer and the size adopted.
    using Releaser = void (*)(std::uint8_t* data, std::size_t size);

    ByteArray() = default;
    // Uninitialised storage of `size` bytes; throws std::bad_alloc when memory cannot be had.
    static ByteArray uninitialised(std::size_t size) {
        ByteArray a;
        if (size > 0) {
            a.data_ = Storage(new std::uint8_t[size], Release{size, nullptr});
            a.size_ = size;
        }
        return a;
    }
    // Takes over `size` bytes at `data`, to be handed back through `release`.
    static ByteArray adopt(std::uint8_t* data, std::size_t size, Releaser release) {
        ByteArray a;
        a.data_ = Storage(data, Release{size, release});
        a.size_ = data != nullptr ? size : 0;
        return a;
    }
    static ByteArray copyOf(ByteView bytes) {
        ByteArray a = uninitialised(bytes.size());
        if (!bytes.empty()) std::memcpy(a.data_.get(), bytes.data(), bytes.size());
        return a;
    }
    static ByteArray fromText(std::string_view text) {
        return copyOf(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    ByteView view() const { return ByteView(data_.get(), size_); }
    operator ByteView() const { return view(); }

    // Keeps only `count` bytes from `offset` on, moving them to the front in place:
    // no second buffer is needed. The range must lie inside the array.
    void keepRange(std::size_t offset, std::size_t count) {
        if (count > 0 && offset > 0) std::memmove(data_.get(), data_.get() + offset, count);
        size_ = count;
        if (size_ == 0) data_.reset();
    }
    void clear() {
        data_.reset();
        size_ = 0;
    }

  private:
    struct Release {
        std::size_t capacity;
        Releaser release;  // null: the storage came from new[]
        void operator()(std::uint8_t* p) const {
            if (release != nullptr) {
                release(p, capacity);
            } else {
                delete[] p;
            }
        }
    };
    using Storage = std::unique_ptr<std::uint8_t[], Release>;

    Storage data_{nullptr, Release{0, nullptr}};
    std::size_t size_ = 0;
};

}  // namespace ywf
