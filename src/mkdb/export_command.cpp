// kestrova-mkdb export: a database written as a CSV file in the builder's own columns, to
// standard output or to a new file put in place of FILE when complete.
#include <algorithm>
#include <optional>

#include "mkdb/command.h"
#include "mkdb/csv_listings.h"
#include "mkdb/listing_export.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/pair_reading.h"
#include "mkdb/progress_line.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"
#include "platform/system/safe_files.h"

namespace mkdb {

namespace fs = std::filesystem;

namespace {

using platform::Problem;
using platform::ProblemKind;

// Where the CSV goes: standard output, or a new file renamed over FILE when complete.
class ExportTarget {
  public:
    ExportTarget(Io& io, std::optional<std::string> path) : io_(io), path_(std::move(path)) {}

    // Ready to write: no problem, or the problem (Exists where FILE is there and not to be
    // replaced, InputOutput where it is no regular file, or the system's kind).
    platform::MaybeProblem Open(bool force) {
        if (!path_) return std::nullopt;
        const fs::path path(*path_);
        const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
        platform::MaybeProblem opened;
        const auto cannotWrite = [&] {
            return Problem{opened->kind,
                           "cannot write into " + ShownText(parent) + ": " + opened->text};
        };
        directory_ = platform::safe_files::Directory::Open(parent, opened);
        if (!directory_.IsOpen()) return cannotWrite();
        name_ = path.filename().string();
        if (platform::MaybeProblem problem = TargetProblem(path, force)) {
            problem->text += " (nothing written)";
            return problem;
        }
        file_ = directory_.CreateUnique("." + name_ + ".new-", temporary_, opened);
        if (!file_.IsOpen()) return cannotWrite();
        // The file replaced keeps its permissions (a private export stays private), set before
        // a byte is written.
        const int replaced = directory_.Permissions(name_);
        if (replaced >= 0 && !file_.SetPermissions(replaced)) {
            Abandon();
            return Problem{ProblemKind::InputOutput, "cannot give the new " + ShownText(*path_) +
                                                         " the permissions of the old"};
        }
        return std::nullopt;
    }

    bool Write(std::string_view text) {
        if (!path_) return static_cast<bool>(io_.out.write(text.data(), text.size()));
        buffer_ += text;
        if (buffer_.size() < 256 * 1024) return true;
        const bool written = file_.WriteAll(buffer_);
        buffer_.clear();
        return written;
    }

    // The CSV complete (in place of FILE): no problem, or the problem.
    platform::MaybeProblem Finish(bool force) {
        if (!path_) {
            if (io_.out.flush()) return std::nullopt;
            return Problem{ProblemKind::InputOutput, "cannot write standard output"};
        }
        if (platform::MaybeProblem problem = TargetProblem(fs::path(*path_), force)) {
            Abandon();
            return problem;
        }
        platform::MaybeProblem renamed;
        if (!file_.WriteAll(buffer_) || !file_.Sync() || !file_.Close() ||
            !directory_.Rename(temporary_, name_, renamed)) {
            Abandon();
            return Problem{ProblemKind::InputOutput, "cannot write " + ShownText(*path_)};
        }
        temporary_.clear();
        return std::nullopt;
    }

    void Abandon() {
        if (!temporary_.empty()) directory_.Remove(temporary_);
        temporary_.clear();
    }

    ~ExportTarget() { Abandon(); }

    bool ToStandardOutput() const { return !path_; }

  private:
    // Why the CSV may not go to `path`: only nothing, or a regular file with --force, is
    // replaced; a link (never followed), a device, a FIFO, a socket or a directory never is.
    platform::MaybeProblem TargetProblem(const fs::path& path, bool force) const {
        using platform::safe_files::EntryKind;
        const EntryKind kind = name_.empty() || name_ == "." || name_ == ".."
                                   ? EntryKind::Directory
                                   : directory_.Kind(name_);
        if (kind == EntryKind::Missing) return std::nullopt;
        if (kind == EntryKind::Regular) {
            if (force) return std::nullopt;
            return Problem{ProblemKind::Exists,
                           Shown(path) + " already exists; add --force to replace it"};
        }
        const std::string what =
            kind == EntryKind::Directory ? "a directory" : directory_.KindText(name_);
        return Problem{
            ProblemKind::InputOutput,
            Shown(path) + " is " + what + "; export writes only a new file or over a regular file"};
    }

    Io& io_;
    std::optional<std::string> path_;
    platform::safe_files::Directory directory_;
    platform::safe_files::File file_;
    std::string name_;
    std::string temporary_;
    std::string buffer_;
};

constexpr int MostExportReports = 100;

// The records of one file, read a block of them at a time: record n is what reading it by
// itself would give, its bytes past the end of the file (and every byte of a record past the
// last whole one) `fill`.
class RecordBlocks {
  public:
    RecordBlocks(const platform::safe_files::File& file, int recordLength, long long wholeRecords,
                 char fill)
        : file_(file),
          recordLength_(recordLength),
          wholeRecords_(wholeRecords),
          fill_(fill),
          blockRecords_(std::max<long long>(1, BlockBytes / recordLength)),
          bytes_(static_cast<std::size_t>(blockRecords_ * recordLength), fill) {}

