// The JSON mirror in the library: the exact text of an export, the byte-exact
// round trip, and the import's refusals, each naming where the fault lies.
#include "CliTestSupport.h"
#include "ImportedTreeCheck.h"
#include "JsonImport.h"
#include "JsonMirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

TEST(JsonMirror, ExportOfWorkedExample2IsTheDocumentedText) {
    // The whole text is compared, so the order of the fields, the two-space indentation, the
    // integers used for flags and the newline after the last brace are all fixed by this test. A
    // deliberate change of the export format has to be made here too.
    EXPECT_EQ(TemplateJsonText(WorkedExample2()),
              R"({
  "author": "abc",
  "organization": "def",
  "date": "",
  "lists": [
    [
      {
        "childList": 1,
        "kind": 1,
        "choiceOne": 1,
        "newLine": 0,
        "tab": 0,
        "name": "Новый раздел",
        "text": ""
      }
    ],
    [
      {
        "childList": 0,
        "kind": 0,
        "choiceOne": 1,
        "newLine": 0,
        "tab": 0,
        "name": "",
        "text": "Новый параметр"
      }
    ]
  ]
}
)");
}

TEST(JsonMirror, NulAndTheUndefinedByteAreSpelledSoThatTheyComeBack) {
    Template tmpl = WorkedExample1();
    // The length of 4 is needed: built from the bare literal, the string would end at the NUL and
    // lose b and the byte 0x98.
    tmpl.date = ByteString("a\0b\x98", 4);
    const std::string text = JsonText(TemplateToJson(tmpl));
    EXPECT_NE(text.find(R"("date": "a\u0000b)"
                        "\u0098"
                        R"(")"),
              std::string::npos)
        << text;
}

// Export, parse and import again, as `import-json` of an `export-json` does.
Bytes RoundTrip(const Template& tmpl) {
    std::string error;
    Template back;
    // The checks do not end the test, so after a refused import the comparison of bytes still runs
    // and fails too; the printed error tells which step refused.
    EXPECT_TRUE(TemplateFromJsonText(TemplateJsonText(tmpl), back, error)) << error;
    EXPECT_TRUE(CheckImportedTree(back, error)) << error;
    return FileBytesOf(back);
}

struct RoundTripCase {
    const char* name;
    // A function instead of a finished template, so that the template is built inside the running
    // test and not while the tests are being registered.
    std::function<Template()> build;
};
// GoogleTest finds this overload by argument type and prints the case name; without it a failure
// would show the parameter as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

Template WithEveryByteValue() {
    Template tmpl = WorkedExample1();
    ByteString all;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    tmpl.author = all;
    tmpl.MutableLists()[0][0].text = all;
    return tmpl;
}

// Values that a reader might be tempted to normalise: a kind of 7, a flag of 2 and a flag of 255,
// the largest a byte holds. They have to come back as numbers, not as true or false.
Template WithUnusualValues() {
    Template tmpl = WorkedExample2();
    TemplateItem& item = tmpl.MutableLists()[1][0];
    item.kind = 7;
    item.choiceOne = 2;
    item.newLine = 255;
    item.tab = 1;
    return tmpl;
}

Template WithNulBytes() {
    Template tmpl = WorkedExample2();
    // The lengths are explicit because a literal starting with NUL would otherwise give an empty
    // string, and "a\0b" would give just "a".
    tmpl.author = ByteString("\0\0", 2);
    tmpl.MutableLists()[1][0].name = ByteString("a\0b", 3);
    tmpl.MutableLists()[1][0].text = ByteString("\0", 1);
    return tmpl;
}

Template WithCyrillicLines() {
    Template tmpl;
    tmpl.author = Cp("Иванов И.И.");
    tmpl.organization = Cp("ООО «Ромашка»");
    tmpl.date = Cp("1 марта 2004 г.");
    tmpl.AddInitialSection();
    ItemAddress added = 0;
    bool shifted = false;
    tmpl.InsertItem(0, false, ItemKind::Parameter, added, shifted);
    // The inserted parameter stands at position 1 of the top list, after the initial section, so
    // both items get text from outside ASCII. The CR LF pairs must survive as well.
    tmpl.MutableLists()[0][1].text = Cp("Строка 1\r\nСтрока 2 — №5\r\n");
    tmpl.MutableLists()[0][0].name = Cp("Ёлка ёж ЯЮЭЪ ъэюя");
    return tmpl;
}

