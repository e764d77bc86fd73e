// kestrova-samples OUTDIR: writes the sample listing databases (NAME.HMS and NAME.DAT pairs)
// into OUTDIR, creating it when missing. The files are the same on every run and machine.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sample_listings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova-samples OUTDIR\n");
        return 2;
    }
    const std::string directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "kestrova-samples: cannot create %s: %s\n", directory.c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const tools::SampleDatabase& database : tools::SampleDatabases) {
        if (!tools::WriteSampleDatabase(directory, database)) {
            std::fprintf(stderr, "kestrova-samples: cannot write %.*s in %s\n",
                         static_cast<int>(database.name.size()), database.name.data(),
                         directory.c_str());
            return 1;
        }
        std::printf("%.*s: %d homes\n", static_cast<int>(database.name.size()),
                    database.name.data(), database.homes);
    }
    return 0;
}
