// Writing a listing database (NAME.HMS and NAME.DAT) into a directory that other users may also
// write into: one writer at a time per directory, new files under unpredictable names, and a
// pair replaced so that after a crash at any instant either the whole old pair or the whole
// new pair is found (the next writer finishes or undoes what a crash left).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/pair_choice.h"
#include "mkdb/listing_writer.h"
#include "platform/system/build_lock.h"
#include "platform/system/safe_files.h"

namespace mkdb {

// The file names of one database's pair in a directory.
struct PairNames {
    std::string home;
    std::string index;
    std::vector<std::string> existing;  // those of the two already there
};

// The names `name`'s pair has in `directory` (found without regard to letter case, as the
// program finds databases), or NAME.HMS and NAME.DAT.
PairNames PairNamesIn(const platform::safe_files::Directory& directory, const std::string& name);

// How long a writer waits for the directory's lock while another holds it, and what it says as
// the wait begins.
inline constexpr int DefaultLockWaitSeconds = 60;
struct LockWait {
    int seconds = DefaultLockWaitSeconds;
    std::function<void(const platform::safe_files::LockHolder&)> onWait;
};

// Who holds a lock, for messages: "another kestrova-mkdb (process 12, user ann)",
// "process 12 (flock, user ann)" or "another process".
std::string HolderText(const platform::safe_files::LockHolder& holder);

// What a file left alone is and why, for messages: ".NORTH.swap alone: it belongs to user ann,
// not to the directory's owner or to you".
std::string LeftAloneText(const database::LeftAlone& file);

// The directory as the pair chooser sees it.
database::DirectoryView ViewOf(const platform::safe_files::Directory& directory);

class DatabaseWriter {
  public:
    // Called at each named step of writing a pair; the builder sets none (tests stop a run
    // there): "files begun", "files written", "swap marked", "index in place", "home in place",
    // "done".
    using StepObserver = std::function<void(std::string_view step)>;

    DatabaseWriter() = default;
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    // Opens `directory` and takes its builders' lock, waiting as `wait` says while another
    // holds it. No problem on success; Busy when another builder kept the lock. The lock is held
    // until the writer goes (readers take none: they choose a pair and look again, see
    // database/pair_choice.h).
    platform::MaybeProblem Open(const std::string& directory, const LockWait& wait = {});
    // Finishes a replacement of database `name` that an earlier run left half done, or undoes
    // one that had not reached its point of no return, and removes files such a run left; a
    // marker or file that another user may have planted is left alone. Returns what was done
    // and what was left alone, one line each, for the operator.
    std::vector<std::string> Recover(const std::string& name);
    // The names `name`'s pair has here (found without regard to letter case, as the program
    // finds databases), or NAME.HMS and NAME.DAT.
    PairNames Names(const std::string& name) const;

    // Starts a new pair for `name` in new hidden files. No problem, or the problem (Exists
    // where a directory or other file not regular has the pair's name).
    platform::MaybeProblem Start(const std::string& name);
    // Adds one home to the new pair; false when it cannot be written.
    bool Add(const ListingHome& home);
    int HomesAdded() const { return homes_; }
    // Writes the header, makes both files durable and puts the pair in place of the old one.
    // No problem, or the problem (the old pair is then as it was, unless the problem says
    // otherwise).
    platform::MaybeProblem Finish(const ListingHeader& header);
    // Drops the new pair (also done when the writer goes unfinished).
    void Abandon();

    // The directory, for reading what is in it.
    const platform::safe_files::Directory& Directory() const { return directory_; }

    StepObserver observer;

  private:
    struct NewFile {
        platform::safe_files::File file;
        std::string name;
        std::string buffer;
        std::int64_t written = 0;
    };

    void Step(std::string_view step) const;
    bool Flush(NewFile& file);
    bool Append(NewFile& file, std::string_view bytes);
    platform::MaybeProblem FinishFile(NewFile& file, std::string_view header);
    platform::MaybeProblem MarkSwap();
    platform::MaybeProblem RollForward(
        const std::vector<std::pair<std::string, std::string>>& moves);
    std::optional<std::vector<std::pair<std::string, std::string>>> ReadSwap(
        const std::string& name) const;
    int RemoveLeftovers(const std::string& name, const database::TrustedOwners& owners,
                        std::vector<std::string>& done);

    platform::safe_files::Directory directory_;
    platform::safe_files::BuildLock lock_;
    std::string directoryName_;
    std::string name_;
    PairNames names_;
    NewFile home_;
    NewFile index_;
    int homes_ = 0;
    bool started_ = false;
};

// Writes `homes` as database `name` in `directory` with one DatabaseWriter: no problem, or the
// problem.
platform::MaybeProblem WritePair(const std::string& directory, const std::string& name,
                                 const ListingHeader& header,
                                 const std::vector<ListingHome>& homes);

}  // namespace mkdb
