#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/rules.hpp"
#include "core/bytes.hpp"
#include "platform/audio/frame_map.hpp"

namespace ywf {

// The numbered working slots. Every access names one of these fixed numbers.
enum class Slot : int {
    markStart = 1,
    markEnd = 2,
    hotkeyBack = 3,
    hotkeyForward = 4,
    hotkeyMarkStart = 5,
    hotkeyMarkEnd = 6,
    playPercent = 7,
    seekPercent = 8,
    splitCount = 9,
    partSize = 10,
    partIndex = 11,
    nameSeparatorPos = 12,
};

// Twelve signed 32-bit slots numbered 1 to 12, all 0 at start-up.
class WorkSlots {
  public:
    std::int32_t& operator[](Slot slot) { return values_[index(slot)]; }
    std::int32_t operator[](Slot slot) const { return values_[index(slot)]; }
    // Stores a value computed in floating point by the whole-number rule.
    void store(Slot slot, double value) { (*this)[slot] = toWholeNumber(value); }

  private:
    static std::size_t index(Slot slot) { return static_cast<std::size_t>(slot) - 1; }
    std::array<std::int32_t, 12> values_{};
};

// The frame map of the loaded bytes, for the marks; `map` is empty when they hold no MP3.
struct SourceFrames {
    const std::uint8_t* data = nullptr;  // the bytes it was made from
    std::size_t size = 0;
    std::optional<mp3::FrameMap> map;
};

// The tool state: one process-wide instance, shared by every handler through the Tool
// context. GUI thread only.
struct ToolState {
    Text sourcePath;                // full path of the loaded file; empty means unloaded
    ByteArray sourceBytes;          // the whole loaded file
    Text outputFolder;              // the chosen output folder, ending in the separator
    Text sourceName;                // the file-name part of sourcePath
    WorkSlots workSlots;            // see Slot
    bool equalPartsToggle = false;  // mirror of the equal-parts check box
    // Whether the user set each mark with its hotkey since the bytes were loaded.
    bool startMarked = false;
    bool endMarked = false;
    // The global hotkeys were released by the user (the suspend item is ticked).
    bool hotkeysSuspended = false;
    // What the current frame-range playback is, for what is said when it plays out.
    enum class RangePlay { none, selection, preview } rangePlay = RangePlay::none;
    // Made on the first mark after a load; dropped whenever the bytes change.
    std::optional<SourceFrames> sourceFrames;

    // Back to the unloaded state: sourcePath and sourceBytes emptied, nothing else.
    void clearSource() {
        sourcePath.clear();
        sourceBytes.clear();
        sourceFrames.reset();
        startMarked = false;
        endMarked = false;
    }
    bool sourceLoaded() const { return !sourcePath.empty(); }
    // The frame map of sourceBytes, made on first use after they change; null when they
    // hold no MP3.
    const mp3::FrameMap* frames() {
        const ByteView bytes = sourceBytes.view();
        if (!sourceFrames || sourceFrames->data != bytes.data() ||
            sourceFrames->size != bytes.size()) {
            sourceFrames =
                SourceFrames{bytes.data(), bytes.size(), mp3::mapFrames(mp3::MemorySource(bytes))};
        }
        return sourceFrames->map ? &*sourceFrames->map : nullptr;
    }
    // Releases everything the state holds; run once by the exit routine.
    void release() {
        clearSource();
        outputFolder.clear();
        outputFolder.shrink_to_fit();
        sourceName.clear();
        sourceName.shrink_to_fit();
        workSlots = WorkSlots{};
    }
};

}  // namespace ywf