// Three levels, siblings with and without children, and a child list left
// empty, which loading keeps as it is.
Template WithSeveralLevels() {
    Template tmpl = WorkedExample1();
    ItemAddress a = 0, b = 0, c = 0;
    bool shifted = false;
    tmpl.InsertItem(0, false, ItemKind::Section, a, shifted);
    tmpl.InsertItem(0, true, ItemKind::Section, b, shifted);
    tmpl.InsertItem(b, true, ItemKind::Parameter, c, shifted);
    tmpl.InsertItem(b, false, ItemKind::Parameter, c, shifted);
    tmpl.InsertItem(a, true, ItemKind::Section, c, shifted);
    tmpl.MutableLists().emplace_back();
    // c is reused by the insertions above, so it now holds the address from the last one. The link
    // leads to the list appended just before, whose index is ListCount() - 1. As the last list it
    // stands after the one holding its parent, which the import demands.
    tmpl.MutableLists()[AddressList(c)][AddressPosition(c)].childList = static_cast<std::int32_t>(tmpl.ListCount() - 1);
    return tmpl;
}

Template WithoutLists() {
    Template tmpl = WorkedExample1();
    // The case without even a top list: the export must still hold a "lists" field, since the
    // import refuses a document that lacks it.
    tmpl.ClearLists();
    return tmpl;
}

Template WithLongestStrings() {
    Template tmpl = WorkedExample1();
    // The byte 0xFF is я in Windows-1251 and takes two bytes in UTF-8, so 65535 bytes here become
    // 131070 in the JSON text. A limit wrongly applied to the UTF-8 length would refuse this
    // template.
    tmpl.MutableLists()[0][0].name = ByteString(MaxStringBytes, '\xFF');
    return tmpl;
}

class JsonRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(JsonRoundTrip, ImportOfExportGivesTheSameBytes) {
    const Template tmpl = GetParam().build();
    // The saved files are compared, not the templates in memory, so a difference in any byte that
    // reaches the file is caught.
    EXPECT_EQ(RoundTrip(tmpl), FileBytesOf(tmpl));
}

// The export writes its text as it goes; the JSON library's own pretty print of
// what it wrote must be the very same text.
TEST_P(JsonRoundTrip, StreamedExportIsTheLibrarysPrettyPrint) {
    const Template tmpl = GetParam().build();
    const std::string streamed = TemplateJsonText(tmpl);
    // ordered_json keeps the keys in the order they were read. The library's default object type
    // sorts them, which would put "date" before "organization" and make the comparison fail.
    EXPECT_EQ(streamed, JsonText(nlohmann::ordered_json::parse(streamed)));
}

// The lambda takes the test name from the case, so names must be unique and consist of letters and
// digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Files, JsonRoundTrip,
    testing::Values(RoundTripCase{"WorkedExample1", WorkedExample1}, RoundTripCase{"WorkedExample2", WorkedExample2},
                    RoundTripCase{"UnusualKindAndFlags", WithUnusualValues}, RoundTripCase{"NulBytes", WithNulBytes},
                    RoundTripCase{"EveryByteValue", WithEveryByteValue},
                    RoundTripCase{"CyrillicLines", WithCyrillicLines},
                    RoundTripCase{"SeveralLevels", WithSeveralLevels}, RoundTripCase{"NoLists", WithoutLists},
                    RoundTripCase{"LongestStrings", WithLongestStrings}),
    [](const auto& param) { return std::string(param.param.name); });

// What the whole import says about a document: "" when it is accepted.
std::string ImportErrorOf(const std::string& text) {
    std::string error;
    Template tmpl;
    // The tree check runs only if the text could be converted, as it needs a complete template.
    // Both steps write to the same error, so the message returned comes from the first one that
    // refused.
    if (!TemplateFromJsonText(text, tmpl, error) || !CheckImportedTree(tmpl, error)) return error;
    return "";
}

std::string ImportErrorOf(const Json& json) {
    // Going through the dumped text takes the case through the parser too. dump throws on a string
    // that is not valid UTF-8, so such input has to be passed to the overload above as text.
    return ImportErrorOf(json.dump());
}

