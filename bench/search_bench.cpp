// Benchmarks of the search: a full scan of a 32,767-record index with four items active against a
// plain read of the same file (and the floor of 64 KiB reads), the same search as SQL in SQLite,
// and the terminal bytes of a scan.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "criteria/main_menu.h"
#include "criteria/search_criteria.h"
#include "database/catalog.h"
#include "database/listing_files.h"
#include "mkdb/mkdb_commands.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "screen/clock.h"
#include "screen/screen.h"
#include "search/match_list.h"
#include "search/progress_screen.h"
#include "search/search.h"

#ifdef KESTROVA_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

namespace fs = std::filesystem;

// Records 2 to 32767: the most an index can hold.
constexpr int Homes = 32766;

// The four items of every benchmark, as the editors leave them.
constexpr std::int32_t PriceLow = 100000;
constexpr std::int32_t PriceHigh = 300000;
constexpr std::int16_t BedroomsChoice = 4;  // "3 Bedroom": bedrooms >= 3
constexpr std::int16_t BathsChoice = 3;     // "1.5": baths >= 2
constexpr std::int16_t GarageChoice = 2;    // garage size >= 1

// The sample database BIG (the one `kestrova-mkdb sample --name BIG --homes 32766 --seed 1`
// writes), made once in a scratch directory that is the current directory while the benchmarks
// run and removed at the end.
class BigDatabase {
  public:
    BigDatabase() {
        char pattern[] = "/tmp/kestrova-bench-XXXXXX";
        directory_ = ::mkdtemp(pattern);
        const std::vector<std::string> arguments{
            "sample", "--name", "BIG",   "--homes",          std::to_string(Homes),
            "--seed", "1",      "--out", directory_.string()};
        std::ostringstream out, err;
        if (mkdb::RunMkdb(arguments, out, err) != 0) {
            std::fprintf(stderr, "cannot write the sample database: %s\n", err.str().c_str());
            std::exit(1);
        }
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    ~BigDatabase() {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }
    static std::string IndexPath() { return "BIG.DAT"; }

  private:
    fs::path directory_;
    fs::path previous_;
};

BigDatabase& Database() {
    static BigDatabase database;
    return database;
}

// The program's state just before "Search Database For Matches": BIG open as the current
// database, the four items set, the main screen and the progress box drawn, the keyboard an
// empty pipe (a poll finds nothing, as when the caller types nothing).
class SearchSetup {
  public:
    SearchSetup() {
        Database();
        if (::pipe2(keys_, O_CLOEXEC) != 0) std::abort();
        platform::console::OpenHeadlessConsole({});
        platform::keyboard::AttachInput(keys_[0]);
        screen::State.monitorKind = screen::Monitor::Color;
        screen::PlaceClock(screen::NamedScreen::Off);
        platform::ResetVideo();
        OpenBig();
        SetFourItems();
        criteria::RedrawMainScreen();
        search::ShowSearchProgress();
    }
    ~SearchSetup() {
        database::CloseListingFiles();
        platform::keyboard::AttachScript({});
        ::close(keys_[0]);
        ::close(keys_[1]);
    }

  private:
    static void OpenBig() {
        database::State.databaseCatalog = database::Catalog{};
        database::CatalogEntry& entry = database::State.databaseCatalog.entries[1];
        entry.FileName = "BIG.HMS";
        entry.FileName.resize(12, ' ');
        database::State.databaseCatalog.count = 1;
        database::State.currentDatabase = 1;
        if (!database::OpenListingFiles(entry.FileName)) std::abort();
    }
    static void SetFourItems() {
        criteria::ResetCriteria();
        criteria::SearchCriteria& c = criteria::State.criteria;
        c.PriceMin = PriceLow;
        c.PriceMax = PriceHigh;
        c.ActiveFlags[criteria::PriceLowSlot] = c.ActiveFlags[criteria::PriceHighSlot] = true;
        c.BedroomsChoice = BedroomsChoice;
        c.ActiveFlags[criteria::BedroomsSlot] = true;
        c.BathsChoice = BathsChoice;
        c.ActiveFlags[criteria::BathsSlot] = true;
        c.GarageChoice = GarageChoice;
        c.ActiveFlags[criteria::GarageSlot] = true;
    }

