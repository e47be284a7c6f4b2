// The template file: signature 0xD0, the three information strings, the list
// count, then every list as an item count and its item records.
#include "model/ByteCodec.h"
#include "model/Template.h"
#include "model/TemplateRepair.h"
#include "model/io/FileStream.h"
#include "model/io/FileWrite.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr std::uint8_t kSignature = 0xD0;
// Pieces in which Save hands the file to the disk; larger than any one record
// (kItemRecordFixed + 2 * MaxStringBytes) and than the header.
constexpr std::size_t kSaveChunk = 1 << 20;

using bytecodec::FitsIn16Bits;

bool Refuse(FileError* error, FileErrc code, FilePart part = FilePart::None, std::size_t list = 0,
            std::size_t position = 0) {
    if (error != nullptr) {
        *error = FileError{};
        error->code = code;
        error->part = part;
        error->list = list;
        error->position = position;
    }
    return false;
}

// The exact size of the file, or nullopt when some count or length does not fit
// its 16 bits: checked before anything is written, so such a template writes nothing.
std::optional<std::size_t> EncodedSize(const Template& t, FileError* error) {
    const std::pair<const ByteString*, FilePart> infos[] = {
        {&t.author, FilePart::Author}, {&t.organization, FilePart::Organization}, {&t.date, FilePart::Date}};
    for (const auto& [info, part] : infos) {
        if (FitsIn16Bits(info->size())) continue;
        Refuse(error, FileErrc::StringTooLong, part);
        return std::nullopt;
    }
    const std::vector<ItemList>& lists = t.Lists();
    if (!FitsIn16Bits(lists.size())) {
        Refuse(error, FileErrc::TooManyLists);
        return std::nullopt;
    }
    std::size_t size = 1 + 6 + t.author.size() + t.organization.size() + t.date.size() + 2;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const ItemList& list = lists[l];
        if (!FitsIn16Bits(list.size())) {
            Refuse(error, FileErrc::TooManyItems, FilePart::ItemCount, l);
            return std::nullopt;
        }
        size += 2;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TemplateItem& item = list[i];
            if (!FitsIn16Bits(item.name.size()) || !FitsIn16Bits(item.text.size())) {
                Refuse(error, FileErrc::StringTooLong, FilePart::Item, l, i);
                return std::nullopt;
            }
            size += bytecodec::kItemRecordFixed + item.name.size() + item.text.size();
        }
    }
    return size;
}

// Writes the file into `buffer`, handing it to `flush` whenever the next field
// might not fit. The counts and lengths must have been checked (EncodedSize).
template <typename Flush>
bool Encode(const Template& t, std::uint8_t* buffer, std::size_t capacity, Flush&& flush) {
    std::size_t used = 0;
    const auto room = [&](std::size_t needed) {
        if (capacity - used >= needed) return true;
        if (!flush(buffer, used)) return false;
        used = 0;
        return true;
    };
    const auto put = [&](auto&& write) {
        bytecodec::Writer w(buffer + used);
        write(w);
        used = static_cast<std::size_t>(w.Position() - buffer);
    };
    if (!room(1 + 6 + t.author.size() + t.organization.size() + t.date.size() + 2)) return false;
    put([&](bytecodec::Writer& w) {
        w.U8(kSignature);
        w.String(t.author);
        w.String(t.organization);
        w.String(t.date);
        w.U16(static_cast<std::uint16_t>(t.ListCount()));
    });
    for (const ItemList& list : t.Lists()) {
        if (!room(2)) return false;
        put([&](bytecodec::Writer& w) { w.U16(static_cast<std::uint16_t>(list.size())); });
        for (const TemplateItem& item : list) {
            if (!room(bytecodec::kItemRecordFixed + item.name.size() + item.text.size())) return false;
            put([&](bytecodec::Writer& w) {
                w.U32(static_cast<std::uint32_t>(item.childList));
                w.ItemTail(item);
            });
        }
    }
    return used == 0 || flush(buffer, used);
}

}  // namespace

