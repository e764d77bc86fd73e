// Opening files: only regular files are taken, and a FIFO, a device or a directory under the
// name is refused at once instead of being waited for.
#include "platform/system/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "support/listing_fixture.h"

namespace platform::files {
namespace {

struct SpecialCase {
    const char* what;
    std::function<void(const std::string& name)> make;
};

void MakeFifo(const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }
void MakeDirectory(const std::string& name) { std::filesystem::create_directory(name); }
void LinkToDevice(const std::string& name) { std::filesystem::create_symlink("/dev/zero", name); }

const SpecialCase SpecialCases[] = {
    {"a FIFO", MakeFifo},
    {"a directory", MakeDirectory},
    {"a link to a device", LinkToDevice},
};

struct Opener {
    const char* what;
    std::function<FileNumber(const std::string& name)> open;
};

const Opener Openers[] = {
    {"record file", [](const std::string& name) { return OpenRecordFile(name, 32); }},
    {"byte file", [](const std::string& name) { return OpenByteFile(name); }},
    {"append file", [](const std::string& name) { return OpenAppendFile(name); }},
};

// Opens in a thread of its own, so that an open that waits is seen as such: after the bound the
// FIFO's other end is opened, which lets the waiting open go on and the test end.
FileNumber OpenWithin(const Opener& opener, const std::string& name, bool& waited) {
    auto pending = std::async(std::launch::async, opener.open, name);
    waited = pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    int release = -1;
    if (waited) release = ::open(name.c_str(), O_RDWR | O_NONBLOCK);
    const FileNumber file = pending.get();
    if (release >= 0) ::close(release);
    return file;
}

TEST(SpecialFiles, EveryOpenRefusesThemWithoutWaiting) {
    for (const SpecialCase& special : SpecialCases) {
        for (const Opener& opener : Openers) {
            testsupport::ScratchDirectory directory;
            special.make("SPECIAL.DAT");
            bool waited = false;
            const FileNumber file = OpenWithin(opener, "SPECIAL.DAT", waited);
            EXPECT_FALSE(waited) << opener.what << " on " << special.what << " waited";
            EXPECT_EQ(file, 0) << opener.what << " on " << special.what;
            CloseAllFiles();
        }
    }
    EXPECT_EQ(OpenFileCount(), 0);
}

// A FIFO that has a reader: the append open would not wait, but it is still no file to save in.
TEST(SpecialFiles, AFifoWithAReaderIsNoAppendFile) {
    testsupport::ScratchDirectory directory;
    MakeFifo("SAVEHOME.TXT");
    const int reader = ::open("SAVEHOME.TXT", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(OpenAppendFile("SAVEHOME.TXT"), 0);
    ::close(reader);
    EXPECT_EQ(OpenFileCount(), 0);
}

// Regular files opened without waiting are read and written as usual afterwards.
TEST(SpecialFiles, RegularFilesReadAndAppendWhole) {
    testsupport::ScratchDirectory directory;
    const FileNumber saved = OpenAppendFile("SAVEHOME.TXT");
    ASSERT_NE(saved, 0);
    const std::string text(100000, 'h');
    EXPECT_TRUE(AppendText(saved, text));
    EXPECT_TRUE(CloseFile(saved));
    const FileNumber bytes = OpenByteFile("SAVEHOME.TXT");
    ASSERT_NE(bytes, 0);
    std::string read;
    for (int byte; (byte = ReadByte(bytes)) >= 0;) read += static_cast<char>(byte);
    EXPECT_EQ(read, text);
    CloseAllFiles();
}

}  // namespace
}  // namespace platform::files
