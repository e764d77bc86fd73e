// The database writer's steps. Both new files are written and synced under hidden names with
// random letters; then a swap marker naming them is put in place (the point of no return);
// then the index and the home file are renamed over the old pair and the marker removed. A
// writer finding a marker finishes those renames; one finding hidden files without a marker
// removes them, and the old pair was never touched.
#include "mkdb/database_writer.h"

#include <algorithm>
#include <cerrno>

#include "database/swap_marker.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

using platform::ascii_text::UpperAscii;

using platform::safe_files::EntryKind;

namespace {

// A new file's buffer is written out once it holds this many bytes, which keeps memory small
// however many homes are added.
constexpr std::size_t FlushBytes = 256 * 1024;

using database::NewFilePrefix;
using database::SwapMarkerName;

// Whether `file` is one that a writer of `name` makes and may therefore remove: a new file
// or marker of an unfinished run, or a temporary of the builder's earlier versions.
bool IsLeftover(const std::string& name, const std::string& file) {
    // The dot after the name keeps other databases out: for TOWN the prefix is ".TOWN.", which a
    // file beginning ".TOWNS." does not match.
    const std::string prefix = "." + name + ".";
    if (!file.starts_with(prefix)) return false;
    const std::string_view rest = std::string_view(file).substr(prefix.size());
    for (std::string_view kind : {"HMS.new-", "DAT.new-", "swap.new-"}) {
        if (rest.starts_with(kind)) return true;
    }
    return rest == "HMS.partial" || rest == "DAT.partial" || rest == "DAT.previous";
}

std::string KindProblem(EntryKind kind) {
    return kind == EntryKind::Directory ? "a directory" : "not a file";
}

// OtherOwner falls to the empty default because LeftAloneText words that case itself, with the
// owner's name.
std::string DistrustText(database::Distrust why) {
    switch (why) {
        case database::Distrust::NotAFile:
            return "it is not a regular file";
        case database::Distrust::OthersMayWrite:
            return "other users may write to it";
        default:
            return {};
    }
}

}  // namespace

// Each name starts in its canonical form and is replaced only by an entry that differs in case.
// For TOWN in a directory holding just town.dat, the index is town.dat, the home TOWN.HMS, and
// `existing` lists town.dat alone.
PairNames PairNamesIn(const platform::safe_files::Directory& directory, const std::string& name) {
    PairNames names{name + ".HMS", name + ".DAT", {}};
    // An existing file keeps its own spelling.
    const std::vector<std::string> entries = directory.Names();
    for (std::string* wanted : {&names.home, &names.index}) {
        const std::string canonical = *wanted;
        // An exact match wins over one that differs only in case, so with both present the
        // canonical file is the one used.
        if (std::find(entries.begin(), entries.end(), canonical) == entries.end()) {
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
                return UpperAscii(entry) == UpperAscii(canonical);
            });
            // Nothing there yet: the canonical name stays for the new file and is not listed as
            // existing.
            if (found == entries.end()) continue;
            *wanted = *found;
        }
        names.existing.push_back(*wanted);
    }
    return names;
}

// Gives as much as is known, from "another process" down to "process 41 (sort, user root)"; an
// empty program or user is left out along with its punctuation.
std::string HolderText(const platform::safe_files::LockHolder& holder) {
    if (!holder.known) return "another process";
    const std::string process = "process " + std::to_string(holder.process);
    const std::string user = holder.user.empty() ? std::string() : "user " + holder.user;
    if (holder.program == "kestrova-mkdb")
        return "another kestrova-mkdb (" + process + (user.empty() ? "" : ", " + user) + ")";
    if (holder.program.empty()) return process + (user.empty() ? "" : " (" + user + ")");
    return process + " (" + holder.program + (user.empty() ? "" : ", " + user) + ")";
}

std::string LeftAloneText(const database::LeftAlone& file) {
    const std::string why = file.why == database::Distrust::OtherOwner
                                ? "it belongs to user " +
                                      platform::safe_files::UserName(file.facts.owner) +
                                      ", not to the directory's owner or to you"
                                : DistrustText(file.why);
    return ShownText(file.name) + " alone: " + why;
}

// The view's functions keep a pointer to `directory`, so the directory must outlive the view and
// stay where it is in memory.
database::DirectoryView ViewOf(const platform::safe_files::Directory& directory) {
    const platform::safe_files::Directory* seen = &directory;
    return {[seen](const std::string& name) { return seen->Facts(name); },
            [seen](const std::string& name) -> std::optional<std::string> {
                platform::safe_files::OpenedFile opened = seen->OpenForReading(name);
                // The size is tested before the text is allocated, so a large file under a
                // marker's name is turned away unread.
                if (opened.problem ||
                    opened.size > static_cast<std::int64_t>(database::MostSwapMarkerBytes))
                    return std::nullopt;
                std::string text(static_cast<std::size_t>(opened.size), '\0');
                if (opened.file.ReadAt(0, text) != opened.size) return std::nullopt;
                return text;
            },
            {directory.OwnFacts().owner, platform::safe_files::RunningUser()}};
}