    int keys_[2] = {-1, -1};
};

void PerRecord(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * Homes);
    // Seconds per record, shown with an SI prefix ("24.4n" is 24.4 ns).
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(Homes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The baseline: the index file read in order, 4 KiB at a time, each record's fields decoded and
// nothing else done with them.
void BM_PlainRead(benchmark::State& state) {
    Database();
    std::array<char, 4096> block;
    std::int64_t checksum = 0;
    for (auto _ : state) {
        const int fd = ::open(BigDatabase::IndexPath().c_str(), O_RDONLY | O_CLOEXEC);
        std::int32_t record = 1;
        ssize_t got;
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
            for (ssize_t at = 0; at + database::IndexRecordLength <= got;
                 at += database::IndexRecordLength, ++record) {
                if (record == 1) continue;
                const database::IndexRecord home = database::UnpackIndexRecord(block.data() + at);
                benchmark::DoNotOptimize(home);
                checksum += home.bedrooms;
            }
        }
        ::close(fd);
    }
    benchmark::DoNotOptimize(checksum);
    PerRecord(state);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);

// The floor of any scan: the index file read in order in 64 KiB blocks, one 16-bit field of
// each record added up (so that every block is looked at) and nothing else.
void BM_BlockReadFloor(benchmark::State& state) {
    Database();
    std::vector<char> block(64 * 1024);
    std::int64_t checksum = 0;
    for (auto _ : state) {
        const int fd = ::open(BigDatabase::IndexPath().c_str(), O_RDONLY | O_CLOEXEC);
        bool first = true;
        ssize_t got;
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
            for (ssize_t at = first ? database::IndexRecordLength : 0;
                 at + database::IndexRecordLength <= got; at += database::IndexRecordLength) {
                std::int16_t bedrooms;
                std::memcpy(&bedrooms, block.data() + at + 6, sizeof bedrooms);
                checksum += bedrooms;
            }
            first = false;
        }
        ::close(fd);
    }
    benchmark::DoNotOptimize(checksum);
    PerRecord(state);
}
BENCHMARK(BM_BlockReadFloor)->Unit(benchmark::kMicrosecond);

// The search as the program runs it: the scan with its counts on the progress screen, the
// keyboard polled, the headless terminal.
void BM_ScanIndex(benchmark::State& state) {
    SearchSetup setup;
    for (auto _ : state) search::ScanIndex();
    PerRecord(state);
    state.counters["matching_all"] = search::State.matchCounts[search::AllItemsEntry];
    state.counters["price_matches"] = search::State.matchCounts[criteria::PriceLowSlot];
}
BENCHMARK(BM_ScanIndex)->Unit(benchmark::kMicrosecond);

// The same scan with a real terminal attached (writing to /dev/null): what one full scan sends,
// starting from the freshly drawn progress screen.
void BM_ScanIndexToTerminal(benchmark::State& state) {
    SearchSetup setup;
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    platform::terminal::Attach(sink, platform::terminal::Encoding::Utf8, platform::ScreenRows);
    std::uint64_t bytes = 0;
    std::uint64_t mostBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search::ShowSearchProgress();
        platform::terminal::Flush();
        const std::uint64_t before = platform::terminal::BytesSent();
        state.ResumeTiming();
        search::ScanIndex();
        const std::uint64_t sent = platform::terminal::BytesSent() - before;
        bytes += sent;
        if (sent > mostBytes) mostBytes = sent;
    }
    platform::terminal::Detach();
    ::close(sink);
    PerRecord(state);
    state.counters["bytes_per_scan"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["most_bytes_per_scan"] = static_cast<double>(mostBytes);
}
BENCHMARK(BM_ScanIndexToTerminal)->Unit(benchmark::kMicrosecond);

#ifdef KESTROVA_BENCH_SQLITE

