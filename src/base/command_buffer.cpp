/*
 * Appends bytes to a single string. put pushes each listed byte as a char, and each line-ending
 * operation ends with LF (0x0A). For example, Feed(3) writes " \n \n \n", which is six bytes, and
 * Separator('-', 0) writes only "\n".
 */
#include "base/command_buffer.h"

namespace base {

constexpr uint8_t kLF = 0x0A;

void CommandBuffer::put(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) buf_.push_back(static_cast<char>(b));
}

void CommandBuffer::TextLn(std::string_view text) {
    buf_.append(text);
    put({kLF});
}

void CommandBuffer::Newline() { put({kLF}); }

void CommandBuffer::Feed(uint8_t n) {
    for (uint8_t i = 0; i < n; ++i) put({' ', kLF});
}

void CommandBuffer::Separator(uint8_t ch, int64_t count) {
    if (count > 0) buf_.append(static_cast<size_t>(count), static_cast<char>(ch));
    put({kLF});
}

void CommandBuffer::Raw(std::string_view bytes) { buf_.append(bytes); }

}  // namespace base
