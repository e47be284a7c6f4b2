// Which words of a line go to the dictionaries, what the dictionaries of
// Debian's hunspell-ru and hunspell-en-us packages answer, and their opening
// on a thread of its own.
#include "spell/DictionaryOpening.h"
#include "spell/SpellChecker.h"
#include "spell/WordRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <future>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
std::string Utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}
#endif

// Debian's dictionaries: the system's on Linux; on Windows the copies that the
// build puts beside the programs, as the package does.
std::string DictionaryFolder() {
#ifdef _WIN32
    std::wstring exe(MAX_PATH * 4, L'\0');
    exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
    return Utf8(exe.substr(0, exe.find_last_of(L"\\/"))) + "\\dictionaries";
#else
    return "/usr/share/hunspell";
#endif
}

// The folder the environment variable `name` names, in UTF-8; empty when unset.
std::string FolderFromEnvironment(const char* name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(std::wstring(name, name + std::char_traits<char>::length(name)).c_str());
    return value ? Utf8(value) : std::string();
#else
    const char* value = std::getenv(name);
    return value ? value : std::string();
#endif
}

std::vector<spell::DictionaryFiles> RussianAndEnglish(const std::string& folder) {
    return {{folder + "/ru_RU.aff", folder + "/ru_RU.dic", true},
            {folder + "/en_US.aff", folder + "/en_US.dic", false}};
}

std::vector<std::u16string> Words(std::u16string_view text) {
    std::vector<std::u16string> words;
    for (const spell::WordSpan& w : spell::CheckedWords(text)) words.emplace_back(text.substr(w.start, w.length));
    return words;
}

struct RuleCase {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> checked;
};

// Named by what it shows, so that the listed case names are the same on every system.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.what;
}

class CheckedWords : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CheckedWords, AreTheWordsOfProseOnly) {
    EXPECT_EQ(Words(GetParam().text), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CheckedWords,
    ::testing::Values(
        RuleCase{"prose", u"Договор поставки, and a contract.", {u"Договор", u"поставки", u"and", u"contract"}},
        RuleCase{
            "inner hyphen and apostrophe", u"из-за don't -край- 'кавычки'", {u"из-за", u"don't", u"край", u"кавычки"}},
        RuleCase{"digits and underscores", u"п1 2024г 3.1 client_name слово", {u"слово"}},
        RuleCase{"Latin capitals", u"PDF ID XMLка Pdf ДОГОВОР", {u"XMLка", u"Pdf", u"ДОГОВОР"}},
        RuleCase{"one letter", u"в и a I слово", {u"слово"}},
        RuleCase{"placeholders", u"{дата договора} [Клиентт] <имяя> %ФИОО% текст", {u"текст"}},
        RuleCase{"an unclosed bracket is prose", u"{незакрытая скобка", {u"незакрытая", u"скобка"}},
        RuleCase{"percent signs around spaces are prose", u"50 % скидка %", {u"скидка"}},
        RuleCase{"a placeholder ends with its line", u"{начало\nконец}", {u"начало", u"конец"}},
        RuleCase{"addresses and names of programs",
                 u"ivan@mail.ru https://exampl.com www.sitee.ru $HOME #тег @ник слово",
                 {u"слово"}},
        RuleCase{"a stress mark stays in its word", u"за\u0301мок", {u"за\u0301мок"}},
        RuleCase{"no letters of other scripts", u"λόγος 中文 слово", {u"слово"}},
        RuleCase{"far too long for a word", std::u16string(65, u'а') + u" слово", {u"слово"}}),
    [](const ::testing::TestParamInfo<RuleCase>& param) {
        std::string name;
        for (const char* c = param.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(CheckedWords, SpanPositionsAreUtf16Units) {
    const std::u16string text = u"😀 слово";
    const auto spans = spell::CheckedWords(text);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (spell::WordSpan{3, 5}));
}

class DebianDictionaries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(checker.Open(RussianAndEnglish(DictionaryFolder())), 2u) << DictionaryFolder(); }
    spell::SpellChecker checker;
};

TEST_F(DebianDictionaries, KnowRussianAndEnglishWordsEachInItsOwnScript) {
    EXPECT_TRUE(checker.IsKnown("договор", true));
    EXPECT_TRUE(checker.IsKnown("Договора", true));
    EXPECT_FALSE(checker.IsKnown("договр", true));
    EXPECT_TRUE(checker.IsKnown("contract", false));
    EXPECT_FALSE(checker.IsKnown("contrakt", false));
    // The remembered answer is the same answer.
    EXPECT_FALSE(checker.IsKnown("договр", true));
}

TEST_F(DebianDictionaries, SuggestAtMostTheLimitWithTheRightWordAmongThem) {
    const auto ru = checker.Suggest("договр", true, 5);
    EXPECT_LE(ru.size(), 5u);
    EXPECT_NE(std::find(ru.begin(), ru.end(), "договор"), ru.end());
    const auto en = checker.Suggest("contrakt", false, 2);
    EXPECT_LE(en.size(), 2u);
    EXPECT_NE(std::find(en.begin(), en.end(), "contract"), en.end());
}

TEST_F(DebianDictionaries, AcceptedWordsAreKnownInEverySpelling) {
    EXPECT_FALSE(checker.IsKnown("тальвер", true));
    EXPECT_FALSE(checker.IsKnown("Тальвер", true));
    checker.Accept("тальвер");
    EXPECT_TRUE(checker.IsKnown("тальвер", true));
    EXPECT_TRUE(checker.IsKnown("Тальвер", true));
}

TEST(SpellCheckerFiles, MissingAndIrregularFilesAreNotOpened) {
    spell::SpellChecker checker;
    const std::string folder = DictionaryFolder();
    std::vector<spell::DictionaryFiles> unfit = {{"/nonexistent/ru_RU.aff", "/nonexistent/ru_RU.dic", true},
                                                 {folder, folder + "/en_US.dic", false}};
#ifndef _WIN32
    unfit.push_back({"/dev/null", folder + "/en_US.dic", false});  // a device, not a file
#endif
    EXPECT_EQ(checker.Open(unfit), 0u);
    EXPECT_FALSE(checker.IsKnown("contract", false));
    EXPECT_TRUE(checker.Suggest("contrakt", false, 5).empty());
}

// The checker made on the opening's thread is the one handed over, whole,
// and the thread says so once, from itself.
TEST(DictionaryOpening, HandsOverTheCheckerItOpenedOnItsOwnThread) {
    std::promise<std::thread::id> readyOn;
    int readyCount = 0;
    spell::DictionaryOpening opening(
        [] {
            auto checker = std::make_unique<spell::SpellChecker>();
            checker->Open(RussianAndEnglish(DictionaryFolder()));
            return checker;
        },
        [&] {
            ++readyCount;
            readyOn.set_value(std::this_thread::get_id());
        });
    EXPECT_NE(readyOn.get_future().get(), std::this_thread::get_id());
    std::unique_ptr<spell::SpellChecker> checker = opening.Take();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->DictionaryCount(), 2u);
    EXPECT_FALSE(checker->IsKnown("договр", true));
    EXPECT_TRUE(checker->IsKnown("contract", false));
    EXPECT_EQ(opening.Take(), nullptr) << "taken once";
    EXPECT_EQ(readyCount, 1);
}

