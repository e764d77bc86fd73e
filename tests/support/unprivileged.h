// Cases that need a user without root's rights (root may write into any directory): the work is
// run in a child process as user "nobody" when the tests run as root, as the user itself
// otherwise, so that such a case runs wherever the tests do instead of skipping itself.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// True when the tests run as root (the cases below then switch to user "nobody").
bool RunningAsRoot();

// Gives the directory and everything in it to user "nobody" when running as root (so that user
// may read it); nothing otherwise.
void GiveToUnprivilegedUser(const std::filesystem::path& directory);

// Runs `work` as an unprivileged user and returns the text it returned; as root in a child
// process as user "nobody" (whose failures come back as the text "child: ...").
std::string AsUnprivilegedUser(const std::function<std::string()>& work);

}  // namespace testsupport
