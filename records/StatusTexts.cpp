/*
 * Builds status lines in their own fixed buffers: a name cut to kNameBytes, then a text copied
 * with its terminating zero, so the line ends right after the text. The static asserts make sure
 * both texts fit after the longest name.
 */
#include "records/StatusTexts.h"

#include "records/City.h"

#include <algorithm>
#include <cstring>

const char RoutedText[] = "\xb3\x51\xc0\xbb\xb0\x68";

namespace {

constexpr char kUnderAttack[] = "\xbe\x44\xa8\xfc\xbc\xc4\xa4\x48\xa7\xf0\xc0\xbb";
static_assert(StatusLine::kNameBytes + sizeof kUnderAttack <= sizeof StatusLine::text);
static_assert(StatusLine::kNameBytes + sizeof RoutedText <= sizeof StatusLine::text);

StatusLine NameThen(std::string_view name, const char* text, size_t bytes) {
    StatusLine line{};
    // A 25-byte name keeps only its first 20 bytes.
    const size_t n = std::min<size_t>(name.size(), StatusLine::kNameBytes);
    std::memcpy(line.text, name.data(), n);
    std::memcpy(line.text + n, text, bytes);
    return line;
}

} // namespace

StatusLine UnderAttackText(const City& city) {
    return NameThen(city.Text(CityLayout::kName, StatusLine::kNameBytes), kUnderAttack, sizeof kUnderAttack);
}

StatusLine RoutedLine(std::string_view name) {
    return NameThen(name, RoutedText, sizeof RoutedText);
}
