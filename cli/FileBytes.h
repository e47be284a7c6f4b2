// Reading the tool's inputs, with messages in the tool's own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole file, or nullopt with `error` set, e.g.
// "cannot open 'x.tlv': No such file or directory". The path "-" reads standard input.
std::optional<std::vector<std::uint8_t>> ReadInputFile(const std::string& path, std::string& error);
