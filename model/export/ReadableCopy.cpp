/*
 * Turns a template into UTF-8 blocks, handed one at a time to a callback. ForEachBlock sends the
 * information strings first, then has a TemplateWalk pass its steps to one BlockMaker, which
 * converts the bytes through ReadableLines and emits the blocks. Each emit returns the callback's
 * answer, and a false is passed up at once so that the copy stops. MakeReadableCopy is the same
 * pass with a callback that collects.
 */
#include "model/export/ReadableCopy.h"

#include "model/Cp1251.h"
#include "model/TemplateWalk.h"

namespace readable {
namespace {

// Block::label is a view of such a constant, so it stays valid in the blocks that MakeReadableCopy
// returns.
constexpr std::string_view kAuthorLabel = "Автор:";
constexpr std::string_view kOrganizationLabel = "Организация:";
constexpr std::string_view kDateLabel = "Дата:";
constexpr std::string_view kParameterLabel = "Параметр:";
constexpr std::string_view kUnnamedSection = "(без названия)";
constexpr std::string_view kNewLineNote = "с новой строки";
constexpr std::string_view kTabNote = "с табуляцией";
constexpr std::string_view kChoiceAllNote = "выбор: все подразделы";

// Bytes that a reader could not see or that break the formats' text (XML has
// no place for most control characters): shown by their value instead.
bool IsHidden(unsigned char byte) {
    // CR and LF pass this test too, so ReadableLines must split on them before asking.
    return (byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98;
}

void AppendMarker(std::string& line, unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    line += "[x";
    line += kHex[byte >> 4];
    line += kHex[byte & 0x0F];
    line += ']';
}

// One run of ordinary bytes, converted in one call.
void AppendText(std::string& line, std::string_view bytes) {
    if (!bytes.empty()) line += cp1251::ToUtf8(bytes);
}

std::string NoteOf(const TemplateItem& item) {
    std::string note;
    const auto add = [&note](std::string_view part) {
        // The first part opens the parenthesis, later ones follow a comma; with nothing to note
        // the string stays empty, and Item then emits no note.
        note += note.empty() ? "(" : ", ";
        note += part;
    };
    if (item.newLine != 0) add(kNewLineNote);
    if (item.tab != 0) add(kTabNote);
    if (item.choiceOne == 0) add(kChoiceAllNote);
    if (!note.empty()) note += ')';
    return note;
}

class BlockMaker {
public:
    explicit BlockMaker(const BlockSink& emit) : m_emit(emit) {}

    bool Information(std::string_view label, const ByteString& value) {
        // True means go on: an unset string is skipped without ending the copy.
        if (value.empty()) return true;
        return Emit(BlockKind::Information, 0, label, ReadableLines(value));
    }

    // A section's empty text is left out, but a parameter's block goes out even with no lines, so
    // that its label still marks the place.
    bool Item(const TemplateItem& item, std::size_t depth) {
        if (item.kind == ItemKind::Section) {
            std::vector<std::string> name = ReadableLines(item.name);
            if (name.empty()) name.emplace_back(kUnnamedSection);
            if (!Emit(BlockKind::Heading, depth, {}, std::move(name))) return false;
            if (!item.text.empty() && !Emit(BlockKind::Text, depth, {}, ReadableLines(item.text))) return false;
        } else if (!Emit(BlockKind::Parameter, depth, kParameterLabel, ReadableLines(item.text))) {
            return false;
        }
        std::string note = NoteOf(item);
        return note.empty() || Emit(BlockKind::Note, depth, {}, {std::move(note)});
    }

private:
    bool Emit(BlockKind kind, std::size_t depth, std::string_view label, std::vector<std::string> lines) {
        // One block object reused: its lines keep their capacity between items.
        m_block.kind = kind;
        m_block.depth = depth;
        m_block.label = label;
        m_block.lines = std::move(lines);
        return m_emit(m_block);
    }

    const BlockSink& m_emit;
    Block m_block;
};

}  // namespace

std::vector<std::string> ReadableLines(std::string_view bytes) {
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    lines.emplace_back();
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            AppendText(lines.back(), bytes.substr(runStart, i - runStart));
            // CR LF is one break: in "a\r\nb" the CR at 1 moves i to 2, and the next run starts at
            // 3.
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.emplace_back();
            runStart = i + 1;
        } else if (IsHidden(byte)) {
            AppendText(lines.back(), bytes.substr(runStart, i - runStart));
            AppendMarker(lines.back(), byte);
            runStart = i + 1;
        }
    }
    // After a final break or marker runStart equals the size; substr then gives an empty view,
    // which AppendText ignores.
    AppendText(lines.back(), bytes.substr(runStart));
    return lines;
}

bool ForEachBlock(const Template& tmpl, const Scope& scope, const BlockSink& emit) {
    BlockMaker maker(emit);
    if (scope.withInformation) {
        if (!maker.Information(kAuthorLabel, tmpl.author) ||
            !maker.Information(kOrganizationLabel, tmpl.organization) || !maker.Information(kDateLabel, tmpl.date))
            return false;
    }
    // Depth 0 of the walk becomes block depth 1, since 0 is kept for information.
    const auto step = [&maker](const WalkStep& s) { return maker.Item(s.item, s.depth + 1); };
    TemplateWalk walk(tmpl);
    return scope.wholeTemplate ? walk.List(0, step) : walk.Subtree(scope.subtree, step);
}

std::vector<Block> MakeReadableCopy(const Template& tmpl, const Scope& scope) {
    std::vector<Block> blocks;
    // The block must be copied, because the maker overwrites it at the next emit.
    ForEachBlock(tmpl, scope, [&blocks](const Block& block) {
        blocks.push_back(block);
        return true;
    });
    return blocks;
}

}  // namespace readable
