// Replacing a piece of text in one item or in every item, as one step.
#include "model/Cp1251.h"
#include "model/TemplateHistory.h"
#include "model/TemplateReplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The model stores Windows-1251 bytes, while the literals here are UTF-8. In the converted string
// each Cyrillic letter takes one byte, which the length arithmetic below relies on. A failed
// conversion is reported with EXPECT, because ASSERT cannot be used in a function that returns a
// value.
ByteString W(const std::string& utf8) {
    ByteString bytes;
    EXPECT_TRUE(cp1251::FromUtf8(utf8, bytes)) << utf8;
    return bytes;
}

// The saved form lets a test compare whole templates before and after an operation, including
// fields it does not check one by one.
std::vector<std::uint8_t> Bytes(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return bytes;
}

TEST(TextReplacer, ReplacesEveryOccurrenceLeftToRightWithOrWithoutCase) {
    struct Case {
        const char* text;
        const char* needle;
        const char* replacement;
        bool matchCase;
        const char* expected;
        std::size_t count;
    };
    // In the third row "елка" stays, as ignoring case does not make "е" equal to "ё". In "аааа"
    // the search goes on behind each match, so "аа" is found twice and not three times. An empty
    // replacement simply removes the match.
    const Case cases[] = {
        {"Договор ДОГОВОР договор", "договор", "контракт", false, "контракт контракт контракт", 3},
        {"Договор ДОГОВОР договор", "договор", "контракт", true, "Договор ДОГОВОР контракт", 1},
        {"Ёлка елка ЁЛКА", "ёлка", "ель", false, "ель елка ель", 2},
        {"Sum SUM sum", "sum", "итог", false, "итог итог итог", 3},
        {"аааа", "аа", "б", false, "бб", 2},
        {"без совпадений", "нет", "да", false, "без совпадений", 0},
        {"конец.", ".", "", false, "конец", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ByteString needle = W(c.needle), replacement = W(c.replacement);
        const TextReplacer replacer({needle, replacement, c.matchCase, {}});
        // The preset value shows that the output is written only when something matched; with a
        // count of 0 the caller has to go on using its source text.
        ByteString out = "untouched";
        EXPECT_EQ(replacer.ReplaceIn(W(c.text), out), c.count);
        EXPECT_EQ(out, c.count ? W(c.expected) : ByteString("untouched"));
    }
}

// list 0: section "Раздел: договор" (text "текст: договор"), parameter (name
// "договор", never shown; text "сумма: договор"); a child section below the
// first named "договор", its text one byte short of the limit.
Template Prepared() {
    Template t;
    t.AddInitialSection();
    ItemAddress first = MakeAddress(0, 0), parameter = 0, child = 0;
    bool shifted = false;
    // The parameter becomes item 1 of list 0. The child insertion that follows creates list 1 and
    // moves nothing in list 0, so both addresses are still good when the properties are set.
    EXPECT_TRUE(t.InsertItem(first, false, ItemKind::Parameter, parameter, shifted));
    EXPECT_TRUE(t.InsertItem(first, true, ItemKind::Section, child, shifted));
    EXPECT_TRUE(t.SetItemProperties(first, W("Раздел: договор"), W("текст: договор"), 1, 0, 1));
    EXPECT_TRUE(t.SetItemProperties(parameter, W("договор"), W("сумма: договор"), 0, 1, 0));
    // "договор" is 7 bytes, so the text has MaxStringBytes - 8 + 7 = MaxStringBytes - 1 bytes. Any
    // replacement more than one byte longer than the word pushes it over the limit.
    EXPECT_TRUE(t.SetItemProperties(child, W("договор"), ByteString(MaxStringBytes - 8, 'x') + W("договор"), 1, 1, 1));
    return t;
}

TEST(ReplaceEverywhere, ReplacesInLabelsAndTextsAsOneStepAndSkipsWhatWouldGrowTooLong) {
    Template t = Prepared();
    TemplateHistory history;
    const auto before = Bytes(t);
    // The needle is in capitals while the stored words are in lower case, so the matches depend on
    // the case being ignored. The replacement has 10 bytes, which would make the child's text
    // MaxStringBytes - 8 + 10, two bytes too long.
    const ByteString needle = W("ДОГОВОР"), replacement = W("соглашение");
    const ReplaceReport report = ReplaceEverywhere(t, history, {needle, replacement, false, {true, true}});
    // Both strings of the first section, the parameter's text, the child's
    // name; the child's text would pass the limit.
    EXPECT_EQ(report.replaced, 4u);
    EXPECT_EQ(report.skippedTooLong, 1u);
    const ItemAddress first = MakeAddress(0, 0);
    EXPECT_EQ(t.ItemAt(first)->name, W("Раздел: соглашение"));
    EXPECT_EQ(t.ItemAt(first)->text, W("текст: соглашение"));
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 1))->name, W("договор")) << "a parameter's name is never touched";
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 1))->text, W("сумма: соглашение"));
    // The child is reached through its parent's link. The link field is wider than the 16 bits of
    // a list index, hence the cast.
    const TemplateItem* child = t.ItemAt(MakeAddress(static_cast<std::uint16_t>(t.ItemAt(first)->childList), 0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, W("соглашение"));
    EXPECT_EQ(child->text, ByteString(MaxStringBytes - 8, 'x') + W("договор"));
    EXPECT_EQ(t.ItemAt(first)->tab, 1) << "the flags stay";

    // Four changed strings make one history step, so a single Undo has to bring back all of them
    // and a single Redo has to apply them again.
    EXPECT_EQ(history.UndoCount(), 1u);
    const auto after = Bytes(t);
    history.Undo(t);
    EXPECT_EQ(Bytes(t), before);
    history.Redo(t);
    EXPECT_EQ(Bytes(t), after);
}

