// Finding items in tree order by a piece of their label or text.
#include "ModelTestSupport.h"
#include "model/Cp1251.h"
#include "model/TemplateFind.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Turns a UTF-8 literal into code page 1251 bytes. A text that does not convert is reported with
// EXPECT, because ASSERT cannot be used in a function that returns a value, so the caller goes on
// with whatever `bytes` holds.
ByteString W(const std::string& utf8) {
    ByteString bytes;
    EXPECT_TRUE(cp1251::FromUtf8(utf8, bytes)) << utf8;
    return bytes;
}

// Lower case as the code page pairs its letters, written out here by hand.
unsigned char ReferenceLower(unsigned char b) {
    if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 0x20);
    // The Cyrillic capitals have the same distance of 0x20 to their partners as the Latin ones:
    // 0xC0 becomes 0xE0. Ё at 0xA8 lies outside this range and comes from the table below.
    if (b >= 0xC0 && b <= 0xDF) return static_cast<unsigned char>(b + 0x20);  // А-Я
    struct Pair {
        unsigned char upper, lower;
    };
    // These pairs share no common distance (0x80 to 0x90 is 0x10, 0x81 to 0x83 is 2, 0xA3 to 0xBC
    // is 0x19), so they have to be listed one by one.
    static constexpr Pair kPairs[] = {
        {0xA8, 0xB8},  // Ё ё
        {0x80, 0x90},  // Ђ ђ
        {0x81, 0x83},  // Ѓ ѓ
        {0x8A, 0x9A},  // Љ љ
        {0x8C, 0x9C},  // Њ њ
        {0x8D, 0x9D},  // Ќ ќ
        {0x8E, 0x9E},  // Ћ ћ
        {0x8F, 0x9F},  // Џ џ
        {0xA1, 0xA2},  // Ў ў
        {0xA3, 0xBC},  // Ј ј
        {0xA5, 0xB4},  // Ґ ґ
        {0xAA, 0xBA},  // Є є
        {0xAF, 0xBF},  // Ї ї
        {0xB2, 0xB3},  // І і
        {0xBD, 0xBE},  // Ѕ ѕ
    };
    for (const Pair& p : kPairs)
        if (p.upper == b) return p.lower;
    // Lower-case letters, digits, signs and NUL stand for themselves, which makes comparing two
    // lowered bytes the same in both directions.
    return b;
}

