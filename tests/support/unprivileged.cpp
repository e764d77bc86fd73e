// Running a test's work as user "nobody" when the tests run as root.
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Runs a test's work without root's rights. As root, GiveToUnprivilegedUser hands the files over
// first, then AsUnprivilegedUser forks a child that becomes that account and sends the work's text
// back through a pipe. What the work changes in memory stays in the child.
struct Account {
    uid_t uid;
    gid_t gid;
};

Account Nobody() {
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr) return {65534, 65534};
    return {entry->pw_uid, entry->pw_gid};
}

}  // namespace

bool RunningAsRoot() { return geteuid() == 0; }

void GiveToUnprivilegedUser(const std::filesystem::path& directory) {
    if (!RunningAsRoot()) return;
    const Account nobody = Nobody();
    std::error_code ignored;
    (void)lchown(directory.c_str(), nobody.uid, nobody.gid);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored)) {
        (void)lchown(entry.path().c_str(), nobody.uid, nobody.gid);
    }
}

std::string AsUnprivilegedUser(const std::function<std::string()>& work) {
    if (!RunningAsRoot()) return work();
    int ends[2];
    if (pipe(ends) != 0) return "child: no pipe";
    const pid_t child = fork();
    if (child < 0) return "child: no fork";
    if (child == 0) {
        close(ends[0]);
        const Account nobody = Nobody();
        std::string result;
        // The order matters: changing groups needs root's rights, which setuid gives up.
        if (setgroups(0, nullptr) != 0 || setgid(nobody.gid) != 0 || setuid(nobody.uid) != 0) {
            result = "child: cannot become nobody";
        } else {
            result = work();
        }
        for (std::size_t at = 0; at < result.size();) {
            const ssize_t written = write(ends[1], result.data() + at, result.size() - at);
            if (written <= 0) break;
            at += static_cast<std::size_t>(written);
        }
        // _exit skips the exit handlers and buffered output the child inherited from the test
        // process.
        _exit(0);
    }
    // While the parent held this end open, its read loop would never see end of file.
    close(ends[1]);
    std::string result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(ends[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(count));
    }
    close(ends[0]);
    int status = 0;
    // Wait only after draining the pipe, since a long result would block the child's write until
    // someone reads.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child: ended badly";
    return result;
}

}  // namespace testsupport
