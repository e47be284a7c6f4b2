// The readable copy's layout: small templates against structures written out by hand.
#include "model/export/ReadableCopy.h"

#include "tests/support/Cp1251Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using readable::Block;
using readable::BlockKind;

// One item of a test template and its depth (1 = top level), in tree order.
struct Node {
    std::size_t depth;
    TemplateItem item;
};

// The kind is not set, so the item keeps TemplateItem's default, which the expected headings show
// to be a section.
TemplateItem Section(std::string_view name, std::string_view text = {}) {
    TemplateItem item;
    item.name = Cp(name);
    item.text = Cp(text);
    return item;
}

TemplateItem Parameter(std::string_view text) {
    TemplateItem item;
    item.kind = ItemKind::Parameter;
    item.text = Cp(text);
    return item;
}

// Takes the item by value, so Section or Parameter can be wrapped in place inside a case. Any
// nonzero tab counts as set (the cases use 7), while choiceOne works the other way round: 0 is the
// value that produces a note.
TemplateItem WithOptions(TemplateItem item, std::uint8_t newLine, std::uint8_t tab, std::uint8_t choiceOne) {
    item.newLine = newLine;
    item.tab = tab;
    item.choiceOne = choiceOne;
    return item;
}

// Bypasses Cp, so a case can hold kind bytes and text bytes that no UTF-8 string converts to. A
// text containing a zero byte must come with its length, as in std::string("a\0b", 3).
TemplateItem Raw(std::uint8_t kind, ByteString name, ByteString text) {
    TemplateItem item;
    item.kind = kind;
    item.name = std::move(name);
    item.text = std::move(text);
    return item;
}

// The template whose items, in pre-order, are `nodes`.
Template Build(const std::vector<Node>& nodes) {
    Template tmpl;
    std::vector<ItemList>& lists = tmpl.MutableLists();
    // List 0 is the top level. It is made before the loop, so a template built from no nodes still
    // has one empty list.
    lists.emplace_back();
    // path[d]: list and position of the last item met at depth d + 1.
    std::vector<std::pair<std::size_t, std::size_t>> path;
    for (const Node& node : nodes) {
        // Cuts the path back to the ancestors of this node. The first node must have depth 1 and
        // each later one at most one more than the node before it; a larger jump would pad the
        // path with {0, 0} entries and hang the node under the wrong parent. Depths 1, 2, 2, 3, 1
        // give list 0 with the first and last node, list 1 with the second and third, and list 2
        // with the fourth.
        path.resize(node.depth - 1);
        std::size_t list = 0;
        if (!path.empty()) {
            TemplateItem& parent = lists[path.back().first][path.back().second];
            // A childList of 0 means no children, which works because list 0 is the top level and
            // can't be anyone's child. Later children of the same parent find the number set and
            // join the existing list.
            if (parent.childList == 0) {
                lists.emplace_back();
                parent.childList = static_cast<std::int32_t>(lists.size() - 1);
            }
            list = static_cast<std::size_t>(parent.childList);
        }
        lists[list].push_back(node.item);
        // Kept as indices, not pointers, because later insertions may move the lists and the items
        // in them.
        path.emplace_back(list, lists[list].size() - 1);
    }
    return tmpl;
}

// Information blocks stand outside the tree, hence depth 0; the label tells which of the three
// strings the lines come from.
Block Info(std::string_view label, std::vector<std::string> lines) {
    return {BlockKind::Information, 0, label, std::move(lines)};
}
Block Heading(std::size_t depth, std::vector<std::string> lines) {
    return {BlockKind::Heading, depth, {}, std::move(lines)};
}
Block Text(std::size_t depth, std::vector<std::string> lines) {
    return {BlockKind::Text, depth, {}, std::move(lines)};
}
Block Param(std::size_t depth, std::vector<std::string> lines) {
    return {BlockKind::Parameter, depth, "Параметр:", std::move(lines)};
}
// Takes one string, not a vector: all the options of an item are joined in a single line.
Block Note(std::size_t depth, std::string line) {
    return {BlockKind::Note, depth, {}, {std::move(line)}};
}

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores only.
struct LayoutCase {
    const char* name;
    std::string author, organization, date;  // UTF-8
    std::vector<Node> nodes;
    readable::Scope scope;
    std::vector<Block> expected;
};