// A writer dropped halfway takes its hidden files with it. After the swap is marked started_ is
// false, and this does nothing.
DatabaseWriter::~DatabaseWriter() { Abandon(); }

// Lets an observer follow the run from step to step; without one the call has no effect.
void DatabaseWriter::Step(std::string_view step) const {
    if (observer) observer(step);
}

// Must succeed before any other call, as they all work in directory_. The lock is kept in a
// member, so it covers recovery, writing and the final renames.
platform::MaybeProblem DatabaseWriter::Open(const std::string& directory, const LockWait& wait) {
    using platform::safe_files::BuildLock;
    platform::MaybeProblem problem;
    lock_ = BuildLock();  // a directory opened before is let go first
    directoryName_ = directory;
    directory_ = platform::safe_files::Directory::Open(directory, problem);
    if (!directory_.IsOpen()) return problem;
    lock_ = BuildLock::Take(directory_, wait.seconds, wait.onWait);
    if (lock_.Result() == BuildLock::Outcome::Refused) return lock_.Problem();
    // The wait ran out. The message tells a holder known to be writing from one that merely has
    // the lock, and gives the number of seconds waited.
    if (lock_.Result() == BuildLock::Outcome::Busy) {
        const platform::safe_files::LockHolder& holder = lock_.Holder();
        const std::string after =
            " after " + std::to_string(wait.seconds) + (wait.seconds == 1 ? " second" : " seconds");
        return platform::Problem{
            platform::ProblemKind::Busy,
            HolderText(holder) +
                (holder.known && holder.exclusive ? " is still writing into it" + after
                                                  : " still holds its lock" + after) +
                " (--wait SECONDS waits longer)"};
    }
    return {};
}

PairNames DatabaseWriter::Names(const std::string& name) const {
    return PairNamesIn(directory_, name);
}

// The two moves come back index first, the order RollForward relies on when it names its steps. A
// marker that is unreadable, too long or malformed gives nothing, and Recover tells these apart no
// further.
std::optional<std::vector<std::pair<std::string, std::string>>> DatabaseWriter::ReadSwap(
    const std::string& name) const {
    platform::safe_files::OpenedFile opened = directory_.OpenForReading(SwapMarkerName(name));
    if (opened.problem || opened.size > static_cast<std::int64_t>(database::MostSwapMarkerBytes))
        return std::nullopt;
    std::string text(static_cast<std::size_t>(opened.size), '\0');
    if (opened.file.ReadAt(0, text) != opened.size) return std::nullopt;
    const std::optional<database::SwapMarker> marker = database::ParseSwapMarker(text, name);
    if (!marker) return std::nullopt;
    return std::vector<std::pair<std::string, std::string>>{{marker->indexFrom, marker->indexTo},
                                                            {marker->homeFrom, marker->homeTo}};
}

// Can be repeated after an interruption: a source that is missing has already been moved, so a
// second pass does only what is left. name_ must be set first, since it picks the marker to
// remove.
platform::MaybeProblem DatabaseWriter::RollForward(
    const std::vector<std::pair<std::string, std::string>>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const auto& [from, to] = moves[i];
        if (directory_.Kind(from) == EntryKind::Missing) continue;  // renamed already
        platform::MaybeProblem problem;
        // Returns with the marker still in place, so a later Recover can take up the remaining
        // renames.
        if (!directory_.Rename(from, to, problem))
            return platform::Problem{problem->kind, "cannot rename " + from + ": " + problem->text};
        Step(i == 0 ? "index in place" : "home in place");
    }
    // The renames must reach the disk before the marker goes. In the other order a crash could
    // leave a half-swapped pair with no marker to finish it from.
    directory_.Sync();
    directory_.Remove(SwapMarkerName(name_));
    directory_.Sync();
    return {};
}

// Returns how many entries were removed and adds a line to `done` for each one left alone.
// Directories and other kinds of entry are passed over even when their names match.
int DatabaseWriter::RemoveLeftovers(const std::string& name, const database::TrustedOwners& owners,
                                    std::vector<std::string>& done) {
    int removed = 0;
    for (const std::string& entry : directory_.Names()) {
        const EntryKind kind = directory_.Kind(entry);
        if (!IsLeftover(name, entry) || (kind != EntryKind::Regular && kind != EntryKind::Link))
            continue;
        const platform::EntryFacts facts = directory_.Facts(entry);
        const database::Distrust why = database::DistrustOf(facts, owners);
        // A link is removed, never followed, whoever made it; another user's file stays.
        if (kind == EntryKind::Regular && why != database::Distrust::None) {
            const std::string line = "left " + LeftAloneText({entry, facts, why});
            // Recover may already have reported this file while checking the marker, so the same
            // line is not added twice.
            if (std::find(done.begin(), done.end(), line) == done.end()) done.push_back(line);
            continue;
        }
        if (directory_.Remove(entry)) ++removed;
    }
    if (removed > 0) directory_.Sync();
    return removed;
}