// The plain definition of "contains" that the fast search is measured against: try each start and
// compare lowered bytes. An empty needle counts as not found, a rule that TextNeedle has to share.
bool ReferenceContains(const ByteString& haystack, const ByteString& needle) {
    if (needle.empty() || needle.size() > haystack.size()) return false;
    // Written as a sum, so that no unsigned subtraction can wrap. A needle of 3 in a haystack of 5
    // is tried at 0, 1 and 2.
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && ReferenceLower(static_cast<unsigned char>(haystack[i + k])) ==
                                        ReferenceLower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

// Goes through all 65,536 pairs of bytes. This also catches folding that is too generous: '['
// (0x5B) and '{' (0x7B) are 0x20 apart like a letter pair, but must not match.
TEST(TextNeedle, EveryByteMatchesExactlyItsCasePartner) {
    for (int n = 0; n < 256; ++n) {
        // The count-and-character constructor keeps the byte 0, which a C string would take as its
        // end.
        const TextNeedle needle(ByteString(1, static_cast<char>(n)));
        for (int h = 0; h < 256; ++h) {
            const bool expected =
                ReferenceLower(static_cast<unsigned char>(n)) == ReferenceLower(static_cast<unsigned char>(h));
            ASSERT_EQ(needle.FoundIn(ByteString(1, static_cast<char>(h))), expected) << "needle " << n << " in " << h;
        }
    }
}

TEST(TextNeedle, Cases) {
    struct Case {
        const char* what;
        ByteString needle;
        ByteString haystack;
        bool found;
    };
    // The word starts at offset 93, that is 5 past a multiple of eight, and fills offsets 93 to
    // 96. Counted from the start of the text, it therefore crosses an eight-byte boundary.
    const ByteString longText = ByteString(93, 'x') + W("Ёлка") + ByteString(20, 'y');
    // Strings with a NUL are given with their length, or they would be cut at it. In "after a
    // partial match" the first letter fits at offsets 0 and 1, but the whole needle fits only at
    // 2.
    const std::vector<Case> cases{
        {"Cyrillic, needle lower", W("договор"), W("ДОГОВОР поставки"), true},
        {"Cyrillic, needle upper", W("ПОСТАВКИ"), W("Договор поставки"), true},
        {"Latin mixed", W("pApEr"), W("Paper A4"), true},
        {"ё finds Ё", W("ёлка"), W("ООО «Ёлка»"), true},
        {"Ё finds ё", W("ЁМКОСТЬ"), W("ёмкость"), true},
        {"е is not ё", W("елка"), W("Ёлка"), false},
        {"Ukrainian Ї and Є", W("їжак є"), W("ЇЖАК Є"), true},
        {"at the very end", W("ки"), W("поставки"), true},
        {"haystack shorter than the needle", W("поставки"), W("ставки"), false},
        {"after a partial match", W("аб"), W("аааб"), true},
        {"nowhere", W("счёт"), W("Договор поставки"), false},
        {"empty needle", ByteString(), W("что угодно"), false},
        {"NUL bytes are bytes", ByteString("a\0b", 3), ByteString("xxA\0Bxx", 7), true},
        {"NUL is no wildcard", ByteString("a\0b", 3), ByteString("xxA.Bxx", 7), false},
        {"deep in a long text, upper case", W("ёЛКА"), longText, true},
        {"long text, missing", W("ёлки"), longText, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TextNeedle(c.needle).FoundIn(c.haystack), c.found) << c.what;
}

// Random strings over a few letters in both cases (and NUL) against the plain
// definition, to reach every offset of the eight-byte scan.
TEST(TextNeedle, AgreesWithThePlainDefinitionOnRandomStrings) {
    // Eight different bytes only, so that short needles are found often and near misses are
    // common. Я and Ё follow different rules in ReferenceLower, and NUL must be treated as an
    // ordinary byte.
    const ByteString alphabet = W("aAяЯёЁx") + ByteString(1, '\0');
    // The fixed seed lets a failing pair be met again with the same standard library.
    std::mt19937 rng(12);
    // The length may be 0, so empty needles and empty haystacks occur too, as do needles longer
    // than their haystack.
    const auto random = [&](std::size_t maxLength) {
        ByteString s(std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), '\0');
        for (char& c : s) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const ByteString needle = random(3);
        const ByteString haystack = random(40);
        ASSERT_EQ(TextNeedle(needle).FoundIn(haystack), ReferenceContains(haystack, needle))
            << cp1251::ToUtf8(needle) << " in " << cp1251::ToUtf8(haystack);
    }
}

// A `childList` of 0 means that the section has no children; list 0 is the top level and is not
// used as a child list here.
TemplateItem Section(const std::string& name, const std::string& text, std::int32_t childList = 0) {
    TemplateItem item;
    item.name = W(name);
    item.text = W(text);
    item.childList = childList;
    return item;
}

// For a parameter the visible label is the text. `hiddenName` goes into the name field, which a
// search must pass over.
TemplateItem Parameter(const std::string& text, const std::string& hiddenName = {}) {
    TemplateItem item;
    item.kind = ItemKind::Parameter;
    item.name = W(hiddenName);
    item.text = W(text);
    return item;
}

// Tree order:            address
//   Договор поставки     L0P0
//     Стороны            L1P0
//       Поставщик        L2P0  (a parameter with a name the tree never shows)
//       ПОКУПАТЕЛЬ       L2P1
//     Предмет            L1P1
//   Оплата               L0P1
//   Подписи              L0P2
// List 1 and 2 lie after list 0, so storage order differs from tree order.
Template Contract() {
    Template t;
    // The links 1 and 2 are indexes into this same vector. Both "Оплата" (list 0) and "Предмет"
    // (list 1) hold "товар" in their text, so a search that went list by list would meet them in
    // the wrong order.
    t.MutableLists() = {
        {Section("Договор поставки", "г. Москва", 1), Section("Оплата", "в рублях за товар, ёмкость"),
         Section("Подписи", "")},
        {Section("Стороны", "ООО «Ёлка»", 2), Section("Предмет", "Товар: PAPER A4")},
        {Parameter("Поставщик", "скрытое имя"), Parameter("ПОКУПАТЕЛЬ")},
    };
    return t;
}

// An address in list 0 equals the position in that list, so plain numbers do for the top level.
constexpr ItemAddress kContract = 0;
constexpr ItemAddress kPayment = 1;
constexpr ItemAddress kSignatures = 2;
constexpr ItemAddress kParties = MakeAddress(1, 0);
constexpr ItemAddress kSubject = MakeAddress(1, 1);
constexpr ItemAddress kSupplier = MakeAddress(2, 0);
constexpr ItemAddress kBuyer = MakeAddress(2, 1);

TEST(FindItem, TreeOrderFieldsAndWrapping) {
    const Template t = Contract();
    // The first flag is the label, the second the text, as the cases for "москва" and "стороны"
    // show.
    constexpr FindFields kBoth{true, true};
    constexpr FindFields kLabel{true, false};
    constexpr FindFields kText{false, true};
    constexpr auto kFwd = FindDirection::Forward;
    constexpr auto kBack = FindDirection::Backward;
    struct Case {
        const char* what;
        std::string needle;
        FindFields fields;
        FindDirection direction;
        // Without a value the search starts at the end of the tree that its direction begins from.
        std::optional<ItemAddress> from;
        // Without a value no match is expected, and `wrapped` is then not looked at.
        std::optional<ItemAddress> found;
        bool wrapped;
    };
    // The item at `from` is tried last. Forward from "Оплата", "товар" passes "Подписи", wraps to
    // the top and stops at "Предмет" with `wrapped` set. If `from` holds the only match, the
    // search goes all the way round and returns it, also as wrapped.
    const std::vector<Case> cases{
        {"from the start", "п", kBoth, kFwd, std::nullopt, kContract, false},
        {"from the end", "п", kBoth, kBack, std::nullopt, kSignatures, false},
        {"next in tree order, not in list order", "товар", kBoth, kFwd, kParties, kSubject, false},
        {"then the next one", "товар", kBoth, kFwd, kSubject, kPayment, false},
        {"forward wraps at the end", "товар", kBoth, kFwd, kPayment, kSubject, true},
        {"backward", "товар", kBoth, kBack, kPayment, kSubject, false},
        {"backward wraps at the start", "товар", kBoth, kBack, kSubject, kPayment, true},
        {"an only match is found again", "стороны", kBoth, kFwd, kParties, kParties, true},
        {"... going backward too", "стороны", kBoth, kBack, kParties, kParties, true},
        {"upper-case text, lower-case needle", "покупатель", kBoth, kFwd, kContract, kBuyer, false},
        {"Ё in the text", "ёлка", kBoth, kFwd, std::nullopt, kParties, false},
        {"е is not ё", "елка", kBoth, kFwd, std::nullopt, std::nullopt, false},
        {"section name only: not in the text", "москва", kLabel, kFwd, std::nullopt, std::nullopt, false},
        {"section text only", "москва", kText, kFwd, std::nullopt, kContract, false},
        {"section text only: not in the name", "стороны", kText, kFwd, std::nullopt, std::nullopt, false},
        {"a parameter's label is its text", "поставщик", kLabel, kFwd, std::nullopt, kSupplier, false},
        {"... and so is its text", "поставщик", kText, kFwd, std::nullopt, kSupplier, false},
        {"a parameter's hidden name is not searched", "скрытое", kBoth, kFwd, std::nullopt, std::nullopt, false},
        {"Latin in a text", "paper a4", kBoth, kBack, kSignatures, kSubject, false},
        {"nowhere", "счёт", kBoth, kFwd, kParties, std::nullopt, false},
        {"nowhere, backward", "счёт", kBoth, kBack, kParties, std::nullopt, false},
        {"empty needle", "", kBoth, kFwd, std::nullopt, std::nullopt, false},
        {"no field chosen", "п", FindFields{false, false}, kFwd, std::nullopt, std::nullopt, false},
        {"a `from` that names nothing starts at the start", "п", kBoth, kFwd, MakeAddress(7, 0), kContract, false},
        {"... or at the end", "п", kBoth, kBack, MakeAddress(0, 9), kSignatures, false},
    };
    for (const Case& c : cases) {
        const std::optional<FoundItem> found = FindItem(t, c.from, TextNeedle(W(c.needle)), c.fields, c.direction);
        // ASSERT, because the lines below read both optionals once `found` is known to have a
        // value.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->address, *c.found) << c.what;
        EXPECT_EQ(found->wrapped, c.wrapped) << c.what;
        ASSERT_FALSE(found->path.empty()) << c.what;
        EXPECT_EQ(found->path.back(), found->address) << c.what;
    }
}

TEST(FindItem, PathRunsFromTheTopLevelAncestorDown) {
    const Template t = Contract();
    // A miss gives an empty route, so it shows as a failed comparison instead of reading an empty
    // optional.
    const auto path = [&](const std::string& needle, FindDirection direction, std::optional<ItemAddress> from) {
        const auto found = FindItem(t, from, TextNeedle(W(needle)), FindFields{}, direction);
        return found ? found->path : std::vector<ItemAddress>{};
    };
    EXPECT_EQ(path("покупатель", FindDirection::Forward, std::nullopt),
              (std::vector<ItemAddress>{kContract, kParties, kBuyer}));
    EXPECT_EQ(path("покупатель", FindDirection::Backward, std::nullopt),
              (std::vector<ItemAddress>{kContract, kParties, kBuyer}));
    // Found while wrapping: the route was taken before the walk reached `from`.
    EXPECT_EQ(path("поставщик", FindDirection::Forward, kSignatures),
              (std::vector<ItemAddress>{kContract, kParties, kSupplier}));
    // The last match before `from` going backward, after other matches deeper down.
    EXPECT_EQ(path("р", FindDirection::Backward, kPayment), (std::vector<ItemAddress>{kContract, kSubject}));
    // Going back from "Поставщик" the walk passes "Стороны" and "Договор поставки", wraps to
    // "Подписи" and then meets "Оплата". The route must hold none of the levels it started in.
    EXPECT_EQ(path("оплата", FindDirection::Backward, kSupplier), (std::vector<ItemAddress>{kPayment}));
}

TEST(FindItem, DamagedLinksAreWalkedOnceAndUnreachableListsNotAtAll) {
    Template t;
    // a and b both name list 1; list 1's c names list 2, whose d loops back to
    // list 1; list 3 is named by nobody.
    t.MutableLists() = {
        {Section("a", "", 1), Section("b", "", 1)},
        {Section("c", "", 2)},
        {Section("d", "", 1)},
        {Section("orphan", "")},
    };
    const TextNeedle d(W("d"));
    const auto next = [&](const TextNeedle& needle, std::optional<ItemAddress> from, FindDirection direction) {
        return FindItem(t, from, needle, FindFields{}, direction);
    };
    // Tree order: a, c, d, b.
    ASSERT_TRUE(next(d, std::nullopt, FindDirection::Forward));
    // List 1 is reached through a, the first item that names it, so the route goes through a and
    // not through b.
    EXPECT_EQ(next(d, std::nullopt, FindDirection::Forward)->path,
              (std::vector<ItemAddress>{0, MakeAddress(1, 0), MakeAddress(2, 0)}));
    // Address 1 is b, the last item in tree order, so the search has to wrap before it meets d.
    EXPECT_EQ(next(d, 1, FindDirection::Forward)->address, MakeAddress(2, 0));
    EXPECT_TRUE(next(d, 1, FindDirection::Forward)->wrapped);
    // The link from d back to list 1 is not followed again, so the item after d is b.
    EXPECT_EQ(next(TextNeedle(W("b")), MakeAddress(2, 0), FindDirection::Forward)->address, 1u);
    EXPECT_EQ(next(TextNeedle(W("a")), MakeAddress(2, 0), FindDirection::Backward)->address, 0u);
    EXPECT_FALSE(next(TextNeedle(W("orphan")), std::nullopt, FindDirection::Forward));
    // The `from` address exists in the lists but has no place in the tree, and even so its own
    // item is not found.
    EXPECT_FALSE(next(TextNeedle(W("orphan")), MakeAddress(3, 0), FindDirection::Backward));
    EXPECT_FALSE(FindItem(Template{}, std::nullopt, d, FindFields{}, FindDirection::Forward));
}

// Every item of a chain as deep as a template gets matches; the last one's
// route holds every level.
TEST(FindItem, DeepestItemOfTheLongestChain) {
    const Template t = modeltest::Chain(MaxListCount - 1);
    // Taken from the built template, so the checks below hold for whatever depth the chain has.
    const std::size_t levels = t.ListCount();
    const auto found = FindItem(t, std::nullopt, TextNeedle(W("НОВЫЙ")), FindFields{}, FindDirection::Backward);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, MakeAddress(static_cast<std::uint32_t>(levels - 1), 0));
    ASSERT_EQ(found->path.size(), levels);
    // Each level of the chain is a list of its own, so the route runs through position 0 of lists
    // 0, 1, 2 and so on.
    for (std::size_t d = 0; d < levels; ++d) ASSERT_EQ(found->path[d], MakeAddress(static_cast<std::uint32_t>(d), 0));
    // Nothing follows the deepest item, so the search wraps and stops at the first item. Its route
    // must be one address long, with nothing left over from the deep levels.
    const auto wrapped =
        FindItem(t, found->address, TextNeedle(W("новый раздел")), FindFields{}, FindDirection::Forward);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->address, 0u);
    EXPECT_EQ(wrapped->path, std::vector<ItemAddress>{0});
}

}  // namespace
