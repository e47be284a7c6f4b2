// Where a writer's text goes: each piece to a sink, which returns false once
// writing failed (the writer then stops). Pieces are gathered into large chunks
// first, so that a million items cost a few hundred calls, not millions.
#pragma once

#include <functional>
#include <string>
#include <string_view>

using ExportSink = std::function<bool(std::string_view)>;

class ChunkedOutput {
public:
    explicit ChunkedOutput(const ExportSink& sink) : m_sink(sink) { m_chunk.reserve(kChunkBytes); }
    ChunkedOutput(const ChunkedOutput&) = delete;
    ChunkedOutput& operator=(const ChunkedOutput&) = delete;

    ChunkedOutput& operator<<(std::string_view text) {
        m_chunk += text;
        if (m_chunk.size() >= kChunkBytes) Flush();
        return *this;
    }
    // False when the sink refused a piece, now or before.
    bool Flush() {
        if (m_ok && !m_chunk.empty()) m_ok = m_sink(m_chunk);
        m_chunk.clear();
        return m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    static constexpr std::size_t kChunkBytes = 1 << 16;
    const ExportSink& m_sink;
    std::string m_chunk;
    bool m_ok = true;
};

// A sink that gathers everything into `out`, for the clipboard and the tests.
inline ExportSink StringSink(std::string& out) {
    return [&out](std::string_view piece) {
        out += piece;
        return true;
    };
}