// Belongs before Start: the hidden files Start makes have the names of leftovers and would be
// removed here. The returned lines tell the user what was done or left alone.
std::vector<std::string> DatabaseWriter::Recover(const std::string& name) {
    std::vector<std::string> done;
    name_ = name;
    const database::TrustedOwners owners{directory_.OwnFacts().owner,
                                         platform::safe_files::RunningUser()};
    // A file that is not there passes, because a move whose source is gone was already carried
    // out. One that is there and distrusted is reported as it is refused.
    const auto trusted = [&](const std::string& file) {
        const platform::EntryFacts facts = directory_.Facts(file);
        const database::Distrust why = database::DistrustOf(facts, owners);
        if (facts.present && why != database::Distrust::None)
            done.push_back("left " + LeftAloneText({file, facts, why}));
        return !facts.present || why == database::Distrust::None;
    };
    const std::string marker = SwapMarkerName(name);
    const EntryKind markerKind = directory_.Kind(marker);
    // A link is never a marker: removed, never followed, whoever made it.
    if (markerKind == EntryKind::Link && directory_.Remove(marker)) {
        done.push_back("removed " + marker + ", which was not a swap marker");
    } else if (markerKind != EntryKind::Missing && trusted(marker)) {
        const auto moves = ReadSwap(name);
        bool obeyed = false;
        if (moves) {
            obeyed = true;
            // trusted() stands first so that it runs for both files and reports each; with the
            // operands exchanged, a refused first file would hide the second.
            for (const auto& move : *moves) obeyed = trusted(move.first) && obeyed;
        }
        if (obeyed) {
            if (const platform::MaybeProblem problem = RollForward(*moves)) {
                done.push_back("could not finish putting in place the " + name +
                               " pair an earlier run wrote: " + problem->text);
                // Leaves before the leftovers are cleared: the new files not yet renamed look like
                // leftovers, and removing them would destroy what the marker still needs.
                return done;
            }
            done.push_back("finished putting in place the " + name +
                           " pair that an earlier run had written");
        } else if (!moves && directory_.Remove(marker)) {
            done.push_back("removed " + marker + ", which was not a swap marker");
        }
    }
    const int removed = RemoveLeftovers(name, owners, done);
    if (removed > 0) {
        done.push_back("removed " + std::to_string(removed) + (removed == 1 ? " file" : " files") +
                       " that an earlier run of " + name + " left unfinished");
    }
    return done;
}

// Targets are checked before anything is created, so a directory standing where the database
// should go leaves no hidden files behind.
platform::MaybeProblem DatabaseWriter::Start(const std::string& name) {
    name_ = name;
    names_ = Names(name);
    for (const std::string& target : {names_.home, names_.index}) {
        const EntryKind kind = directory_.Kind(target);
        if (kind == EntryKind::Directory || kind == EntryKind::Other)
            return platform::Problem{
                platform::ProblemKind::Exists,
                target + " is " + KindProblem(kind) + ", so no database can go there"};
    }
    home_ = NewFile{};
    index_ = NewFile{};
    platform::MaybeProblem problem;
    home_.file = directory_.CreateUnique(NewFilePrefix(name, "HMS"), home_.name, problem);
    if (!home_.file.IsOpen())
        return platform::Problem{problem->kind, "cannot make a new file: " + problem->text};
    index_.file = directory_.CreateUnique(NewFilePrefix(name, "DAT"), index_.name, problem);
    // Set before the index file is tested: if only the home file could be made, Abandon still has
    // to remove it.
    started_ = true;
    if (!index_.file.IsOpen())
        return platform::Problem{problem->kind, "cannot make a new file: " + problem->text};
    homes_ = 0;
    // The header is written again at the end, with the number of homes.
    if (!Append(home_, PackHeader(ListingHeader{}, 0)) ||
        !Append(index_, std::string(database::IndexRecordLength, '\0')))
        return platform::SystemProblem(errno, "cannot write the new files");
    Step("files begun");
    return {};
}

// The buffer is cleared only after the whole write succeeded; `written` counts what has left it.
bool DatabaseWriter::Flush(NewFile& file) {
    if (!file.file.WriteAll(file.buffer)) return false;
    file.written += static_cast<std::int64_t>(file.buffer.size());
    file.buffer.clear();
    return true;
}