bool Template::SaveToBytes(std::vector<std::uint8_t>& out, FileError* error) const {
    const std::optional<std::size_t> size = EncodedSize(*this, error);
    if (!size) return false;
    out.resize(*size);
    // The buffer holds the whole file, so it is never flushed before the end.
    return Encode(*this, out.data(), out.size(), [](const std::uint8_t*, std::size_t) { return true; });
}

bool Template::Save(const std::string& path, FileError* error, MetadataLoss* lost) const {
    if (!EncodedSize(*this, error)) {
        if (error != nullptr) error->path = path;
        return false;
    }
    // Streaming through one chunk keeps a large template from being held twice.
    return WriteFileReplacing(
        path,
        [&](const ContentWriter& write) {
            std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kSaveChunk]);
            return Encode(*this, chunk.get(), kSaveChunk, [&](const std::uint8_t* data, std::size_t n) {
                return write({data, n});
            });
        },
        error, lost);
}

namespace {

// Where reading the lists stopped short.
struct ShortRead {
    FilePart part;
    std::size_t list;
    std::size_t position;
};

// The most that the header and one item record can take.
constexpr std::size_t kHeaderMost = 1 + 3 * (2 + MaxStringBytes) + 2;
constexpr std::size_t kItemRecordMost = bytecodec::kItemRecordFixed + 2 * MaxStringBytes;

// The whole file in memory.
class WholeBytes {
public:
    explicit WholeBytes(std::span<const std::uint8_t> bytes) : m_in(bytes) {}
    bytecodec::Reader& Ahead(std::size_t /*needed*/) { return m_in; }
    std::size_t Offset() const { return m_in.Offset(); }

private:
    bytecodec::Reader m_in;
};

// A file read in pieces into one buffer of its own, so that no second copy of
// a large file stands beside the template while it is built. Before each
// record the reader asks for the most that the record can take; the window
// then holds that much, or everything up to the end of the file.
class StreamedBytes {
public:
    static constexpr std::size_t kBuffer = 1 << 20;
    static_assert(kBuffer >= kHeaderMost && kBuffer >= 2 * kItemRecordMost);

    explicit StreamedBytes(FileStream& file) : m_file(file), m_buffer(new std::uint8_t[kBuffer]) {}
    bytecodec::Reader& Ahead(std::size_t needed) {
        if (!m_end && m_in.Left() < needed) Refill();
        return m_in;
    }
    std::size_t Offset() const { return m_consumed + m_in.Offset(); }
    // The system failed to read: the bytes stopped there, and the file is not
    // read at all.
    bool Failed() const { return m_failed; }

private:
    void Refill() {
        const std::size_t kept = m_in.Left();
        const std::size_t done = m_in.Offset();
        if (kept > 0) std::memmove(m_buffer.get(), m_buffer.get() + done, kept);
        m_consumed += done;
        const std::ptrdiff_t n = m_file.Read(m_buffer.get() + kept, kBuffer - kept);
        if (n < 0) {
            m_failed = m_end = true;
            m_in = bytecodec::Reader({m_buffer.get(), 0});
            return;
        }
        const std::size_t read = static_cast<std::size_t>(n);
        m_end = read < kBuffer - kept;  // Read fills what it is given unless the file ended
        m_in = bytecodec::Reader({m_buffer.get(), kept + read});
    }

