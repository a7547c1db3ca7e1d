#include "records/StatusTexts.h"

#include "records/City.h"

#include <algorithm>
#include <cstring>
#include <string_view>

const char RoutedText[] = "\xb3\x51\xc0\xbb\xb0\x68";

CityStatusLine UnderAttackText(const City& city) {
    static constexpr char kUnderAttack[] = "\xbe\x44\xa8\xfc\xbc\xc4\xa4\x48\xa7\xf0\xc0\xbb";
    static_assert(CityStatusLine::kNameBytes + sizeof kUnderAttack <= sizeof CityStatusLine::text);
    CityStatusLine line{};
    const std::string_view name = city.Text(CityLayout::kName, CityStatusLine::kNameBytes);
    const size_t n = std::min<size_t>(name.size(), CityStatusLine::kNameBytes);
    std::memcpy(line.text, name.data(), n);
    std::memcpy(line.text + n, kUnderAttack, sizeof kUnderAttack);
    return line;
}
