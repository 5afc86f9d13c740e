// The append-only byte buffer under both printer command languages, with the operations
// that are the same bytes in ESC/POS and in Star Line Mode: text, line feeds, separators and
// raw bytes. Text is appended byte for byte, never transcoded.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace base {

class CommandBuffer {
public:
    void TextLn(std::string_view text);  // the text and LF
    void Newline();                      // LF
    // Each fed line is a space and LF, no paper-feed command; 0 writes nothing.
    void Feed(uint8_t n);
    // `count` copies of `ch` and LF; a count of 0 or less writes the LF alone.
    void Separator(uint8_t ch, int64_t count);
    void Raw(std::string_view bytes);

    // The whole job so far.
    [[nodiscard]] const std::string& Bytes() const { return buf_; }

protected:
    void put(std::initializer_list<uint8_t> bytes);
    void append(std::string_view bytes) { buf_.append(bytes); }

private:
    std::string buf_;
};

}  // namespace base
