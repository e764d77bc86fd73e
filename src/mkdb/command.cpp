// The messages of kestrova-mkdb's commands: how a wrong command line and bad input are told.
#include "mkdb/command.h"

#include "mkdb/mkdb_commands.h"
#include "mkdb/shown_text.h"
#include "platform/system/options.h"

namespace mkdb {

int UsageError(Io& io, std::string_view problem) {
    io.err << platform::options::CommandLineErrorText(Program, problem);
    return ExitUsageError;
}

int DataError(Io& io, std::string_view problem) {
    io.err << Program << ": " << problem << "\n";
    return ExitDataError;
}

std::string Shown(const std::filesystem::path& path) {
    return ShownText(path.lexically_normal().string());
}

}  // namespace mkdb
