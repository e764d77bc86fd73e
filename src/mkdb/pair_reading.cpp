// Opening a database's pair for reading, for check and export.
#include "mkdb/pair_reading.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "database/pair_choice.h"

namespace mkdb {

namespace fs = std::filesystem;

// Chooses a pair, opens both files, then confirms that they are still the ones chosen; if a
// builder changed something meanwhile, it pauses and starts again. On success `database` holds
// both files open.
platform::MaybeProblem OpenPairForReading(Io& io, const fs::path& directory,
                                          const std::string& name, OpenDatabase& database) {
    using platform::Problem;
    using platform::ProblemKind;
    platform::MaybeProblem problem;
    database.directory = platform::safe_files::Directory::Open(directory.string(), problem);
    if (!database.directory.IsOpen())
        return Problem{problem->kind, "cannot read " + Shown(directory) + ": " + problem->text};
    database.names = PairNamesIn(database.directory, name);
    // Looks in the names listed when the directory was opened, so a missing file is reported by
    // name before any choice is tried.
    const auto exists = [&](const std::string& file) {
        return std::find(database.names.existing.begin(), database.names.existing.end(), file) !=
               database.names.existing.end();
    };
    if (!exists(database.names.home))
        return Problem{ProblemKind::Missing, "no " + name + ".HMS in " + Shown(directory)};
    if (!exists(database.names.index))
        return Problem{ProblemKind::Missing,
                       "no " + name + ".DAT beside " + Shown(directory / database.names.home)};
    const database::DirectoryView view = ViewOf(database.directory);
    // `waited` adds up the pauses only, not the time spent choosing and opening.
    for (int waited = 0;; waited += database::PairChoicePauseMilliseconds) {
        const database::PairChoice choice =
            database::ChoosePair(view, database.names.home, database.names.index, name);
        // Without a lock, the choice may rest on a directory that was changing. A problem counts
        // as real only if nothing changed since, or if the waiting time is used up.
        const bool changed = !database::Unchanged(view, choice);
        if (choice.problem && (!changed || waited >= database::PairChoiceMilliseconds))
            return Problem{choice.problem->kind, name + ": " + choice.problem->text};
        if (choice.problem) {
            // A marker gone or replaced while it was read is chosen by again.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(database::PairChoicePauseMilliseconds));
            continue;
        }
        database.home = database.directory.OpenForReading(choice.home);
        database.index = database.directory.OpenForReading(choice.index);
        const bool opened = !database.home.problem && !database.index.problem;
        // Opening both files is not enough: one could have been replaced between the choice and
        // the opening, giving halves of two different pairs. The facts of the open files are
        // compared with the choice.
        if (opened && database::StillAsChosen(view, choice, database.home.file.Facts(),
                                              database.index.file.Facts())) {
            // Reported only on success, so repeated attempts don't print the same lines again.
            for (const database::LeftAlone& file : choice.leftAlone)
                io.err << Program << ": left " << LeftAloneText(file) << "\n";
            return std::nullopt;
        }
        // The files failed to open although nothing changed, so waiting would not help.
        // `unreadable` sets this apart from a file that is absent; if both failed, the home file's
        // problem is given.
        if (!opened && database::Unchanged(view, choice)) {
            const bool home = database.home.problem.has_value();
            const Problem& unread = *(home ? database.home.problem : database.index.problem);
            database.unreadable = true;
            return Problem{unread.kind, "cannot read " +
                                            Shown(directory / (home ? choice.home : choice.index)) +
                                            ": " + unread.text};
        }
        // Reached when the pair kept changing between choice and opening.
        if (waited >= database::PairChoiceMilliseconds)
            return Problem{ProblemKind::Busy,
                           "cannot read " + Shown(directory) + ": a builder kept replacing " +
                               name + " for more than " +
                               std::to_string(database::PairChoiceMilliseconds / 1000) +
                               " seconds"};
        std::this_thread::sleep_for(
            std::chrono::milliseconds(database::PairChoicePauseMilliseconds));
    }
}

}  // namespace mkdb
