#include "spell/SpellChecker.h"

#include <hunspell.hxx>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace spell {
namespace {

// The answers remembered; past this many the memory starts over.
constexpr std::size_t kRememberedWords = 200000;

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    // A FIFO or a device in place of a dictionary would block or never end.
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

#ifdef _WIN32
// Hunspell opens a path given in UTF-8 with the "\\?\" prefix through the wide
// file functions, so that a folder with Cyrillic letters works.
std::string OpenablePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '/', '\\');
    return native.starts_with("\\\\?\\") ? native : "\\\\?\\" + native;
}
#else
const std::string& OpenablePath(const std::string& path) {
    return path;
}
#endif

}  // namespace

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

std::size_t SpellChecker::Open(const std::vector<DictionaryFiles>& dictionaries) {
    std::size_t opened = 0;
    for (const DictionaryFiles& files : dictionaries) {
        if (!IsRegularFile(files.affix) || !IsRegularFile(files.words)) continue;
        auto hunspell =
            std::make_unique<Hunspell>(OpenablePath(files.affix).c_str(), OpenablePath(files.words).c_str());
        m_dictionaries.push_back({std::move(hunspell), files.cyrillic});
        ++opened;
    }
    m_known.clear();
    return opened;
}

bool SpellChecker::IsKnown(const std::string& word, bool cyrillic) {
    if (const auto it = m_known.find(word); it != m_known.end()) return it->second;
    bool known = false;
    for (Dictionary& d : m_dictionaries)
        if (d.cyrillic == cyrillic && d.hunspell->spell(word)) {
            known = true;
            break;
        }
    if (m_known.size() >= kRememberedWords) m_known.clear();
    m_known.emplace(word, known);
    return known;
}

std::vector<std::string> SpellChecker::Suggest(const std::string& word, bool cyrillic, std::size_t limit) {
    std::vector<std::string> suggestions;
    for (Dictionary& d : m_dictionaries) {
        if (d.cyrillic != cyrillic) continue;
        for (std::string& s : d.hunspell->suggest(word)) {
            if (suggestions.size() >= limit) break;
            if (std::find(suggestions.begin(), suggestions.end(), s) == suggestions.end())
                suggestions.push_back(std::move(s));
        }
    }
    return suggestions;
}

void SpellChecker::Accept(const std::string& word) {
    for (Dictionary& d : m_dictionaries) d.hunspell->add(word);
    // Its other spellings (capitalized, in capitals) may have been judged already.
    m_known.clear();
}

}  // namespace spell
