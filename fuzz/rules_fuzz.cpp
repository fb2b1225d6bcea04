// The text, byte-array and number rules over any text: clipping keeps every piece
// inside its source, and numbers convert without undefined behaviour.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ywf;
    // The first eight bytes are two signed 32-bit counts, n and m, copied with memcpy so an
    // unaligned buffer does no harm; the remaining bytes serve as both the byte array and the
    // text.
    if (size < 8) return 0;
    std::int32_t n = 0;
    std::int32_t m = 0;
    std::memcpy(&n, data, 4);
    std::memcpy(&m, data + 4, 4);
    const ByteView bytes(data + 8, size - 8);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // The number results are thrown away; these calls only have to run without crashing or
    // undefined behaviour.
    const double x = textToNumber(text);
    (void)toWholeNumber(x);
    (void)atLeast(std::fabs(x), 2.0);

    const std::int32_t length = textLength(text);
    const std::string_view head = textHead(text, n);
    const std::string_view tail = textTail(text, m);
    // For any n and m, negative or past the end included, the head must start where the text
    // starts and the tail must end where it ends, and neither may be longer than the text.
    if (textLength(head) > length || textLength(tail) > length) std::abort();
    if (head.data() != text.data() && !head.empty()) std::abort();
    if (!tail.empty() && tail.data() + tail.size() != text.data() + length) std::abort();

    const std::int32_t slash = textFindLast(text, "/");
    // A found slash must be a 1-based position whose character is '/'; -1 means none was found.
    if (slash != -1 && (slash < 1 || slash > length || text[std::size_t(slash) - 1] != '/'))
        std::abort();

    const ByteView middle = bytesMiddle(bytes, n, m);
    // Only a non-empty middle is checked, since an empty view's pointer need not lie inside the
    // bytes.
    if (!middle.empty() && (middle.data() < bytes.data() ||
                            middle.data() + middle.size() > bytes.data() + bytes.size()))
        std::abort();
    const ByteView end = bytesTail(bytes, n);
    if (end.size() > bytes.size()) std::abort();
    const std::string_view asText = bytesToTextView(bytes);
    // Whatever bytes come in, the text view must hold no NUL character.
    if (asText.find('\0') != std::string_view::npos) std::abort();
    (void)decimalText(n);
    return 0;
}