TEST(ReplaceEverywhere, KeepsToTheChosenFieldsAndChangesNothingWithoutAMatch) {
    Template t = Prepared();
    TemplateHistory history;
    const ByteString needle = W("договор"), replacement = W("сделка");
    // Labels only: the sections' names and the parameter's text, which is its label.
    ReplaceReport report = ReplaceEverywhere(t, history, {needle, replacement, true, {true, false}});
    // One match each in the first section's name, the parameter's text and the child's name. The
    // texts of the two sections also contain the word, but texts are switched off here.
    EXPECT_EQ(report.replaced, 3u);
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 0))->name, W("Раздел: сделка"));
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 0))->text, W("текст: договор"));
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 1))->text, W("сумма: сделка"));

    const auto before = Bytes(t);
    const ByteString absent = W("отсутствует");
    report = ReplaceEverywhere(t, history, {absent, replacement, false, {true, true}});
    EXPECT_EQ(report.replaced, 0u);
    EXPECT_EQ(Bytes(t), before);
    // The one step comes from the first replacement; the search without a match must not add a
    // second.
    EXPECT_EQ(history.UndoCount(), 1u) << "no step for nothing";
}

TEST(ReplaceEverywhere, AReplacementThatCannotBeStoredSkipsEveryFieldWithAMatch) {
    Template t = Prepared();
    TemplateHistory history;
    const auto before = Bytes(t);
    // The replacement is a single byte, so every result would fit. Only the flag set below makes
    // the call refuse.
    const ByteString needle = W("договор"), replacement = "?";
    ReplaceSpec spec{needle, replacement, false, {true, true}};
    spec.replacementStorable = false;
    const ReplaceReport report = ReplaceEverywhere(t, history, spec);
    EXPECT_EQ(report.replaced, 0u);
    // Five fields match: name and text of both sections, and the parameter's text. The parameter's
    // name holds the word too but is not counted, even as skipped.
    EXPECT_EQ(report.skippedUnstorable, 5u);
    EXPECT_EQ(Bytes(t), before);
    EXPECT_FALSE(history.CanUndo());
}

TEST(ReplaceInItem, ReplacesInTheOneItemOnly) {
    Template t = Prepared();
    TemplateHistory history;
    const ByteString needle = W("договор"), replacement = W("сделка");
    const ReplaceReport report =
        ReplaceInItem(t, history, MakeAddress(0, 1), {needle, replacement, false, {true, true}});
    // Both kinds of field are switched on and the parameter's name is the needle itself, yet only
    // its text counts, so the rule for parameter names holds here as well.
    EXPECT_EQ(report.replaced, 1u);
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 1))->text, W("сумма: сделка"));
    EXPECT_EQ(t.ItemAt(MakeAddress(0, 0))->text, W("текст: договор"));
    EXPECT_EQ(history.UndoCount(), 1u);
}

}  // namespace
