// Which stretches of a text are words worth a dictionary's opinion. A text is
// read line by line; every rule looks at one line only, so that a field may
// check just the lines an edit touched.
//
// Not checked: a word with a digit or an underscore in it ("2024", "п1",
// "client_name"), a Latin word in capitals ("PDF", "OOO"), a one-letter word,
// anything longer than kLongestCheckedWord characters, whatever stands inside
// the placeholder brackets {…}, […], <…> or between two percent signs with no
// space between them (%ИМЯ%), and a whole run without spaces that starts with
// $, # or @ or holds an e-mail address or a web address (@, "://", "www.").
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace spell {

struct WordSpan {
    std::size_t start = 0;   // UTF-16 code units from the start of the text
    std::size_t length = 0;  // UTF-16 code units
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

inline constexpr std::size_t kLongestCheckedWord = 64;

// The words of `text` (UTF-16) that a dictionary should see, in order.
std::vector<WordSpan> CheckedWords(std::u16string_view text);

// Whether the word has a Cyrillic letter (then it is the Russian dictionary's).
bool HasCyrillic(std::u16string_view word);

}  // namespace spell
