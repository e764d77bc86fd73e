// DOS-style files: record files read by record number, byte files, appendable text files, one
// registry of open files so that closing all files means what it says.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/system/entry_facts.h"

namespace platform::files {

using FileNumber = int;  // 0: not open
inline constexpr int MaxOpenFiles = 16;

// The directory of the program's own files (the databases, the site texts, the saved homes):
// a name without a "/" is a file of this directory. "." (the current directory) until set.
void SetDataDirectory(std::string_view directory);
const std::string& DataDirectory();

// A name without a "/" as the path of that file in the data directory; any other path as given.
std::string DataPath(std::string_view name);

// A name without a "/": the path of the existing file of the data directory matching it without
// regard to letter case (an exact match first), or of `name` itself when there is none. Any
// other path is returned as given.
std::string ResolveName(std::string_view name);

// Every open takes regular files only: a FIFO, a device or a directory under the name counts as a
// file that cannot be opened, and is never waited for.

// Opens an existing file for reading records of `recordLength` bytes; 0 when it cannot be opened.
FileNumber OpenRecordFile(std::string_view name, int recordLength);
// The same open file once more, read in records of `recordLength` bytes (closed on its own); 0
// when `file` is not an open record file.
FileNumber DuplicateRecordFile(FileNumber file, int recordLength);
// Reads record `recordNumber` (1-based) into `buffer` (at least the record length). Returns the
// number of bytes read: the record length, fewer for a record cut short at the end of the file,
// 0 beyond the end or on error. Bytes not read are set to blanks.
int ReadRecord(FileNumber file, std::int64_t recordNumber, std::span<char> buffer);
// Whole records in the file (a record cut short at the end does not count).
std::int64_t RecordCount(FileNumber file);

// Opens an existing file to be read byte by byte; 0 when it cannot be opened.
FileNumber OpenByteFile(std::string_view name);
// The next byte, or -1 at the end of the file or on error.
int ReadByte(FileNumber file);

// Opens a text file for appending (created when missing); 0 when it cannot be opened.
FileNumber OpenAppendFile(std::string_view name);
// Appends all of `text`; false when it could not be written whole (the file is then cut back
// to the length it had before this call, so earlier contents are never damaged).
bool AppendText(FileNumber file, std::string_view text);

// Whether anything (a file, a link, a directory) has this name; names as for ResolveName's result.
bool Exists(std::string_view name);

// What `path` (as ResolveName gives it) is now, without following a link; the data directory
// itself (following a link to it); an open file.
EntryFacts FactsOf(std::string_view path);
EntryFacts DataDirectoryFacts();
EntryFacts FactsOfOpenFile(FileNumber file);
// The user the program runs as (its effective user).
std::uint32_t RunningUser();
// Sleeps for `milliseconds`.
void Pause(int milliseconds);

bool IsOpen(FileNumber file);
// Closes one file; false when closing reported an error (for appended files: data not stored).
bool CloseFile(FileNumber file);
void CloseAllFiles();
int OpenFileCount();

}  // namespace platform::files