// The case by its name: ctest lists the cases by their printed parameter, which
// must be the same in every run of the program.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Each section is the only child of the one before it, so the chain fills one list per level and
// list d - 1 holds the item of depth d.
std::vector<Node> Chain(std::size_t length) {
    std::vector<Node> nodes;
    for (std::size_t d = 1; d <= length; ++d) nodes.push_back({d, Section("Уровень " + std::to_string(d))});
    return nodes;
}

// The sections of Chain have no text and no options, so a heading is the only block expected for
// each.
std::vector<Block> ChainHeadings(std::size_t length) {
    std::vector<Block> blocks;
    for (std::size_t d = 1; d <= length; ++d) blocks.push_back(Heading(d, {"Уровень " + std::to_string(d)}));
    return blocks;
}

// An empty section text gives no block, but an empty parameter still gives one without lines, and
// "\r\n" alone is two empty lines. A pair \r\n is one break, as are \r and \n alone, so
// "а\r\nб\rв\nг\r\n" has five lines, the last empty. Byte 0x98 has no character in the code page
// and appears as [x98], while 0x88 becomes € and a tab stays. In the last case the address is list
// 0, position 1, so the siblings around "Корень" are left out.
const LayoutCase kCases[] = {
    {"InformationOnTopEmptyLeftOut",
     "Иванов И. И.",
     "",
     "01.02.2026",
     {{1, Section("Договор", "Текст договора")}},
     {},
     {Info("Автор:", {"Иванов И. И."}), Info("Дата:", {"01.02.2026"}), Heading(1, {"Договор"}),
      Text(1, {"Текст договора"})}},
    {"AllThreeInformationStrings",
     "А",
     "ООО «Ромашка»",
     "Д",
     {{1, Section("Р")}},
     {},
     {Info("Автор:", {"А"}), Info("Организация:", {"ООО «Ромашка»"}), Info("Дата:", {"Д"}), Heading(1, {"Р"})}},
    {"SectionsAndParametersInTreeOrder",
     "",
     "",
     "",
     {{1, Section("Первый", "Вступление")},
      {2, Parameter("Фамилия")},
      {2, Section("Вложенный", "Середина")},
      {3, Parameter("Сумма")},
      {1, Section("Второй")}},
     {},
     {Heading(1, {"Первый"}), Text(1, {"Вступление"}), Param(2, {"Фамилия"}), Heading(2, {"Вложенный"}),
      Text(2, {"Середина"}), Param(3, {"Сумма"}), Heading(1, {"Второй"})}},
    {"OptionsAndChoiceModeAsNote",
     "",
     "",
     "",
     {{1, WithOptions(Section("Все", "т"), 1, 1, 0)},
      {2, WithOptions(Parameter("Строка"), 1, 0, 1)},
      {2, WithOptions(Parameter("Таб"), 0, 7, 1)},
      {2, WithOptions(Parameter("Выбор"), 0, 0, 0)},
      {2, WithOptions(Parameter("Ничего"), 0, 0, 1)}},
     {},
     {Heading(1, {"Все"}), Text(1, {"т"}), Note(1, "(с новой строки, с табуляцией, выбор: все подразделы)"),
      Param(2, {"Строка"}), Note(2, "(с новой строки)"), Param(2, {"Таб"}), Note(2, "(с табуляцией)"),
      Param(2, {"Выбор"}), Note(2, "(выбор: все подразделы)"), Param(2, {"Ничего"})}},
    {"EmptyStrings",
     "",
     "",
     "",
     {{1, Section("", "")}, {2, Parameter("")}, {2, Raw(ItemKind::Section, {}, "\r\n")}},
     {},
     {Heading(1, {"(без названия)"}), Param(2, {}), Heading(2, {"(без названия)"}), Text(2, {"", ""})}},
    {"LineBreaksKeptWhateverTheirForm",
     "",
     "",
     "",
     {{1, Section("Имя\r\nвторая", "а\r\nб\rв\nг\r\n")}, {1, Parameter("\n\nx\r")}},
     {},
     {Heading(1, {"Имя", "вторая"}), Text(1, {"а", "б", "в", "г", ""}), Param(1, {"", "", "x", ""})}},
    {"BytesWithoutTextShownByValue",
     "",
     "",
     "",
     {{1, Raw(ItemKind::Section, std::string("a\0b", 3), "\x98\xC0\x88\x7F\x01\tz")}},
     {},
     {Heading(1, {"a[x00]b"}), Text(1, {"[x98]А€[x7F][x01]\tz"})}},
    {"DeepNestingKeepsDepth", "", "", "", Chain(8), {}, ChainHeadings(8)},
    {"OtherKindBytesAreParameters", "", "", "", {{1, Raw(7, Cp("имя"), Cp("текст"))}}, {}, {Param(1, {"текст"})}},
    {"SubtreeWithoutInformationFromDepthOne",
     "Автор",
     "",
     "",
     {{1, Section("Вне")},
      {1, Section("Корень", "к")},
      {2, Section("Лист")},
      {3, Parameter("п")},
      {1, Section("После")}},
     {false, 65536 * 0 + 1, false},
     {Heading(1, {"Корень"}), Text(1, {"к"}), Heading(2, {"Лист"}), Param(3, {"п"})}},
};

