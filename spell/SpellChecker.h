// The dictionaries behind the spell check: one Hunspell instance per language,
// asked in turn, with the answers remembered. Words are UTF-8, which is what
// the Russian and English dictionaries of Debian are written in. Standard C++
// only, so that a benchmark or a test drives it without a window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace spell {

struct DictionaryFiles {
    std::string affix;  // the .aff file
    std::string words;  // the .dic file
    // The words a dictionary takes: Cyrillic ones or all the others.
    bool cyrillic = false;
};

class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Opens the dictionaries whose two files both are regular files; how many opened.
    std::size_t Open(const std::vector<DictionaryFiles>& dictionaries);
    std::size_t DictionaryCount() const { return m_dictionaries.size(); }

    // Whether a dictionary for the word's script knows it (a word with Cyrillic
    // letters goes to the Russian one, any other to the rest).
    bool IsKnown(const std::string& word, bool cyrillic);
    // At most `limit` suggestions, best first, from the dictionaries of the word's script.
    std::vector<std::string> Suggest(const std::string& word, bool cyrillic, std::size_t limit);
    // From now on the word is known to every dictionary (in memory only).
    void Accept(const std::string& word);
    // Forgets the remembered answers (the accepted words stay known); the
    // next question about each word goes to Hunspell again.
    void ForgetAnswers() { m_known.clear(); }

private:
    struct Dictionary {
        std::unique_ptr<Hunspell> hunspell;
        bool cyrillic = false;
    };
    std::vector<Dictionary> m_dictionaries;
    // Asking Hunspell costs microseconds; a field asks about the same words on every keystroke.
    std::unordered_map<std::string, bool> m_known;
};

}  // namespace spell
