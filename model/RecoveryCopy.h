// A recovery copy: the bytes of a template with unsaved changes and what the
// editor needs to show it again as it was, in one file, so that one safe write
// replaces it whole and a copy is either the old one or the new one.
//
// The file: the signature "TLVRCPY" and a version byte, then little-endian
// fields: the writer's instance (u32 length + bytes), the file name shown in
// the title (u32 + UTF-8), the full path of the template's file (u32 + the
// file system's bytes), the time written (i64, milliseconds since 1970 UTC),
// the template (u64 length + its .tlv bytes), and last a 64-bit FNV-1a sum of
// everything before it, so that a damaged copy is told from a sound one.
#pragma once

#include "model/FileError.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct RecoveryCopy {
    std::string instance;                     // the editor that wrote it
    std::string fileName;                     // the name in the title (UTF-8); empty for a new template
    std::string filePath;                     // the template's file, full path; empty when it has none
    std::int64_t writtenAt = 0;               // milliseconds since 1970-01-01 UTC
    std::vector<std::uint8_t> templateBytes;  // the template exactly as a save writes it

    bool operator==(const RecoveryCopy&) const = default;
};

// Why a copy could not be taken back.
enum class RecoveryCopyFault : std::uint8_t {
    None,
    Unreadable,  // the file could not be read; `error` says why
    Damaged,     // it was read but is no sound copy (signature, lengths or sum)
};

struct RecoveryCopyRead {
    RecoveryCopyFault fault = RecoveryCopyFault::None;
    FileError error;  // Unreadable: the reason
    bool Ok() const { return fault == RecoveryCopyFault::None; }
};

// The copy's bytes, and back; Decode fails (false, `copy` unspecified) on
// anything that is not a whole, sound copy.
std::vector<std::uint8_t> EncodeRecoveryCopy(const RecoveryCopy& copy);
bool DecodeRecoveryCopy(std::span<const std::uint8_t> bytes, RecoveryCopy& copy);

// Writes the copy to `path` through the safe write of a save, without
// assembling it in memory first.
bool WriteRecoveryCopy(const std::string& path, const RecoveryCopy& copy, FileError* error);
RecoveryCopyRead ReadRecoveryCopy(const std::string& path, RecoveryCopy& copy);

// Removes the file at `path`; true also when there was none.
bool RemoveRecoveryFile(const std::string& path, FileError* error);
