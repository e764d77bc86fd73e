// kestrova-mkdb check: reports whatever in a database the program would show or search oddly,
// or with --summary only its homes and header texts, for a program to read.
#include <algorithm>

#include "mkdb/command.h"
#include "mkdb/database_check.h"
#include "mkdb/listing_export.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/pair_reading.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

namespace fs = std::filesystem;

namespace {

// A file of the database, read record by record.
CheckedFile Checked(platform::safe_files::OpenedFile& opened) {
    platform::safe_files::File* file = &opened.file;
    return {opened.size, [file](std::int64_t offset, std::span<char> bytes) {
                return file->ReadAt(offset, bytes) == static_cast<std::int64_t>(bytes.size());
            }};
}

// The database's homes and header texts as KEY=VALUE lines for a program to read: the homes
// the files hold past the header record, from the file's length alone.
int PrintSummary(Io& io, const platform::safe_files::OpenedFile& home) {
    database::HomeRecord header;
    header.bytes.fill(' ');
    home.file.ReadAt(0, header.bytes);
    const ExportedHeader texts = ExportHeader(header);
    const long long homes = std::max<long long>(0, home.size / database::HomeRecordLength - 1);
    io.out << "homes=" << homes << "\n"
           << "description=" << ShownText(texts.description, 200) << "\n"
           << "requested-by=" << ShownText(texts.requestedBy, 200) << "\n";
    return ExitSuccess;
}

}  // namespace

int Check(const Arguments& arguments, Io& io) {
    const std::string name = platform::ascii_text::UpperAscii(arguments.positionals.front());
    if (!IsDatabaseName(name)) return UsageError(io, "NAME must be one to eight letters or digits");
    const fs::path directory = arguments.Value("--dir").value_or(".");
    OpenDatabase database;
    if (const platform::MaybeProblem problem = OpenPairForReading(io, directory, name, database))
        return DataError(io, problem->text + (database.unreadable ? "; nothing checked" : ""));
    const PairNames& names = database.names;
    platform::safe_files::OpenedFile& home = database.home;
    platform::safe_files::OpenedFile& index = database.index;

    if (arguments.summary) return PrintSummary(io, home);
    const std::vector<std::string> findings = CheckListingFiles(Checked(home), Checked(index));
    io.out << "Checking " << Shown(directory / names.home) << " and "
           << Shown(directory / names.index) << "\n";
    for (const std::string& finding : findings) io.out << name << ": " << finding << "\n";
    if (findings.empty()) {
        io.out << name << ": no findings\n";
        return ExitSuccess;
    }
    io.out << name << ": " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
           << "\n";
    return ExitDataError;
}

}  // namespace mkdb
