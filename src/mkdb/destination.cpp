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
    // The callback runs later, inside Open, so it keeps its own copies of the directory and the
    // seconds; `io` is held by reference and must outlive the wait.
    const int seconds = io.lockWaitSeconds;
    return {
        seconds, [&io, directory, seconds](const platform::safe_files::LockHolder& holder) {
            // With a wait of 0 there is nothing to announce: a lock still held comes back from
            // Open as a Busy problem.
            if (seconds == 0) return;
            const std::string upTo = "; waiting up to " + std::to_string(seconds) +
                                     (seconds == 1 ? " second" : " seconds");
            // Only a known holder with an exclusive lock is said to be writing; a shared or
            // unknown holder gets the wording that claims no more than that the lock is held.
            io.err << Program << ": " << HolderText(holder)
                   << (holder.known && holder.exclusive
                           ? " is writing into " + Shown(directory) + upTo + " for it to finish"
                           : " holds the lock of " + Shown(directory) + upTo + " for it to let go")
                   << "\n";
        }};
}

// A home the writer could not add.
platform::Problem WriteFailure() {
    // Add answers only true or false, so the text can give no cause.
    return {platform::ProblemKind::InputOutput, "cannot write the new files"};
}

std::string Written(const fs::path& directory, const std::string& name, const PairNames& names,
                    int homes) {
    return name + ": " + std::to_string(homes) + (homes == 1 ? " home" : " homes") +
           " written to " + Shown(directory / names.home) + " and " +
           Shown(directory / names.index) + "\n";
}

// The directory locked, what an earlier run left put right.
platform::MaybeProblem OpenDestination(Io& io, const fs::path& directory, const std::string& name,
                                       DatabaseWriter& writer) {
    using platform::ProblemKind;
    // Only the text is reworded; the kind stays, so a caller can still tell Busy from Missing.
    if (platform::MaybeProblem problem =
            writer.Open(directory.string(), LockWaitOf(io, directory))) {
        problem->text =
            problem->kind == ProblemKind::Missing || problem->kind == ProblemKind::NotADirectory
                ? "no directory " + Shown(directory) + "; nothing written"
                : "cannot write into " + Shown(directory) + ": " + problem->text;
        return problem;
    }
    // Recovery needs the lock just taken, and its lines go to the error stream even when the run
    // is refused afterwards.
    for (const std::string& done : writer.Recover(name)) io.err << Program << ": " << done << "\n";
    return std::nullopt;
}

// Exists where the pair is there and not to be replaced.
platform::MaybeProblem WriteProblem(const DatabaseWriter& writer, const std::string& name,
                                    bool force) {
    // One file of the pair is enough to refuse: a lone NAME.HMS without its NAME.DAT still needs
    // --force.
    const PairNames names = writer.Names(name);
    if (!names.existing.empty() && !force) {
        return platform::Problem{
            platform::ProblemKind::Exists,
            ShownText(names.existing.front()) +
                " already exists; add --force to replace it (nothing written)"};
    }
    return std::nullopt;
}

}  // namespace

platform::MaybeProblem OpenForWriting(Io& io, const fs::path& directory, const std::string& name,
                                      bool force, DatabaseWriter& writer) {
    // Recovery comes before the check for an existing pair, since finishing or undoing an earlier
    // replacement can change which files are there.
    platform::MaybeProblem problem = OpenDestination(io, directory, name, writer);
    if (!problem) problem = WriteProblem(writer, name, force);
    return problem;
}

int WriteDatabase(Io& io, DatabaseWriter& writer, const fs::path& directory,
                  const std::string& name, const ListingHeader& header,
                  const std::vector<ListingHome>& homes) {
    // Start, Add and Finish share one `problem`, so the first failure skips the rest. The
    // unfinished pair then stays with the caller's writer, which drops it when abandoned or
    // destroyed.
    platform::MaybeProblem problem = writer.Start(name);
    for (std::size_t i = 0; !problem && i < homes.size(); ++i) {
        if (!writer.Add(homes[i])) problem = WriteFailure();
    }
    if (!problem) problem = writer.Finish(header);
    if (problem) return DataError(io, problem->text + "; nothing written");
    io.out << Written(directory, name, writer.Names(name), writer.HomesAdded());
    return ExitSuccess;
}

int BuildFromSource(Io& io, const Arguments& arguments, const NewDatabase& database,
                    const ReadOptions& options, const SourceToRead& source) {
    const fs::path directory = arguments.Value("--out").value_or(".");
    const std::string& name = database.name;
    // Local to the build, so any return before a successful Finish drops the new files and lets go
    // of the lock.
    DatabaseWriter writer;
    platform::MaybeProblem problem = OpenForWriting(io, directory, name, arguments.force, writer);
    if (!problem) problem = writer.Start(name);
    if (problem) return DataError(io, problem->text);

    // The callback that takes homes returns nothing, so a failed Add cannot tell the reader to
    // stop. The flag makes later homes be skipped while the reader runs on, and is looked at after
    // its errors.
    bool writeFailed = false;
    std::int64_t offset = 0;
    const platform::safe_files::File& file = *source.file;
    const ByteSource bytes = [&](std::span<char> buffer) {
        const std::int64_t got = file.ReadAt(offset, buffer);
        // Only a positive count moves the offset: after 4,096 bytes from 0 the next read starts at
        // 4,096. Zero or a negative result goes to the reader unchanged.
        if (got > 0) offset += got;
        return got;
    };
    ListingReport report;
    {
        // The inner block ends the progress line's life before the reports below go to the same
        // stream.
        ProgressLine progress(io.err, io.progress, "building " + name);
        const std::string ofText =
            source.origin == SourceOrigin::Feed ? "the pages" : ShownText(source.name);
        long long homes = 0;
        report = source.read(
            {source.name, bytes, source.origin},
            [&](ListingHome&& home) {
                if (!writeFailed && !writer.Add(home)) writeFailed = true;
                // The share counts bytes handed to the reader, not homes stored: 50,000 of 200,000
                // shows 0.25. A size of 0 counts as 1, which avoids dividing by zero.
                progress.UpdateShare(
                    ++homes, source.size > 0 ? double(offset) / double(source.size) : 1, ofText);
            },
            options);
    }
    // A source without homes is refused like a faulty one, so it cannot replace a pair with an
    // empty one; the message is added only when no other error explains it.
    if (report.errors.empty() && report.homes == 0) report.errors.push_back(source.noHomes);
    for (const std::string& warning : report.warnings) io.err << warning << "\n";
    for (const std::string& line : report.summary) io.err << line << "\n";
    for (const std::string& error : report.errors) io.err << error << "\n";
    // One error refuses the whole build, though homes may already be in the hidden files.
    if (!report.errors.empty()) return DataError(io, "nothing written");
    problem = writeFailed ? WriteFailure() : writer.Finish(database.header);
    if (problem) return DataError(io, problem->text + "; nothing written");
    // The names are looked up again after Finish, and the count is the writer's own, not the
    // reader's.
    io.out << Written(directory, name, writer.Names(name), writer.HomesAdded());
    return ExitSuccess;
}

}  // namespace mkdb
