// Reading a problem or a report: a file, or standard input for the name "-", whole into one
// block. Compressed input is recognised by its first bytes (gzip, xz, bzip2, zstd) and
// decompressed in memory; an archive that does not decompress to its end is a read error, so
// a damaged file is never taken for a shorter problem.
#pragma once

#include <string>

#include "frontend/reader.h"

namespace kindsat {

enum class InputStatus { Ok, CannotOpen, CannotRead, Stopped };

struct Input {
    InputStatus status = InputStatus::Ok;
    Text text{nullptr, 0}; // when Ok: safeMalloc'd, to be safeFree'd by the caller
    // When CannotRead for a format this build cannot decompress: what is missing.
    std::string missing;
};

// Stopped when stopped (if given) says so while the file is read.
Input readInput(const char* path, bool (*stopped)() = nullptr);

// Whether path names the file that readInput(input_path) reads (standard input for "-"), by
// device and inode: through a symbolic or a hard link too.
bool isInputFile(const char* input_path, const char* path);

// "ERROR! Could not open file: %s" or "ERROR! Could not read file: %s", with what is missing
// when a decompression library was not built in.
std::string inputError(const Input& input, const char* path);

} // namespace kindsat