struct ImportErrorCase {
    const char* name;
    std::function<void(Json&)> spoil;  // applied to the mirror of worked example 2
    std::string error;
};
void PrintTo(const ImportErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonImportError : public testing::TestWithParam<ImportErrorCase> {};

TEST_P(JsonImportError, NamesThePlaceAndTheFault) {
    Json json = TemplateToJson(WorkedExample2());
    GetParam().spoil(json);
    // The whole message is compared, so each case fixes the path, the wording and the numbers in
    // it. Each case starts from a fresh mirror, so the changes do not add up.
    EXPECT_EQ(ImportErrorOf(json), GetParam().error);
}

Json& Item(Json& json, int list, int position) {
    // The reference points into the document, so a case can change the item in place. The item
    // must exist: on a mutable document, operator[] adds what is missing as null instead of
    // failing.
    return json["lists"][list][position];
}

// The starting document has a section at lists[0][0] whose childList is 1, and a parameter at
// lists[1][0] whose childList is 0, meaning none. The limits are probed one step outside: 256 and
// -1 for a byte, 2147483648 and -2147483649 for a 32-bit integer. In the link cases, 0x10001 has
// 1, an existing list, in its low 16 bits, so cutting the value down would hide the fault. Copying
// the section copies its link too, which gives list 1 two owners.
INSTANTIATE_TEST_SUITE_P(
    Mirror, JsonImportError,
    testing::Values(
        ImportErrorCase{"NotWindows1251", [](Json& j) { Item(j, 1, 0)["text"] = "中文"; },
                        "lists[1][0].text: character U+4E2D cannot be written in Windows-1251"},
        ImportErrorCase{"AstralCharacter", [](Json& j) { j["author"] = "ok \U0001F600"; },
                        "author: character U+1F600 cannot be written in Windows-1251"},
        ImportErrorCase{"MissingField", [](Json& j) { Item(j, 1, 0).erase("kind"); }, "lists[1][0].kind: missing"},
        ImportErrorCase{"MissingInformation", [](Json& j) { j.erase("organization"); }, "organization: missing"},
        ImportErrorCase{"MissingLists", [](Json& j) { j.erase("lists"); }, "lists: missing"},
        ImportErrorCase{"TextForInteger", [](Json& j) { Item(j, 1, 0)["kind"] = "0"; },
                        "lists[1][0].kind: must be an integer, found string"},
        ImportErrorCase{"Fraction", [](Json& j) { Item(j, 0, 0)["tab"] = 0.5; },
                        "lists[0][0].tab: must be an integer, found number"},
        ImportErrorCase{"BooleanFlag", [](Json& j) { Item(j, 0, 0)["newLine"] = true; },
                        "lists[0][0].newLine: must be an integer, found boolean"},
        ImportErrorCase{"NumberForString", [](Json& j) { Item(j, 0, 0)["name"] = 5; },
                        "lists[0][0].name: must be a string, found number"},
        ImportErrorCase{"NullInformation", [](Json& j) { j["date"] = nullptr; }, "date: must be a string, found null"},
        ImportErrorCase{"FlagAboveAByte", [](Json& j) { Item(j, 0, 0)["choiceOne"] = 256; },
                        "lists[0][0].choiceOne: 256 is out of range 0..255"},
        ImportErrorCase{"NegativeKind", [](Json& j) { Item(j, 1, 0)["kind"] = -1; },
                        "lists[1][0].kind: -1 is out of range 0..255"},
        ImportErrorCase{"ChildListAboveInt32", [](Json& j) { Item(j, 0, 0)["childList"] = 2147483648u; },
                        "lists[0][0].childList: 2147483648 is out of range -2147483648..2147483647"},
        ImportErrorCase{"ChildListBelowInt32", [](Json& j) { Item(j, 0, 0)["childList"] = -2147483649LL; },
                        "lists[0][0].childList: -2147483649 is out of range -2147483648..2147483647"},
        ImportErrorCase{"ChildListFarAboveInt64", [](Json& j) { Item(j, 0, 0)["childList"] = 18446744073709551615ull; },
                        "lists[0][0].childList: 18446744073709551615 is out of range -2147483648..2147483647"},
        ImportErrorCase{"UnknownItemField", [](Json& j) { Item(j, 1, 0)["colour"] = 1; },
                        "lists[1][0].colour: unknown field"},
        ImportErrorCase{"UnknownTopField", [](Json& j) { j["version"] = 1; }, "version: unknown field"},
        ImportErrorCase{"TopLevelNotAnObject", [](Json& j) { j = Json::array(); },
                        "top level: must be an object, found array"},
        ImportErrorCase{"ItemNotAnObject", [](Json& j) { Item(j, 1, 0) = 3; },
                        "lists[1][0]: must be an object, found number"},
        ImportErrorCase{"ListNotAnArray", [](Json& j) { j["lists"][1] = Json::object(); },
                        "lists[1]: must be an array, found object"},
        ImportErrorCase{"StringLongerThanTheFormatHolds",
                        [](Json& j) { Item(j, 0, 0)["name"] = std::string(MaxStringBytes + 1, 'a'); },
                        "lists[0][0].name: 65536 bytes in Windows-1251, at most 65535 fit"},
        ImportErrorCase{"MoreItemsThanTheFormatHolds",
                        [](Json& j) {
                            // Items are checked as they come, so the fillers are items too.
                            Json& list = j["lists"][1];
                            // A copy, not a reference, because the growing array moves its
                            // elements. The filler is a parameter without a child list, so no link
                            // rule is broken. The loop ends at 65536 items, one more than fit.
                            const Json filler = list[0];
                            while (list.size() <= MaxItemsPerList) list.push_back(filler);
                        },
                        "lists[1]: 65536 items, at most 65535 fit"},
        ImportErrorCase{"MoreListsThanTheFormatHolds",
                        [](Json& j) {
                            while (j["lists"].size() <= MaxListCount) j["lists"].push_back(Json::array());
                        },
                        "lists: 65536 lists, at most 65535 fit"},
        // The links: the same rules as the repair on loading, told in the mirror's paths.
        ImportErrorCase{"LinkToAMissingList", [](Json& j) { Item(j, 1, 0)["childList"] = 5; },
                        "lists[1][0].childList: child list 5 does not exist"},
        ImportErrorCase{"Cycle", [](Json& j) { Item(j, 1, 0)["childList"] = 1; },
                        "lists[1][0].childList: child list 1 leads back to its own ancestors (a cycle)"},
        ImportErrorCase{"ListWithTwoOwners", [](Json& j) { j["lists"][0].push_back(Item(j, 0, 0)); },
                        "lists[0][1].childList: child list 1 already belongs to lists[0][0]"},
        ImportErrorCase{"UnreachedList", [](Json& j) { Item(j, 0, 0)["childList"] = 0; },
                        "lists[1]: no childList link leads to this list from the top level"},
        ImportErrorCase{"BitsAboveTheListIndex", [](Json& j) { Item(j, 0, 0)["childList"] = 0x10001; },
                        "lists[0][0].childList: child list value 0x00010001 has bits above the low 16 set"},
        ImportErrorCase{"ChildListBeforeItsParent",
                        [](Json& j) {
                            // list 0 -> list 2 -> list 1: a tree, but not in the order deletion relies on
                            j["lists"].push_back(j["lists"][1]);
                            Item(j, 0, 0)["childList"] = 2;
                            // List 2 is a copy of list 1, so its item can take a link. In the
                            // chain 0, 2, 1 each list is reached once and nothing leads back, so
                            // only the rule that a child list has a higher index than its parent's
                            // list is broken.
                            Item(j, 2, 0)["childList"] = 1;
                        },
                        "lists[2][0].childList: child list 1 does not stand after list 2, which holds the item"}),
    [](const auto& param) { return std::string(param.param.name); });

// Numbers that no 64-bit integer or double holds can only be written into the
// text: the mirror of worked example 2 gets `number` where `mark` put a marker.
struct NumberCase {
    const char* name;
    std::function<void(Json&, const Json& marker)> mark;
    // Put into the text without quotes, so the parser reads it as a number.
    std::string number;
    std::string error;
};
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonImportNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(JsonImportNumber, IsRefusedWithThePlaceNotThrownOut) {
    const Json marker = "NUMBER-GOES-HERE";
    Json json = TemplateToJson(WorkedExample2());
    GetParam().mark(json, marker);
    std::string text = json.dump();
    // The dumped marker includes its quotes, and replacing it removes them too:
    // "kind":"NUMBER-GOES-HERE" becomes "kind":1e999999. Without that the number would arrive as a
    // string and be refused for its type.
    const std::string quotedMarker = marker.dump();
    // Stops the test here if the marker is absent; the replace below would throw out_of_range for
    // a position of npos.
    ASSERT_NE(text.find(quotedMarker), std::string::npos);
    text.replace(text.find(quotedMarker), quotedMarker.size(), GetParam().number);
    EXPECT_EQ(ImportErrorOf(text), GetParam().error);
}

// Long numbers are quoted by their beginning and their length: 1 with 99 zeros is 100 characters,
// a minus sign with 400 sevens is 401. 18446744073709551616 is 2 to the power of 64, the first
// value too large for an unsigned 64-bit integer. Where no number belongs at all, the message
// names the wrong type and says nothing of a range. In the last case the marker replaces the whole
// document, so the text is the bare number.
INSTANTIATE_TEST_SUITE_P(
    Mirror, JsonImportNumber,
    testing::Values(
        NumberCase{"FlagBeyondDouble", [](Json& j, const Json& m) { Item(j, 0, 0)["kind"] = m; }, "1e999999",
                   "lists[0][0].kind: 1e999999 is out of range 0..255"},
        NumberCase{"NegativeBeyondDouble", [](Json& j, const Json& m) { Item(j, 1, 0)["tab"] = m; }, "-2.5E+400",
                   "lists[1][0].tab: -2.5E+400 is out of range 0..255"},
        NumberCase{"HundredDigitChildList", [](Json& j, const Json& m) { Item(j, 0, 0)["childList"] = m; },
                   "1" + std::string(99, '0'),
                   "lists[0][0].childList: 100000000000000000000000... (100 characters) is out of range "
                   "-2147483648..2147483647"},
        NumberCase{"IntegerBeyondDouble", [](Json& j, const Json& m) { Item(j, 1, 0)["newLine"] = m; },
                   "-" + std::string(400, '7'),
                   "lists[1][0].newLine: -77777777777777777777777... (401 characters) is out of range 0..255"},
        NumberCase{"JustBeyond64Bits", [](Json& j, const Json& m) { Item(j, 1, 0)["choiceOne"] = m; },
                   "18446744073709551616", "lists[1][0].choiceOne: 18446744073709551616 is out of range 0..255"},
        NumberCase{"BeyondDoubleForAString", [](Json& j, const Json& m) { j["author"] = m; }, "1e999999",
                   "author: must be a string, found number"},
        NumberCase{"BeyondDoubleForAnItem", [](Json& j, const Json& m) { j["lists"][1][0] = m; }, "9e9999",
                   "lists[1][0]: must be an object, found number"},
        NumberCase{"BeyondDoubleForAList", [](Json& j, const Json& m) { j["lists"][0] = m; },
                   "1" + std::string(500, '1'), "lists[0]: must be an array, found number"},
        NumberCase{"BeyondDoubleForTheDocument", [](Json& j, const Json& m) { j = m; }, "1e999999",
                   "top level: must be an object, found number"}),
    [](const auto& param) { return std::string(param.param.name); });

// One document and nothing but whitespace after it. The parser takes a NUL byte
// for the end of its input, which would let anything after a NUL pass unseen.
struct TrailingCase {
    const char* name;
    std::string after;  // appended to the compact mirror of worked example 2
    std::string error;  // "COLUMN" stands for the byte column just after the document
};
void PrintTo(const TrailingCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonImportTrailing : public testing::TestWithParam<TrailingCase> {};

TEST_P(JsonImportTrailing, OnlyWhitespaceMayFollowTheDocument) {
    const std::string document = TemplateToJson(WorkedExample2()).dump();
    std::string error = GetParam().error;
    // The compact dump is a single line and columns count from 1 in bytes, so the first byte after
    // the document stands at size() + 1. The Cyrillic names take two bytes a letter, so counting
    // characters would give a smaller number. The accepted case has no placeholder and keeps its
    // empty error.
    if (const auto at = error.find("COLUMN"); at != std::string::npos)
        error.replace(at, 6, std::to_string(document.size() + 1));
    EXPECT_EQ(ImportErrorOf(document + GetParam().after), error);
}

// Texts with a NUL need an explicit length, or they would be empty and the case would test
// nothing: NUL and "garbage" make 8 bytes, NUL and the small object 15. The second document
// without a NUL is refused by the parser itself, at the same column but with other words.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonImportTrailing,
    testing::Values(
        TrailingCase{"NulThenGarbage", std::string("\0garbage", 8),
                     "not valid JSON: parse error at line 1, column COLUMN: a NUL byte after the end of the document"},
        TrailingCase{"NulThenASecondDocument", std::string("\0{\"author\":\"x\"}", 15),
                     "not valid JSON: parse error at line 1, column COLUMN: a NUL byte after the end of the document"},
        TrailingCase{"NulAlone", std::string("\0", 1),
                     "not valid JSON: parse error at line 1, column COLUMN: a NUL byte after the end of the document"},
        TrailingCase{"SecondDocument", "{}",
                     "not valid JSON: parse error at line 1, column COLUMN: syntax error while parsing value - "
                     "unexpected '{'; expected end of input"},
        TrailingCase{"Whitespace", " \r\n\t\n", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(JsonImport, ANulAfterTheDocumentIsPlacedByLineAndColumn) {
    // The pretty text ends in a newline, so the NUL opens a line of its own.
    const std::string text = JsonText(TemplateToJson(WorkedExample1()));
    // With n newlines in the text, what follows the last one is on line n + 1. Two spaces come
    // first there, so the NUL stands in column 3.
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(ImportErrorOf(text + std::string("  \0x", 4)),
              "not valid JSON: parse error at line " + std::to_string(lines + 1) +
                  ", column 3: a NUL byte after the end of the document");
}

TEST(JsonImport, AcceptsTheLongestStringAndTheLargestFlags) {
    Json json = TemplateToJson(WorkedExample2());
    // The accepted side of the limits refused above: MaxStringBytes characters pass where one more
    // does not, and 255 passes where 256 does not.
    Item(json, 1, 0)["text"] = std::string(MaxStringBytes, 'x');
    Item(json, 1, 0)["tab"] = 255;
    Item(json, 1, 0)["childList"] = 0;
    EXPECT_EQ(ImportErrorOf(json), "");
}

TEST(JsonImport, RefusesAKeyGivenTwice) {
    // A plain parse would keep one of the two values and lose the other unseen.
    std::string text = TemplateToJson(WorkedExample2()).dump();
    // This must match the compact dump exactly, with no space after the colon. If the export
    // changes, the assertion below stops the test before the replace can throw.
    const std::string original = R"("text":"Новый параметр")";
    ASSERT_NE(text.find(original), std::string::npos);
    text.replace(text.find(original), original.size(), R"("text":"x","text":"Новый параметр")");
    EXPECT_EQ(ImportErrorOf(text), "lists[1][0].text: appears twice");
    // This document also lacks the organization and the lists, yet the repeated key is what gets
    // reported. The explicit std::string is needed because a plain literal converts equally well
    // to std::string and to Json, which would make the call ambiguous.
    EXPECT_EQ(ImportErrorOf(std::string(R"({"author":"a","author":"b"})")), "author: appears twice");
}

TEST(JsonImport, SyntaxErrorsGiveLineAndColumn) {
    EXPECT_EQ(ImportErrorOf(std::string("{\n  \"author\": \"a\",\n}"))
                  .rfind("not valid JSON: parse error at line 3, column 1", 0),
              0u)
        << ImportErrorOf(std::string("{\n  \"author\": \"a\",\n}"));
    // The byte 0xFF cannot occur in UTF-8, so the parser refuses it; an empty text is refused with
    // the same prefix.
    EXPECT_EQ(ImportErrorOf(std::string("{\"author\": \"\xFF\"}")).rfind("not valid JSON: ", 0), 0u);
    EXPECT_EQ(ImportErrorOf(std::string("")).rfind("not valid JSON: ", 0), 0u);
}

}  // namespace