// The plain tests below use the same suite name without clashing, because the parameterized ones
// are registered as Cases/ReadableLayoutTest.
class ReadableLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReadableLayoutTest, BlocksAsWrittenByHand) {
    const LayoutCase& c = GetParam();
    Template tmpl = Build(c.nodes);
    // The three information strings belong to the template, not to an item, so Build has no part
    // in them.
    tmpl.author = Cp(c.author);
    tmpl.organization = Cp(c.organization);
    tmpl.date = Cp(c.date);
    EXPECT_EQ(readable::MakeReadableCopy(tmpl, c.scope), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadableLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

TEST(ReadableLayoutTest, InformationKeepsItsBreaksAndHiddenBytes) {
    Template tmpl = Build({{1, Section("Р")}});
    // The explicit length covers a, \r, \n, b and 0x98. For the date it is essential: without it
    // "\0" would be an empty string, and an empty string gives no block.
    tmpl.author = std::string("a\r\nb\x98", 5);
    tmpl.date = std::string("\0", 1);
    const std::vector<Block> expected = {Info("Автор:", {"a", "b[x98]"}), Info("Дата:", {"[x00]"}), Heading(1, {"Р"})};
    EXPECT_EQ(readable::MakeReadableCopy(tmpl, {}), expected);
}

TEST(ReadableLayoutTest, HeadingsStopAtSixThenIndent) {
    // Each entry is a depth with its heading level and indent steps. Up to six the level is the
    // depth itself; beyond that the level is 0 and the indent is depth - 6, so 9 gives 3. Depth 0,
    // used by information blocks, gives neither.
    const std::pair<std::size_t, std::pair<std::size_t, std::size_t>> levels[] = {
        {1, {1, 0}}, {6, {6, 0}}, {7, {0, 1}}, {9, {0, 3}}, {0, {0, 0}}};
    for (const auto& [depth, expected] : levels) {
        EXPECT_EQ(readable::HeadingLevel(depth), expected.first) << depth;
        EXPECT_EQ(readable::IndentSteps(depth), expected.second) << depth;
    }
}

TEST(ReadableLayoutTest, SinkStopsTheWalk) {
    const Template tmpl = Build(Chain(5));
    std::size_t seen = 0;
    // The sink returns true for the first block (1 < 2) and false for the second (2 < 2). The walk
    // must stop there, with three of the five headings undelivered, and pass the refusal on as its
    // own result.
    EXPECT_FALSE(readable::ForEachBlock(tmpl, {}, [&seen](const Block&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2u);
}

TEST(ReadableLayoutTest, InvalidSubtreeGivesNothing) {
    const Template tmpl = Build(Chain(2));
    // Address 5 is position 5 of list 0, which holds a single item here. The answer is an empty
    // copy, not the whole template.
    EXPECT_TRUE(readable::MakeReadableCopy(tmpl, {false, 5, false}).empty());
}

}  // namespace