// An opening that fails (Hunspell or the allocator throws) gives no checker
// and still says it is over; the program goes on unchecked.
TEST(DictionaryOpening, AFailedOpeningGivesNoCheckerAndIsOverAllTheSame) {
    std::atomic<bool> ready = false;
    spell::DictionaryOpening opening([]() -> std::unique_ptr<spell::SpellChecker> { throw std::bad_alloc(); },
                                     [&] { ready = true; });
    EXPECT_EQ(opening.Take(), nullptr);
    EXPECT_TRUE(ready);
}

// Dropped before it is taken, the opening waits for its thread: nothing runs
// on after it is gone.
TEST(DictionaryOpening, GoesOnlyAfterItsThreadHasEnded) {
    std::promise<void> go;
    std::atomic<bool> over = false;
    {
        spell::DictionaryOpening opening(
            [started = go.get_future().share()] {
                started.wait();
                auto checker = std::make_unique<spell::SpellChecker>();
                checker->Open(RussianAndEnglish(DictionaryFolder()));
                return checker;
            },
            [&] { over = true; });
        go.set_value();
    }
    EXPECT_TRUE(over);
}

// The check of the Windows package under Wine: TALVER_DICTIONARIES names the
// dictionaries folder of the unpacked zip (scripts/test-windows-spell.sh puts
// it under a Cyrillic name). Skipped where it names none.
TEST(PackagedDictionaries, GiveSuggestionsForAMisspeltRussianWord) {
    const std::string folder = FolderFromEnvironment("TALVER_DICTIONARIES");
    if (folder.empty()) GTEST_SKIP() << "TALVER_DICTIONARIES names no folder";
    spell::SpellChecker checker;
    ASSERT_EQ(checker.Open(RussianAndEnglish(folder)), 2u) << folder;
    EXPECT_FALSE(checker.IsKnown("договр", true));
    const auto suggestions = checker.Suggest("договр", true, 5);
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "договор"), suggestions.end());
    EXPECT_TRUE(checker.IsKnown("поставка", true));
    EXPECT_TRUE(checker.IsKnown("contract", false));
}

}  // namespace
