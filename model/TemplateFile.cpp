// The template file: signature 0xD0, the three information strings, the list
// count, then every list as an item count and its item records.
//
// Loading streams the file through a buffer of its own, never holding it whole.
// A large input (ParallelLoadSettings, model/ListWorkers.h) is parsed on a few
// threads: the loading thread reads the file into one of a few circulating
// buffers, finds the lists that lie whole in it from their count and length
// fields alone (FindWholeLists, which allocates nothing), and hands those lists
// with their buffer to a worker, which builds their items; the bytes after them,
// the start of the next list, go on in a fresh buffer. Each worker fills only
// its own lists and writes their links down; once every task is done the links
// go into the index of list parents and the soundness check in file order, as
// the sequential read puts them there. A list that no buffer holds whole (one
// larger than a buffer, or the one the end of the file cuts) the loading thread
// reads itself with the sequential code, so that every cut gives the very
// report of the sequential read. The first failure in file order wins: memory
// running out on a worker is thrown from Load once every thread has ended.
// LoadFromBytes shares the path, its tasks being runs of lists of its span.
#include "model/ByteCodec.h"
#include "model/ListWorkers.h"
#include "model/Template.h"
#include "model/TemplateRepair.h"
#include "model/io/FileStream.h"
#include "model/io/FileWrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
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

// The whole input in memory, from `start` on. With `workers`, its lists are
// handed out to them in runs of about ParallelLoadSettings::chunkBytes.
class WholeBytes {
public:
    explicit WholeBytes(std::span<const std::uint8_t> bytes, unsigned workers = 0)
        : m_bytes(bytes), m_in(bytes), m_workers(workers) {}
    bytecodec::Reader& Ahead(std::size_t /*needed*/) { return m_in; }
    std::size_t Offset() const { return m_start + m_in.Offset(); }

    // ---- for the parallel read (ReadListsInParallel) ----
    unsigned Workers() const { return m_workers; }
    std::size_t ChunkBytes() const { return std::max<std::size_t>(ParallelLoadTuning().chunkBytes, 1); }
    std::span<const std::uint8_t> Window() const { return m_bytes.subspan(Offset()); }
    bool Exhausted() const { return true; }
    bool WindowFull() const { return false; }
    void Refill() {}
    // Hands the first `bytes` of the window, lists [first, first + count), to
    // the workers, and goes on after them.
    void HandOver(std::size_t bytes, std::size_t first, std::size_t count, ListWorkers& workers) {
        workers.Submit(Window().first(bytes), first, count, nullptr);
        m_start = Offset() + bytes;
        m_in = bytecodec::Reader(m_bytes.subspan(m_start));
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bytecodec::Reader m_in;
    std::size_t m_start = 0;  // where m_in begins in m_bytes
    unsigned m_workers;
};

// A file read in pieces into a buffer of its own, so that no second copy of a
// large file stands beside the template while it is built. Before each record
// the reader asks for the most that the record can take; the window then
// holds that much, or everything up to the end of the file. With `workers`,
// the buffers holding whole lists go to them, and the rest of each is moved
// into a fresh one (HandOver).
class StreamedBytes {
public:
    static constexpr std::size_t kBuffer = 1 << 20;  // for the sequential read
    static constexpr std::size_t kLeastBuffer = 2 * kItemRecordMost;
    static_assert(kBuffer >= kHeaderMost && kBuffer >= kLeastBuffer && kLeastBuffer >= kHeaderMost);

    StreamedBytes(FileStream& file, unsigned workers)
        : m_file(file),
          m_capacity(workers > 0 ? std::max(ParallelLoadTuning().chunkBytes, kLeastBuffer) : kBuffer),
          m_buffer(new std::uint8_t[m_capacity]),
          m_workers(workers) {}
    bytecodec::Reader& Ahead(std::size_t needed) {
        if (!m_end && m_in.Left() < needed) Refill();
        return m_in;
    }
    std::size_t Offset() const { return m_consumed + m_in.Offset(); }
    // The system failed to read: the bytes stopped there, and the file is not
    // read at all.
    bool Failed() const { return m_failed; }