    FileStream& m_file;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    bytecodec::Reader m_in{std::span<const std::uint8_t>{}};
    std::size_t m_consumed = 0;  // bytes of the file before the buffer's first
    bool m_end = false;
    bool m_failed = false;
};

// Reads `listCount` lists, noting every link in the index of list parents and
// in the soundness check while it goes by, which spares sound files the repair
// walk. Lists and items are reserved at their announced counts.
template <typename Source>
std::optional<ShortRead> ReadLists(Source& source, std::size_t listCount, std::vector<ItemList>& lists,
                                   LinkIndex& index, SoundLinkCheck& links) {
    index.StartLoading(listCount);
    lists.reserve(listCount);
    for (std::size_t l = 0; l < listCount; ++l) {
        ItemList& list = lists.emplace_back();
        std::uint16_t itemCount = 0;
        if (!source.Ahead(2).U16(itemCount)) return ShortRead{FilePart::ItemCount, l, 0};
        list.reserve(itemCount);
        for (std::size_t i = 0; i < itemCount; ++i) {
            TemplateItem& item = list.emplace_back();
            std::uint32_t childList = 0;
            bytecodec::Reader& in = source.Ahead(kItemRecordMost);
            if (!in.U32(childList) || !in.ItemTail(item)) {
                list.pop_back();  // an item the end cut short is left out
                return ShortRead{FilePart::Item, l, i};
            }
            item.childList = static_cast<std::int32_t>(childList);
            links.Add(l, item.childList);
            if (childList != 0 && childList < listCount)
                index.Note(childList, MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i)));
        }
    }
    return std::nullopt;
}

}  // namespace

template <typename Source>
bool Template::LoadFrom(Source& source, LoadReport& r) {
    r = LoadReport{};

    bytecodec::Reader& in = source.Ahead(kHeaderMost);
    std::uint8_t signature = 0;
    if (!in.U8(signature) || signature != kSignature) {
        r.error.code = source.Offset() == 0 ? FileErrc::Empty : FileErrc::NotTemplate;
        return false;
    }
    // Loading replaces whatever the template held, so list i of the file is
    // always list i of the template.
    m_lists.clear();
    m_linkIndex = LinkIndex{};

    const auto fail = [&](FilePart part, std::size_t list = 0, std::size_t position = 0) {
        m_linkIndex.Forget();
        r.ok = false;
        r.error.code = FileErrc::Truncated;
        r.error.part = part;
        r.error.list = list;
        r.error.position = position;
        r.error.offset = source.Offset();
        RepairTemplate(*this, r.repairs);
        // The repair wrote through the lists and kept nothing of them: what it
        // left is sound, so deletions may use their index again.
        m_linkIndex.Rebuild(m_lists);
        return false;
    };
    // Each string replaces the old value only when it was read completely.
    if (!in.String(author)) return fail(FilePart::Author);
    if (!in.String(organization)) return fail(FilePart::Organization);
    if (!in.String(date)) return fail(FilePart::Date);
    std::uint16_t listCount = 0;
    if (!in.U16(listCount)) return fail(FilePart::ListCount);

    SoundLinkCheck links(listCount);
    if (const std::optional<ShortRead> cut = ReadLists(source, listCount, m_lists, m_linkIndex, links))
        return fail(cut->part, cut->list, cut->position);
    r.ok = true;
    m_linkIndex.FinishLoading(links.Sound());
    if (!links.Sound()) {
        RepairTemplate(*this, r.repairs);
        m_linkIndex.Rebuild(m_lists);
    }
    return true;
}

bool Template::LoadFromBytes(std::span<const std::uint8_t> bytes, LoadReport* report) {
    LoadReport local;
    WholeBytes source(bytes);
    return LoadFrom(source, report != nullptr ? *report : local);
}

bool Template::Load(const std::string& path, LoadReport* report) {
    LoadReport local;
    LoadReport& r = report != nullptr ? *report : local;
    // The signature is checked before anything else is read or allocated: a
    // large file, or one that is not a file at all, costs nothing when it is
    // not a template. The rest is parsed as it is read.
    FileStream file;
    FileError error;
    if (!file.Open(path, &error, kSignature)) {
        r = LoadReport{};
        r.error = std::move(error);
        return false;
    }
    StreamedBytes source(file);
    const bool loaded = LoadFrom(source, r);
    if (source.Failed()) {
        // What was read before the failure is not the file: nothing of it stays.
        ClearLists();
        r = LoadReport{};
        file.ReportReadFailure(&r.error);
        return false;
    }
    if (!loaded) r.error.path = path;
    return loaded;
}
