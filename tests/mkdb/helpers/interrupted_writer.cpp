// A writer of one database that stops at a named step of writing its pair, for the tests of
// what a crash leaves: `interrupted_writer DIR NAME HOMES SEED STEP kill|pause SIGNALS`.
// With kill it dies there by SIGKILL (nothing of its own runs after); with pause it makes
// SIGNALS/reached (holding its process number) and waits (at most a minute) for SIGNALS/release
// before going on.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "mkdb/database_writer.h"
#include "mkdb/sample_listings.h"

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: interrupted_writer DIR NAME HOMES SEED STEP kill|pause SIGNALS\n";
        return 2;
    }
    const std::string directory = argv[1];
    const std::string name = argv[2];
    const mkdb::SampleDatabase sample{
        name,     std::stoi(argv[3]), "Helper", "Written by the helper", std::stoull(argv[4]),
        "141|142"};
    const std::string stop = argv[5];
    const bool kill = std::string(argv[6]) == "kill";
    const std::filesystem::path signals = argv[7];

    mkdb::DatabaseWriter writer;
    writer.observer = [&](std::string_view step) {
        if (step != stop) return;
        if (kill) std::raise(SIGKILL);
        std::ofstream(signals / "reached.new") << ::getpid() << "\n";
        std::filesystem::rename(signals / "reached.new", signals / "reached");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(signals / "release") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    platform::MaybeProblem problem = writer.Open(directory);
    if (!problem) writer.Recover(name);
    if (!problem) problem = writer.Start(name);
    for (const mkdb::ListingHome& home : mkdb::MakeSampleHomes(sample)) {
        if (!problem && !writer.Add(home)) problem = platform::Problem{{}, "cannot write"};
    }
    if (!problem) problem = writer.Finish(mkdb::SampleHeader(sample));
    if (problem) std::cerr << "interrupted_writer: " << problem->text << "\n";
    return problem ? 1 : 0;
}