    // Record `number` (from 1), asked for in increasing order.
    std::string_view Record(long long number) {
        if (first_ == 0 || number < first_ || number >= first_ + blockRecords_) Load(number);
        const auto at = static_cast<std::size_t>((number - first_) * recordLength_);
        return std::string_view(bytes_).substr(at, static_cast<std::size_t>(recordLength_));
    }

  private:
    static constexpr long long BlockBytes = 256 * 1024;

    void Load(long long number) {
        first_ = number;
        std::fill(bytes_.begin(), bytes_.end(), fill_);
        const long long records = std::min(blockRecords_, wholeRecords_ - number + 1);
        if (records <= 0) return;
        file_.ReadAt(
            (number - 1) * recordLength_,
            std::span<char>(bytes_.data(), static_cast<std::size_t>(records * recordLength_)));
    }

    const platform::safe_files::File& file_;
    long long recordLength_;
    long long wholeRecords_;
    char fill_;
    long long blockRecords_;
    std::string bytes_;
    long long first_ = 0;  // the record at the start of the block held (0: none)
};

}  // namespace

int Export(const Arguments& arguments, Io& io) {
    const std::string name = platform::ascii_text::UpperAscii(arguments.positionals.front());
    if (!IsDatabaseName(name)) return UsageError(io, "NAME must be one to eight letters or digits");
    const fs::path directory = arguments.Value("--dir").value_or(".");
    OpenDatabase database;
    platform::MaybeProblem problem = OpenPairForReading(io, directory, name, database);
    if (problem) return DataError(io, problem->text);
    ExportTarget target(io, arguments.Value("--out"));
    problem = target.Open(arguments.force);
    if (problem) return DataError(io, problem->text);

    const long long homeRecords = database.home.size / database::HomeRecordLength;
    const long long indexRecords = database.index.size / database::IndexRecordLength;
    const long long records = std::max(homeRecords, indexRecords);
    const long long homes = std::min<long long>(std::max(0LL, records - 1), MostHomes);
    database::HomeRecord header;
    header.bytes.fill(' ');
    database.home.file.ReadAt(0, header.bytes);
    int reports = 0;
    ProgressLine progress(io.err, io.progress, "exporting " + name);
    const auto report = [&](const std::string& text) {
        progress.Clear();
        if (++reports <= MostExportReports) io.err << Program << ": " << text << "\n";
    };
    bool written = target.Write(ExportHeaderRow());
    RecordBlocks homeRecordsRead(database.home.file, database::HomeRecordLength, homeRecords, ' ');
    RecordBlocks indexRecordsRead(database.index.file, database::IndexRecordLength, indexRecords,
                                  '\0');
    HomeExporter exporter(arguments.raw ? FormulaGuard::Off : FormulaGuard::On);
    database::HomeRecord home;
    std::string row;
    for (long long number = 2; written && number <= homes + 1; ++number) {
        progress.Update(number - 1, homes);
        const std::string_view homeBytes = homeRecordsRead.Record(number);
        std::copy(homeBytes.begin(), homeBytes.end(), home.bytes.begin());
        const database::IndexRecord index =
            database::UnpackIndexRecord(indexRecordsRead.Record(number).data());
        row.clear();
        exporter.AppendRow(home, index, row);
        for (const std::string& difference : exporter.Differences(home, index))
            report("record " + std::to_string(number) +
                   " cannot be exported exactly: " + difference);
        written = target.Write(row);
    }
    progress.Clear();
    if (records - 1 > homes) {
        report("records " + std::to_string(homes + 2) + " to " + std::to_string(records) +
               " are not exported: a database holds at most 32,766 homes");
    }
    if (reports > MostExportReports)
        io.err << Program << ": ... and " << reports - MostExportReports << " more\n";
    problem = written ? target.Finish(arguments.force)
                      : Problem{ProblemKind::InputOutput, "cannot write the CSV file"};
    if (problem) return DataError(io, problem->text + "; nothing written");

    const ExportedHeader texts = ExportHeader(header);
    std::ostream& summary = target.ToStandardOutput() ? io.err : io.out;
    summary << name << ": " << homes << (homes == 1 ? " home" : " homes") << " exported"
            << (target.ToStandardOutput() ? std::string()
                                          : " to " + Shown(*arguments.Value("--out")))
            << "\n"
            << name << ": description: " << ShownText(texts.description, 80) << "\n"
            << name << ": requested by: " << ShownText(texts.requestedBy, 80) << "\n";
    return ExitSuccess;
}

}  // namespace mkdb
