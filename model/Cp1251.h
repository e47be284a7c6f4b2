// Windows-1251 text. The mapping is lossless for all 256 byte values: 0x98, which
// the code page leaves undefined, maps to U+0098 and back. Every boundary between
// a widget (UTF-16) or a UTF-8 tool and the model goes through these functions.
#pragma once

#include <string>
#include <string_view>

namespace cp1251 {

char16_t ToUnicode(unsigned char byte);
// The byte for `ch`; false when Windows-1251 cannot hold it.
bool FromUnicode(char32_t ch, unsigned char& byte);
bool CanEncode(char32_t ch);

std::u16string ToUtf16(std::string_view bytes);
// False (out unchanged) when some character cannot be held; `badIndex` gets the
// index of the first such UTF-16 unit when given.
bool FromUtf16(std::u16string_view text, std::string& out, std::size_t* badIndex = nullptr);
bool CanEncode(std::u16string_view text);

// The code point of the UTF-8 sequence that starts at `offset` (< utf8.size()),
// moving `offset` past what it consumed; kInvalidUtf8 for a malformed, overlong,
// surrogate or cut-off sequence.
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFFu;
char32_t DecodeUtf8(std::string_view utf8, std::size_t& offset);

std::string ToUtf8(std::string_view bytes);
// False for invalid UTF-8 or a character Windows-1251 cannot hold; `badIndex`
// gets the byte offset in `utf8` of the first offending character.
bool FromUtf8(std::string_view utf8, std::string& out, std::size_t* badIndex = nullptr);

// Multi-line texts are stored with CR LF line breaks and shown with LF alone.
std::string ToStoredLineBreaks(std::string_view shown);  // LF (and lone CR) -> CR LF
std::string ToShownLineBreaks(std::string_view stored);  // CR LF -> LF

}  // namespace cp1251
