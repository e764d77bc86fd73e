// kestrova-mkdb: makes listing databases from CSV files of homes, writes the sample databases
// and checks databases; `kestrova-mkdb --help` tells how.
#include <iostream>
#include <string>
#include <vector>

#include "mkdb/mkdb_commands.h"
#include "platform/system/safe_files.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return mkdb::RunMkdb(arguments, std::cout, std::cerr,
                         platform::safe_files::StandardErrorIsTerminal());
}