    // ---- for the parallel read (ReadListsInParallel) ----
    unsigned Workers() const { return m_workers; }
    std::size_t ChunkBytes() const { return m_capacity; }
    std::span<const std::uint8_t> Window() const { return {m_buffer.get() + m_in.Offset(), m_in.Left()}; }
    // Nothing more will come from the file.
    bool Exhausted() const { return m_end; }
    // The window is the whole buffer: what it does not hold whole is larger.
    bool WindowFull() const { return m_in.Left() == m_capacity; }
    // Keeps the window's bytes and fills the rest of the buffer from the file.
    void Refill() {
        const std::size_t kept = m_in.Left();
        const std::size_t done = m_in.Offset();
        if (kept > 0) std::memmove(m_buffer.get(), m_buffer.get() + done, kept);
        m_consumed += done;
        const std::ptrdiff_t n = m_file.Read(m_buffer.get() + kept, m_capacity - kept);
        if (n < 0) {
            m_failed = m_end = true;
            m_in = bytecodec::Reader({m_buffer.get(), 0});
            return;
        }
        const std::size_t read = static_cast<std::size_t>(n);
        m_end = read < m_capacity - kept;  // Read fills what it is given unless the file ended
        m_in = bytecodec::Reader({m_buffer.get(), kept + read});
    }
    // Hands the first `bytes` of the window, lists [first, first + count),
    // to the workers with this buffer; the rest of the window goes on in a
    // fresh buffer, filled up from the file.
    void HandOver(std::size_t bytes, std::size_t first, std::size_t count, ListWorkers& workers) {
        std::unique_ptr<std::uint8_t[]> fresh = workers.FreeBuffer();
        const std::span<const std::uint8_t> lists = Window().first(bytes);
        const std::size_t rest = m_in.Left() - bytes;
        if (rest > 0) std::memcpy(fresh.get(), lists.data() + bytes, rest);
        m_consumed += m_in.Offset() + bytes;
        workers.Submit(lists, first, count, std::exchange(m_buffer, std::move(fresh)));
        m_in = bytecodec::Reader({m_buffer.get(), rest});
        if (!m_end) Refill();
    }

private:
    FileStream& m_file;
    std::size_t m_capacity;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    bytecodec::Reader m_in{std::span<const std::uint8_t>{}};
    std::size_t m_consumed = 0;  // bytes of the file before the buffer's first
    unsigned m_workers;
    bool m_end = false;
    bool m_failed = false;
};

// Notes each link as the sequential read goes: in the index of list parents
// and in the soundness check, which spares sound files the repair walk.
struct DirectLinks {
    LinkIndex& index;
    SoundLinkCheck& check;
    std::size_t listCount;
    void operator()(std::size_t list, std::size_t position, std::int32_t child) const {
        check.Add(list, child);
        if (child > 0 && static_cast<std::size_t>(child) < listCount)
            index.Note(static_cast<std::size_t>(child),
                       MakeAddress(static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(position)));
    }
};

// Writes the links down for DirectLinks to take in file order later; a link
// of 0 changes neither the index nor the check.
struct RecordedLinks {
    std::vector<NotedLink>& links;
    void operator()(std::size_t list, std::size_t position, std::int32_t child) const {
        if (child != 0)
            links.push_back({static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(position), child});
    }
};

// Reads list `l` into `list`, reserved at its announced count, telling `note`
// of every item's link.
template <typename Source, typename Note>
std::optional<ShortRead> ReadList(Source& source, std::size_t l, ItemList& list, const Note& note) {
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
        note(l, i, item.childList);
    }
    return std::nullopt;
}

// What a worker does with its task: lists that the scan found whole.
void ReadWholeLists(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t count,
                    std::vector<ItemList>& lists, std::vector<NotedLink>& links) {
    WholeBytes source(bytes);
    const RecordedLinks note{links};
    for (std::size_t l = first; l < first + count; ++l)
        if (ReadList(source, l, lists[l], note)) throw std::logic_error("a list found whole was cut");
}