// The same homes in an in-memory SQLite table, one row per index record, keyed by record number,
// with an index on each searched column.
class SqliteHomes {
  public:
    SqliteHomes() {
        Database();
        sqlite3_open(":memory:", &db_);
        Exec(
            "CREATE TABLE homes (record INTEGER PRIMARY KEY, price INTEGER, area INTEGER, "
            "bedrooms INTEGER, baths REAL, squareFeet INTEGER, garageSize INTEGER, "
            "lotSize INTEGER, lotDescriptionA INTEGER, lotDescriptionB INTEGER, heatType "
            "INTEGER)");
        Load();
        Exec("CREATE INDEX homes_price ON homes(price)");
        Exec("CREATE INDEX homes_bedrooms ON homes(bedrooms)");
        Exec("CREATE INDEX homes_baths ON homes(baths)");
        Exec("CREATE INDEX homes_garage ON homes(garageSize)");
        Exec("ANALYZE");
    }
    ~SqliteHomes() { sqlite3_close(db_); }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(sql);
        return statement;
    }

  private:
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    void Fail(const char* sql) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db_));
        std::exit(1);
    }
    void Load() {
        Exec("BEGIN");
        sqlite3_stmt* insert = Prepare("INSERT INTO homes VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        database::IndexRecord home;
        database::OpenListingFiles("BIG.HMS");
        for (std::int32_t r = 2; database::ReadIndexRecord(r, home); ++r) {
            const double values[] = {double(r),
                                     double(home.price),
                                     double(home.area),
                                     double(home.bedrooms),
                                     double(home.baths),
                                     double(home.squareFeet),
                                     double(home.garageSize),
                                     double(home.lotSize),
                                     double(home.lotDescriptionA),
                                     double(home.lotDescriptionB),
                                     double(home.heatType)};
            for (int column = 0; column < 11; ++column) {
                if (column == 4) {
                    sqlite3_bind_double(insert, column + 1, values[column]);
                } else {
                    sqlite3_bind_int64(insert, column + 1, std::int64_t(values[column]));
                }
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        database::CloseListingFiles();
        sqlite3_finalize(insert);
        Exec("COMMIT");
    }

    sqlite3* db_ = nullptr;
};

SqliteHomes& Sqlite() {
    static SqliteHomes homes;
    return homes;
}

// Steps a statement to its end; returns the first column of the last row (a count) and gathers
// the first column of up to 8000 rows into `list` when given.
std::int64_t Run(sqlite3_stmt* statement, std::vector<std::int16_t>* list = nullptr) {
    std::int64_t last = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        last = sqlite3_column_int64(statement, 0);
        if (list != nullptr) list->push_back(static_cast<std::int16_t>(last));
    }
    sqlite3_reset(statement);
    return last;
}

constexpr const char* AllItems =
    "price BETWEEN 100000 AND 300000 AND bedrooms >= 3 AND baths >= 2 AND garageSize >= 1";

// As a user of SQL would ask it with the indexes: one COUNT per item, one for all items, and the
// record numbers of the first 8000 homes meeting all of them in record order.
void BM_SqliteIndexedQueries(benchmark::State& state) {
    SqliteHomes& homes = Sqlite();
    sqlite3_stmt* counts[] = {
        homes.Prepare("SELECT COUNT(*) FROM homes WHERE price BETWEEN 100000 AND 300000"),
        homes.Prepare("SELECT COUNT(*) FROM homes WHERE bedrooms >= 3"),
        homes.Prepare("SELECT COUNT(*) FROM homes WHERE baths >= 2"),
        homes.Prepare("SELECT COUNT(*) FROM homes WHERE garageSize >= 1"),
        homes.Prepare((std::string("SELECT COUNT(*) FROM homes WHERE ") + AllItems).c_str()),
    };
    sqlite3_stmt* list = homes.Prepare(
        (std::string("SELECT record FROM homes WHERE ") + AllItems + " ORDER BY record LIMIT 8000")
            .c_str());
    std::vector<std::int16_t> records;
    records.reserve(8000);
    std::int64_t all = 0;
    for (auto _ : state) {
        for (sqlite3_stmt* count : counts) all = Run(count);
        records.clear();
        Run(list, &records);
        benchmark::DoNotOptimize(records.data());
    }
    for (sqlite3_stmt* statement : counts) sqlite3_finalize(statement);
    sqlite3_finalize(list);
    PerRecord(state);
    state.counters["matching_all"] = static_cast<double>(all);
}
BENCHMARK(BM_SqliteIndexedQueries)->Unit(benchmark::kMicrosecond);

// The whole search in one pass of the table: every count in one aggregate, then the list.
void BM_SqliteOnePass(benchmark::State& state) {
    SqliteHomes& homes = Sqlite();
    sqlite3_stmt* counts = homes.Prepare(
        (std::string("SELECT SUM(price BETWEEN 100000 AND 300000), SUM(bedrooms >= 3), "
                     "SUM(baths >= 2), SUM(garageSize >= 1), SUM(") +
         AllItems + ") FROM homes")
            .c_str());
    sqlite3_stmt* list = homes.Prepare((std::string("SELECT record FROM homes NOT INDEXED WHERE ") +
                                        AllItems + " ORDER BY record LIMIT 8000")
                                           .c_str());
    std::vector<std::int16_t> records;
    records.reserve(8000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Run(counts));
        records.clear();
        Run(list, &records);
        benchmark::DoNotOptimize(records.data());
    }
    sqlite3_finalize(counts);
    sqlite3_finalize(list);
    PerRecord(state);
}
BENCHMARK(BM_SqliteOnePass)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace

BENCHMARK_MAIN();
