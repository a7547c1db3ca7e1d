/*
 * Packs and unpacks fixed-size little-endian records described by a list of signed widths. The
 * constructor sums the widths into the total size and counts the positive ones as fields. Read
 * walks the widths to pull the fields out. Both Write forms and Pack hand their values to
 * PackInto, which walks the same widths to place them.
 */
#include "net/WireLayout.h"

WireLayout::WireLayout(std::initializer_list<int8_t> widths) : widths_(widths) {
    for (int8_t w : widths_) {
        // Padding counts toward the size but not the field count: widths {2, -3, 4} give a size of
        // 9 and two fields.
        size_ += static_cast<size_t>(w < 0 ? -w : w);
        if (w > 0) ++fields_;
    }
}

std::optional<std::vector<uint32_t>> WireLayout::Read(std::span<const uint8_t> bytes) const {
    if (bytes.size() != size_) return std::nullopt;
    std::vector<uint32_t> values;
    values.reserve(fields_);
    size_t at = 0;
    for (int8_t w : widths_) {
        if (w < 0) {
            at += static_cast<size_t>(-w);
            continue;
        }
        uint32_t v = 0;
        for (int i = 0; i < w; ++i)
            v |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
        values.push_back(v);
        at += static_cast<size_t>(w);
    }
    return values;
}

std::vector<uint8_t> WireLayout::Write(std::initializer_list<uint32_t> values) const {
    return Write(std::span<const uint32_t>(values.begin(), values.size()));
}

std::vector<uint8_t> WireLayout::Write(std::span<const uint32_t> values) const {
    // The buffer starts zeroed because PackInto skips padding bytes without writing them.
    std::vector<uint8_t> out(size_, 0);
    PackInto(values, out);
    return out;
}

WirePayload WireLayout::Pack(std::initializer_list<uint32_t> values) const {
    WirePayload p;
    if (size_ > p.bytes.size()) return p;
    p.size = size_;
    PackInto(std::span<const uint32_t>(values.begin(), values.size()),
             std::span<uint8_t>(p.bytes.data(), size_));
    return p;
}

void WireLayout::PackInto(std::span<const uint32_t> values, std::span<uint8_t> out) const {
    size_t at = 0, field = 0;
    for (int8_t w : widths_) {
        if (w < 0) {
            at += static_cast<size_t>(-w);
            continue;
        }
        const uint32_t v = field < values.size() ? values[field] : 0;
        for (int i = 0; i < w; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        ++field;
        at += static_cast<size_t>(w);
    }
}