// How many lists from `first` on lie whole at the start of `bytes`, and how
// many bytes they take: read from their count and length fields alone, by the
// reader that ReadList uses, so with its very bounds. Stops after `budget` bytes.
struct WholeLists {
    std::size_t count = 0;
    std::size_t bytes = 0;
};
WholeLists FindWholeLists(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t listCount,
                          std::size_t budget) {
    bytecodec::Reader in(bytes);
    WholeLists found;
    while (first + found.count < listCount && found.bytes < budget) {
        std::uint16_t items = 0;
        if (!in.U16(items)) break;
        std::size_t whole = 0;
        while (whole < items && in.SkipItemRecord()) ++whole;
        if (whole < items) break;
        ++found.count;
        found.bytes = in.Offset();
    }
    return found;
}

// Reads `listCount` lists on the calling thread.
template <typename Source>
std::optional<ShortRead> ReadListsInOrder(Source& source, std::size_t listCount, std::vector<ItemList>& lists,
                                          const DirectLinks& note) {
    lists.reserve(listCount);
    for (std::size_t l = 0; l < listCount; ++l)
        if (std::optional<ShortRead> cut = ReadList(source, l, lists.emplace_back(), note)) return cut;
    return std::nullopt;
}

// Reads `listCount` lists with the source's workers: the runs of whole lists
// that the scan finds go to them; a list that the window cannot hold whole
// (larger than a buffer, or cut by the end of the input) this thread reads
// itself, so that a cut gives the report of the sequential read. The lists
// after a cut are dropped again, as the sequential read never makes them.
template <typename Source>
std::optional<ShortRead> ReadListsInParallel(Source& source, std::size_t listCount, std::vector<ItemList>& lists,
                                             const DirectLinks& note) {
    lists.resize(listCount);
    // Besides the buffer each worker parses, one is queued and one is filled.
    ListWorkers workers(lists, ReadWholeLists, source.Workers(), source.ChunkBytes(), 1);
    std::optional<ShortRead> cut;
    try {
        for (std::size_t next = 0; next < listCount && !workers.Failed();) {
            const WholeLists found = FindWholeLists(source.Window(), next, listCount, source.ChunkBytes());
            if (found.count > 0) {
                source.HandOver(found.bytes, next, found.count, workers);
                next += found.count;
            } else if (!source.Exhausted() && !source.WindowFull()) {
                source.Refill();
            } else {
                cut = ReadList(source, next, lists[next], RecordedLinks{workers.OwnLinks()});
                if (cut) break;
                ++next;
            }
        }
    } catch (...) {
        workers.Abandon();  // rethrows a failure of a task before this thread's own
        throw;
    }
    workers.Finish();
    workers.ForEachLink([&](const NotedLink& link) { note(link.list, link.position, link.child); });
    if (cut) lists.resize(cut->list + 1);
    return cut;
}

// Reads `listCount` lists, noting every link in the index of list parents
// and in the soundness check. Lists and items are reserved at their
// announced counts.
template <typename Source>
std::optional<ShortRead> ReadLists(Source& source, std::size_t listCount, std::vector<ItemList>& lists,
                                   LinkIndex& index, SoundLinkCheck& check) {
    index.StartLoading(listCount);
    const DirectLinks note{index, check, listCount};
    if (source.Workers() > 0 && listCount > 1) return ReadListsInParallel(source, listCount, lists, note);
    return ReadListsInOrder(source, listCount, lists, note);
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
    std::optional<ShortRead> cut;
    try {
        cut = ReadLists(source, listCount, m_lists, m_linkIndex, links);
    } catch (...) {
        // Memory ran out: nothing of the file stays, whichever list it hit.
        ClearLists();
        throw;
    }
    if (cut) return fail(cut->part, cut->list, cut->position);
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
    WholeBytes source(bytes, ParallelLoadWorkers(bytes.size()));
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
    const std::uint64_t size = file.Size();
    StreamedBytes source(file, ParallelLoadWorkers(size > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(size)));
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
