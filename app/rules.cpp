/*
 * Implements the text, byte and number rules the handlers share. Every text entry point first cuts
 * its input at the first zero byte through untilZero, and the byte-to-text conversions do the
 * same, so an embedded zero ends a value everywhere. Returned views point into the caller's
 * storage and live only as long as it does. textToNumber folds full-width characters and then
 * builds a canonical string for std::from_chars, with decimalOrder deciding what an out-of-range
 * result becomes.
 */
#include "app/rules.hpp"

#include <charconv>
#include <cmath>

namespace ywf {
namespace {

std::string_view untilZero(std::string_view text) {
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Length of the UTF-8 sequence that starts with `lead`; a stray or invalid byte counts
// as a character of its own, so the scan always moves on.
std::size_t sequenceLength(unsigned char lead) {
    // Bytes below 0xC0 are ASCII or continuation bytes, and 0xF8 and above are no valid lead; both
    // step by one.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

// Decodes the code point at `i` when it is a well-formed 3-byte sequence, else 0.
char32_t threeByteCodePoint(std::string_view s, std::size_t i) {
    // With fewer than three bytes left at i there is no sequence, which keeps the three reads in
    // range.
    if (i + 2 >= s.size()) return 0;
    const auto b0 = static_cast<unsigned char>(s[i]);
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
    return (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
}

// Full-width forms of the printable ASCII characters become those characters.
std::string foldFullWidth(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = threeByteCodePoint(s, i);
        char folded = 0;
        // The full-width block U+FF01 to U+FF5E lines up with ASCII 0x21 to 0x7E, so U+FF11 gives
        // 0x31, the digit 1.
        if (cp >= 0xFF01 && cp <= 0xFF5E) {
            folded = static_cast<char>(cp - 0xFF01 + 0x21);
        } else if (cp == 0xFFE5) {
            folded = '$';
        } else if (cp == 0xFFE3) {
            folded = '~';
        } else if (cp == 0x3000) {
            folded = ' ';
        } else if (cp == 0x2605 || cp == 0x2606) {
            folded = '*';
        }
        // Only a folded sequence consumes three bytes. Any other byte, including each byte of an
        // unfolded multi-byte character, is copied as it is, so other characters pass through
        // intact.
        if (folded != 0) {
            out.push_back(folded);
            i += 3;
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal order of magnitude of a canonical number text ("-12.5e300" gives 301), used
// only to tell overflow from underflow.
long long decimalOrder(const std::string& canonical) {
    const auto e = canonical.find('e');
    const std::string mantissa = canonical.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        const std::string digits = canonical.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        for (char c : digits) {
            // Digits stop accumulating once the exponent reaches 10^9, which keeps the long long
            // from overflowing on a very long exponent; only the sign of the result is used.
            if (isDigit(c) && exponent < 1000000000LL) exponent = exponent * 10 + (c - '0');
        }
        if (negative) exponent = -exponent;
    }
    long long order = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    long long integerDigits = 0;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
        } else if (isDigit(c)) {
            if (!seenNonZero && c != '0') {
                seenNonZero = true;
                order = seenPoint ? -1 : 0;
            } else if (!seenNonZero && seenPoint) {
                --order;
            }
            if (seenNonZero && !seenPoint) ++integerDigits;
        }
    }
    // Example: "1e400" has one integer digit, so 1 + 400 = 401 reads as overflow; "1e-400" gives 1
    // - 400 = -399, which reads as underflow.
    if (integerDigits > 0) order = integerDigits;
    return order + exponent;
}

}  // namespace

std::int32_t textLength(std::string_view text) {
    return static_cast<std::int32_t>(untilZero(text).size());
}

bool textEquals(std::string_view a, std::string_view b) {
    return untilZero(a) == untilZero(b);
}

std::string_view textHead(std::string_view text, std::int32_t n) {
    text = untilZero(text);
    if (n <= 0) return {};
    // substr clips an n beyond the length to the whole text.
    return text.substr(0, static_cast<std::size_t>(n));
}

std::string_view textTail(std::string_view text, std::int32_t n) {
    text = untilZero(text);
    if (n <= 0) return {};
    const auto count = static_cast<std::size_t>(n);
    if (count >= text.size()) return text;
    // Example: "abcdef" with n = 2 gives "ef".
    return text.substr(text.size() - count);
}

std::int32_t textFindLast(std::string_view text, std::string_view sought) {
    text = untilZero(text);
    sought = untilZero(sought);
    // An empty sought text never matches, rather than matching everywhere.
    if (sought.empty()) return -1;
    std::int32_t found = -1;
    for (std::size_t i = 0; i < text.size();) {
        // compare is non-zero when fewer than sought.size() bytes remain, so a match cannot run
        // past the end. Later matches overwrite earlier ones: "abab" with "b" gives 2, then 4.
        if (text.compare(i, sought.size(), sought) == 0) found = static_cast<std::int32_t>(i + 1);
        // Stepping by the lead byte's sequence length skips continuation bytes; a length that runs
        // past the end simply ends the loop.
        i += sequenceLength(static_cast<unsigned char>(text[i]));
    }
    return found;
}

std::int32_t bytesLength(ByteView bytes) {
    return static_cast<std::int32_t>(bytes.size());
}

ByteView bytesMiddle(ByteView bytes, std::int64_t start, std::int64_t count) {
    const auto length = static_cast<std::int64_t>(bytes.size());
    // Converts the 1-based start and clips both values into the array. With 10 bytes, start 8 and
    // count 5 give zero-based bytes 7 to 9, and start 20 gives an empty view.
    std::int64_t s0 = start - 1;
    if (s0 < 0) s0 = 0;
    if (s0 > length) s0 = length;
    if (count < 0) count = 0;
    if (count > length - s0) count = length - s0;
    return bytes.subspan(static_cast<std::size_t>(s0), static_cast<std::size_t>(count));
}

ByteView bytesTail(ByteView bytes, std::int64_t count) {
    // A count of 0 falls through to subspan(length), which is also empty.
    if (count < 0) return {};
    const auto length = static_cast<std::int64_t>(bytes.size());
    if (count > length) return bytes;
    return bytes.subspan(static_cast<std::size_t>(length - count));
}

std::string_view bytesToTextView(ByteView bytes) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return untilZero(all);
}

Text bytesToText(ByteView bytes) {
    return Text(bytesToTextView(bytes));
}

ByteView textToBytes(std::string_view text) {
    text = untilZero(text);
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

Text decimalText(std::int64_t n) {
    return std::to_string(n);
}

double textToNumber(std::string_view input) {
    // Folding comes after the zero cut, so a full-width digit such as U+FF15 reads as 5.
    const std::string s = foldFullWidth(untilZero(input));
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;

    // Collect the longest prefix that fits the grammar
    //   [sign] digits [. digits] [(e|E|d|D) [sign] digits]
    // in a canonical form that std::from_chars reads without regard to the locale.
    std::string canonical;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') canonical.push_back('-');
        ++i;
    }
    bool anyDigit = false;
    while (i < s.size() && isDigit(s[i])) {
        canonical.push_back(s[i++]);
        anyDigit = true;
    }
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        std::string fraction;
        while (j < s.size() && isDigit(s[j])) fraction.push_back(s[j++]);
        // A lone point is no number. ".5" stays ".5", "5." becomes "5.0", and "." alone leaves
        // anyDigit false.
        if (anyDigit || !fraction.empty()) {
            canonical += '.';
            canonical += fraction.empty() ? "0" : fraction;
            anyDigit = true;
            i = j;
        }
    }
    // No digit at all, as in an empty, blank or sign-only text, reads as 0.
    if (!anyDigit) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        // The exponent letters d and D are written as e for from_chars. An exponent with no
        // digits, as in "3e" or "3e+", is dropped and the text reads as 3.
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        bool expDigit = false;
        while (j < s.size() && isDigit(s[j])) {
            exponent.push_back(s[j++]);
            expDigit = true;
        }
        if (expDigit) canonical += exponent;
    }

    double value = 0.0;
    const auto [ptr, ec] =
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // On result_out_of_range from_chars leaves value unset, so the sign and magnitude are rebuilt
    // here.
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: an overflowing number reads as infinite and an
        // underflowing one as zero, each with its sign.
        const bool negative = canonical.front() == '-';
        const double magnitude = decimalOrder(canonical) > 0 ? HUGE_VAL : 0.0;
        return negative ? -magnitude : magnitude;
    }
    (void)ptr;
    // Text after the longest valid prefix is ignored, so " 12abc" reads as 12.
    return value;
}

std::int32_t toWholeNumber(double x) {
    // The test is written as a negated range so that NaN, which fails every comparison, also
    // returns 0.
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
    const auto wide = static_cast<std::int64_t>(x);
    // Passing through unsigned 64 and 32 bits keeps the low 32 bits. 3000000000.0 truncates to
    // 3000000000 and comes back as -1294967296, while -1.5 truncates to -1 and stays -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

bool atLeast(double x, double bound) {
    // Example: x = 0.99999995 with bound 1 differs by -5e-08 and counts as at least 1; 0.9999 does
    // not.
    return x - bound >= -1e-07;
}

}  // namespace ywf
