// Test helpers for listing databases: a scratch directory that is the current directory while
// it lives, small databases of recognisable homes, and damaged files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mkdb/listing_writer.h"

namespace testsupport {

// A new, empty directory under the system's temporary directory. It is the current directory
// until the object goes; then the previous current directory is restored and the scratch
// directory removed with all it holds.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Home `number` (from 1): every field holds a short text naming the field and the number, or
// a number for the right-aligned fields; the index record's numbers derive from `number` too.
mkdb::ListingHome MakeHome(int number);
std::vector<mkdb::ListingHome> MakeHomes(int count);
mkdb::ListingHeader MakeHeader();

// Writes NAME.HMS and NAME.DAT with `homes` into `directory` (fails the test on error).
void WriteDatabase(const std::filesystem::path& directory, const std::string& name,
                   const std::vector<mkdb::ListingHome>& homes,
                   const mkdb::ListingHeader& header = MakeHeader());
// Writes just the home file, under exactly `fileName`.
void WriteHomeFile(const std::filesystem::path& directory, const std::string& fileName,
                   const std::vector<mkdb::ListingHome>& homes,
                   const mkdb::ListingHeader& header = MakeHeader());
// Writes just the index file, under exactly `fileName`.
void WriteIndexFile(const std::filesystem::path& directory, const std::string& fileName,
                    const std::vector<mkdb::ListingHome>& homes);
// Writes a home file holding only the first `length` bytes of the header record.
void WriteTruncatedHeader(const std::filesystem::path& path, const mkdb::ListingHeader& header,
                          std::size_t length);

// Damage: cuts `bytes` off the end of a file (a truncated last record, an index file shorter
// than its home file).
void ShortenFile(const std::filesystem::path& path, std::uintmax_t bytes);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
// FNV-1a hash of a file's bytes, and of bytes in memory.
std::uint64_t FileHash(const std::filesystem::path& path);
std::uint64_t BytesHash(std::string_view bytes);

}  // namespace testsupport
