// Which words of a line go to the dictionaries, and what the dictionaries of
// Debian's hunspell-ru and hunspell-en-us packages answer.
#include "spell/SpellChecker.h"
#include "spell/WordRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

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
    void SetUp() override {
        ASSERT_EQ(checker.Open({{"/usr/share/hunspell/ru_RU.aff", "/usr/share/hunspell/ru_RU.dic", true},
                                {"/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic", false}}),
                  2u);
    }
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
    EXPECT_EQ(checker.Open({{"/nonexistent/ru_RU.aff", "/nonexistent/ru_RU.dic", true},
                            {"/dev/null", "/usr/share/hunspell/en_US.dic", false},
                            {"/usr/share/hunspell", "/usr/share/hunspell/en_US.dic", false}}),
              0u);
    EXPECT_FALSE(checker.IsKnown("contract", false));
    EXPECT_TRUE(checker.Suggest("contrakt", false, 5).empty());
}

}  // namespace
