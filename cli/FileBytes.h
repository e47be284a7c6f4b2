// Reading the tool's inputs, with messages in the tool's own words.
#pragma once

#include "model/io/FileRead.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The whole input in one buffer, read in one pass; false with `error` set, e.g.
// "cannot open 'x.tlv': No such file or directory". The path "-" reads standard
// input. With `requiredFirstByte` a file that does not begin with it is refused
// before it is read any further.
bool ReadInputFile(const std::string& path, FileContent& content, std::string& error,
                   std::optional<std::uint8_t> requiredFirstByte = std::nullopt);

// An input read piece by piece, for a reader that is done with each piece
// before it asks for the next and so never needs the whole text at once. As for
// a whole file, only a regular file (or "-", standard input) is read: a FIFO or
// a device is refused before it is opened, which could wait for ever.
class PiecewiseInput {
public:
    PiecewiseInput();
    ~PiecewiseInput();
    PiecewiseInput(const PiecewiseInput&) = delete;
    PiecewiseInput& operator=(const PiecewiseInput&) = delete;

    // False with `error` set when the input cannot be opened.
    bool Open(const std::string& path, std::string& error);
    // The next piece, valid until the next call; empty at the end, or when
    // reading failed, which Failed() then tells.
    std::string_view Next();
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_ownsFile = false;
    std::unique_ptr<char[]> m_buffer;
    std::string m_error;
};
