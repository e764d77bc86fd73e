// Writing a new database into its directory, for every command that makes one.
#include "mkdb/destination.h"

#include "mkdb/mkdb_commands.h"
#include "mkdb/progress_line.h"
#include "mkdb/shown_text.h"

namespace mkdb {

namespace fs = std::filesystem;

namespace {

// The wait for the builders' lock of `directory`, said as it begins.
LockWait LockWaitOf(Io& io, const fs::path& directory) {
    const int seconds = io.lockWaitSeconds;
    return {
        seconds, [&io, directory, seconds](const platform::safe_files::LockHolder& holder) {
            if (seconds == 0) return;
            const std::string upTo = "; waiting up to " + std::to_string(seconds) +
                                     (seconds == 1 ? " second" : " seconds");
            io.err << Program << ": " << HolderText(holder)
                   << (holder.known && holder.exclusive
                           ? " is writing into " + Shown(directory) + upTo + " for it to finish"
                           : " holds the lock of " + Shown(directory) + upTo + " for it to let go")
                   << "\n";
        }};
}

std::string Written(const fs::path& directory, const std::string& name, const PairNames& names,
                    int homes) {
    return name + ": " + std::to_string(homes) + (homes == 1 ? " home" : " homes") +
           " written to " + Shown(directory / names.home) + " and " +
           Shown(directory / names.index) + "\n";
}

}  // namespace

std::string OpenDestination(Io& io, const fs::path& directory, const std::string& name,
                            DatabaseWriter& writer) {
    const platform::MaybeProblem problem =
        writer.Open(directory.string(), LockWaitOf(io, directory));
    if (problem && (problem->kind == platform::ProblemKind::Missing ||
                    problem->kind == platform::ProblemKind::NotADirectory))
        return "no directory " + Shown(directory) + "; nothing written";
    if (problem) return "cannot write into " + Shown(directory) + ": " + problem->text;
    for (const std::string& done : writer.Recover(name)) io.err << Program << ": " << done << "\n";
    return {};
}

std::string WriteProblem(const DatabaseWriter& writer, const std::string& name, bool force) {
    const PairNames names = writer.Names(name);
    if (!names.existing.empty() && !force) {
        return ShownText(names.existing.front()) +
               " already exists; add --force to replace it (nothing written)";
    }
    return {};
}

int WriteDatabase(Io& io, DatabaseWriter& writer, const fs::path& directory,
                  const std::string& name, const ListingHeader& header,
                  const std::vector<ListingHome>& homes) {
    std::string problem = writer.Start(name);
    for (std::size_t i = 0; problem.empty() && i < homes.size(); ++i) {
        if (!writer.Add(homes[i])) problem = "cannot write the new files";
    }
    if (problem.empty()) problem = writer.Finish(header);
    if (!problem.empty()) return DataError(io, problem + "; nothing written");
    io.out << Written(directory, name, writer.Names(name), writer.HomesAdded());
    return ExitSuccess;
}

int BuildFromSource(Io& io, const Arguments& arguments, const NewDatabase& database,
                    const ReadOptions& options, const SourceToRead& source) {
    const fs::path directory = arguments.Value("--out").value_or(".");
    const std::string& name = database.name;
    DatabaseWriter writer;
    std::string problem = OpenDestination(io, directory, name, writer);
    if (problem.empty()) problem = WriteProblem(writer, name, arguments.force);
    if (problem.empty()) problem = writer.Start(name);
    if (!problem.empty()) return DataError(io, problem);

    bool writeFailed = false;
    std::int64_t offset = 0;
    const platform::safe_files::File& file = *source.file;
    const ByteSource bytes = [&](std::span<char> buffer) {
        const std::int64_t got = file.ReadAt(offset, buffer);
        if (got > 0) offset += got;
        return got;
    };
    ListingReport report;
    {
        ProgressLine progress(io.err, io.progress, "building " + name);
        const std::string ofText =
            source.origin == SourceOrigin::Feed ? "the pages" : ShownText(source.name);
        long long homes = 0;
        report = source.read(
            {source.name, bytes, source.origin},
            [&](ListingHome&& home) {
                if (!writeFailed && !writer.Add(home)) writeFailed = true;
                progress.UpdateShare(
                    ++homes, source.size > 0 ? double(offset) / double(source.size) : 1, ofText);
            },
            options);
    }
    if (report.errors.empty() && report.homes == 0) report.errors.push_back(source.noHomes);
    for (const std::string& warning : report.warnings) io.err << warning << "\n";
    for (const std::string& line : report.summary) io.err << line << "\n";
    for (const std::string& error : report.errors) io.err << error << "\n";
    if (!report.errors.empty()) return DataError(io, "nothing written");
    problem =
        writeFailed ? std::string("cannot write the new files") : writer.Finish(database.header);
    if (!problem.empty()) return DataError(io, problem + "; nothing written");
    io.out << Written(directory, name, writer.Names(name), writer.HomesAdded());
    return ExitSuccess;
}

}  // namespace mkdb