// The bytes are buffered first, so a false result means that a flush failed, not that they were
// refused.
bool DatabaseWriter::Append(NewFile& file, std::string_view bytes) {
    file.buffer.append(bytes);
    return file.buffer.size() < FlushBytes || Flush(file);
}

// One record goes to each file per call, which keeps record numbers paired. After a failure the
// two files may differ in length, so the caller must give up the run, not go on adding.
bool DatabaseWriter::Add(const ListingHome& home) {
    if (!Append(home_, PackHome(home)) || !Append(index_, PackIndex(home.index))) return false;
    ++homes_;
    return true;
}

platform::MaybeProblem DatabaseWriter::FinishFile(NewFile& file, std::string_view header) {
    // The order matters: the flush puts the placeholder header in the file if it was still
    // buffered, and only then is the real one written over it at offset 0. Sync comes before close
    // so the bytes are on disk before any marker names the file.
    if (!Flush(file) || (!header.empty() && !file.file.WriteAt(0, header)) || !file.file.Sync() ||
        !file.file.Close())
        return platform::SystemProblem(
            errno, "cannot write the new files: " + platform::safe_files::LastErrorText());
    return {};
}

// The marker is written under a temporary name and renamed when complete, so a reader finds either
// a whole marker or none.
platform::MaybeProblem DatabaseWriter::MarkSwap() {
    platform::MaybeProblem problem;
    std::string temporary;
    platform::safe_files::File marker =
        directory_.CreateUnique("." + name_ + ".swap.new-", temporary, problem);
    if (!marker.IsOpen())
        return platform::Problem{problem->kind, "cannot make the swap marker: " + problem->text};
    const std::string text =
        database::FormatSwapMarker({index_.name, names_.index, home_.name, names_.home});
    // The last sync makes the marker's own name durable before any rename of the pair starts.
    if (!marker.WriteAll(text) || !marker.Sync() || !marker.Close() ||
        !directory_.Rename(temporary, SwapMarkerName(name_), problem) || !directory_.Sync()) {
        // Either name may hold the marker by now, depending on which step failed, so both are
        // removed. The caller then deletes the new files, and no marker may be left pointing at
        // them.
        directory_.Remove(temporary);
        directory_.Remove(SwapMarkerName(name_));
        return platform::Problem{platform::ProblemKind::InputOutput,
                                 "cannot write the swap marker"};
    }
    return {};
}

// Up to and including MarkSwap a failure undoes everything and the old pair stays. After it the
// run can only go forward.
platform::MaybeProblem DatabaseWriter::Finish(const ListingHeader& header) {
    platform::MaybeProblem problem = FinishFile(home_, PackHeader(header, homes_));
    // The empty header leaves the index file's first record as the zeros Start wrote.
    if (!problem) problem = FinishFile(index_, {});
    if (!problem) {
        Step("files written");
        problem = MarkSwap();
    }
    if (problem) {
        Abandon();
        return problem;
    }
    Step("swap marked");
    started_ = false;  // from here on the new pair is the database
    // The index goes first, matching the order ReadSwap gives to a later recovery.
    problem = RollForward({{index_.name, names_.index}, {home_.name, names_.home}});
    // No Abandon here: the marker names the new files, so they must stay for the next run to
    // finish the renames.
    if (problem) {
        problem->text += "; the next run of kestrova-mkdb finishes it";
        return problem;
    }
    Step("done");
    return {};
}

// Harmless to call twice or before Start, since started_ guards it. Finish and the destructor both
// come through here.
void DatabaseWriter::Abandon() {
    if (!started_) return;
    started_ = false;
    home_.file.Close();
    index_.file.Close();
    // A name is empty when its file was never made; the index file's is when its creation failed
    // in Start.
    if (!home_.name.empty()) directory_.Remove(home_.name);
    if (!index_.name.empty()) directory_.Remove(index_.name);
    directory_.Sync();
}

platform::MaybeProblem WritePair(const std::string& directory, const std::string& name,
                                 const ListingHeader& header,
                                 const std::vector<ListingHome>& homes) {
    DatabaseWriter writer;
    if (platform::MaybeProblem opened = writer.Open(directory)) return opened;
    // The recovery's report is dropped here; a caller who wants to show it has to use the writer
    // directly.
    writer.Recover(name);
    if (platform::MaybeProblem problem = writer.Start(name)) return problem;
    for (const ListingHome& home : homes) {
        // Returning destroys the writer, which removes the unfinished files through Abandon.
        if (!writer.Add(home)) return platform::SystemProblem(errno, "cannot write the new files");
    }
    return writer.Finish(header);
}

}  // namespace mkdb
