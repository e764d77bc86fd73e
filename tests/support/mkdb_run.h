// Test helper for kestrova-mkdb's commands: runs one command line in-process and keeps its
// exit status and what it wrote to standard output and standard error.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "mkdb/mkdb_commands.h"

namespace testsupport {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = mkdb::RunMkdb(arguments, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace testsupport
