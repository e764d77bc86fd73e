// Test helpers for listing databases: scratch directory, recognisable homes, damaged files.
#include "support/listing_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

using database::HomeField;

// The old directory is saved before anything changes, for the destructor to restore. If no
// directory can be made, path_ stays empty and the current directory is left as it was.
ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-XXXXXX").string();
    // mkdtemp replaces the X characters in place and creates the directory, so pattern must be
    // writable and holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory from " << pattern;
        return;
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

// Leaves the directory before removing it, so the process never stands in a deleted one. The
// error_code overloads report errors without throwing, as an exception leaving a destructor would
// end the program.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

mkdb::ListingHome MakeHome(int number) {
    mkdb::ListingHome home;
    for (int i = 0; i < database::HomeFieldCount; ++i) {
        const auto field = static_cast<HomeField>(i);
        const database::FieldLayout& layout = database::HomeFieldLayouts[i];
        // For home 7, field 3 becomes "703" if right-aligned, otherwise the layout's name followed
        // by "7". The cut to the field's width below drops the end, so a name that fills its field
        // loses the number.
        const std::string text = mkdb::IsRightAligned(field)
                                     ? std::to_string(number * 100 + i)
                                     : std::string(layout.name) + std::to_string(number);
        home[field] = text.substr(0, static_cast<std::size_t>(layout.width));
    }
    // These numbers are computed apart from the texts above and need not agree with them.
    database::IndexRecord& index = home.index;
    index.price = 100000 + number;
    // The remainder plus 1 keeps the value in 1 to 17: home 16 gets 17 and home 17 starts again at
    // 1. garageSize has no such addition and can be 0.
    index.area = static_cast<std::int16_t>(number % 17 + 1);
    index.bedrooms = static_cast<std::int16_t>(number % 6 + 1);
    index.baths = 1.5f + static_cast<float>(number % 4);
    index.squareFeet = static_cast<std::int16_t>(1000 + number);
    index.garageSize = static_cast<std::int16_t>(number % 5);
    index.lotSize = static_cast<std::int16_t>(number % 9 + 1);
    index.lotDescriptionA = static_cast<std::int16_t>(number % 15 + 1);
    // The shift by 3 keeps B different from A within a home: home 7 gets 8 and 11, home 12 gets 13
    // and 1.
    index.lotDescriptionB = static_cast<std::int16_t>((number + 3) % 15 + 1);
    index.heatType = static_cast<std::int16_t>(number % 8 + 1);
    index.financing1 = static_cast<std::int16_t>(number % 13 + 1);
    return home;
}

std::vector<mkdb::ListingHome> MakeHomes(int count) {
    std::vector<mkdb::ListingHome> homes;
    for (int number = 1; number <= count; ++number) homes.push_back(MakeHome(number));
    return homes;
}

mkdb::ListingHeader MakeHeader() {
    return mkdb::ListingHeader{"Test Requester", "Test listings for the record readers",
                               std::nullopt};
}

void WriteDatabase(const std::filesystem::path& directory, const std::string& name,
                   const std::vector<mkdb::ListingHome>& homes, const mkdb::ListingHeader& header) {
    EXPECT_TRUE(mkdb::WriteListingDatabase(directory.string(), name, header, homes))
        << "writing " << name << " in " << directory;
}

void WriteHomeFile(const std::filesystem::path& directory, const std::string& fileName,
                   const std::vector<mkdb::ListingHome>& homes, const mkdb::ListingHeader& header) {
    WriteBytes(directory / fileName, mkdb::HomeFileContents(header, homes));
}

void WriteIndexFile(const std::filesystem::path& directory, const std::string& fileName,
                    const std::vector<mkdb::ListingHome>& homes) {
    WriteBytes(directory / fileName, mkdb::IndexFileContents(homes));
}

void WriteTruncatedHeader(const std::filesystem::path& path, const mkdb::ListingHeader& header,
                          std::size_t length) {
    WriteBytes(path, mkdb::PackHeader(header, 0).substr(0, length));
}

// A failed ASSERT returns from this function only; the calling test runs on, marked as failed.
void ShortenFile(const std::filesystem::path& path, std::uintmax_t bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    ASSERT_FALSE(error) << path;
    // Without this check the unsigned subtraction below would wrap to a huge size. Cutting exactly
    // the whole size is allowed and leaves an empty file.
    ASSERT_LE(bytes, size) << path;
    std::filesystem::resize_file(path, size - bytes, error);
    ASSERT_FALSE(error) << path;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    EXPECT_TRUE(mkdb::WriteFileAtomically(path, bytes)) << path;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint64_t FileHash(const std::filesystem::path& path) { return BytesHash(ReadBytes(path)); }

std::uint64_t BytesHash(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char byte : bytes) {
        // The cast matters for bytes from 0x80 up: a signed char would be sign-extended and flip
        // the upper bits of the hash too. The product wraps modulo 2^64, as FNV-1a expects.
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
    }
    return hash;
}

}  // namespace testsupport
