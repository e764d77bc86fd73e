// What a real clear costs: a whole off-line session on the sample databases, rendered once as
// the terminal is sent it (each cleared screen a clear and its cells) and once as changes only,
// with the bytes of every screen that began with a clear compared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/settings.h"
#include "mkdb/mkdb_commands.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"

namespace {

namespace fs = std::filesystem;
using platform::ScreenSnapshot;
using platform::terminal::Encoding;
using platform::terminal::Renderer;

using platform::keyboard::Key;

const Key Enter = Key::Enter;
const Key Esc = Key::Esc;
const Key Down = Key::Down;

// Opening screen, database menu, main screen, the bedrooms editor, a search of the first
// database (2,000 homes: its two polls of the keyboard take a key of the script each, "k"), the
// view menu, both pages of the long view, and back out through the view menu, the main screen
// and the database menu.
const std::deque<Key> SessionKeys = {Key::Char('x'),
                                     Enter,
                                     Key::Char('3'),
                                     Key::Char('R'),
                                     Key::Char('R'),
                                     Key::Char('R'),
                                     Enter,
                                     Enter,
                                     Key::Char('k'),
                                     Key::Char('k'),
                                     Key::Char('x'),
                                     Down,
                                     Enter,
                                     Key::Char('L'),
                                     Key::Char('O'),
                                     Esc,
                                     Key::Char('Q'),
                                     Esc,
                                     Esc};

// The screens of the session as they are at each key wait, made once in a scratch directory.
std::vector<ScreenSnapshot> SessionScreens() {
    char pattern[] = "/tmp/kestrova-screens-XXXXXX";
    const fs::path directory = ::mkdtemp(pattern);
    std::ostringstream out, err;
    const std::vector<std::string> arguments{"samples", directory.string()};
    if (mkdb::RunMkdb(arguments, out, err) != 0) {
        std::fprintf(stderr, "cannot write the sample databases: %s\n", err.str().c_str());
        std::exit(1);
    }
    const fs::path before = fs::current_path();
    fs::current_path(directory);
    std::vector<ScreenSnapshot> screens;
    frame::Settings settings;
    settings.display = frame::DisplayChoice::Color;
    frame::RunKestrovaHeadless(settings, SessionKeys,
                               [&screens] { screens.push_back(platform::TakeSnapshot()); });
    fs::current_path(before);
    fs::remove_all(directory);
    return screens;
}

struct Totals {
    double clearedScreens = 0;
    double withClear = 0;     // the clear and the screen's cells, as sent
    double changesOnly = 0;   // what the changes from the screen before would have cost
    double freshRepaint = 0;  // a first frame of the same screen
};

Totals Measure(const std::vector<ScreenSnapshot>& screens, Encoding encoding) {
    Totals totals;
    Renderer sent(encoding);
    Renderer changes(encoding);
    std::uint64_t clears = 0;
    for (const ScreenSnapshot& screen : screens) {
        ScreenSnapshot unclear = screen;
        unclear.clears = 0;
        const std::size_t sentBytes = sent.Render(screen).size();
        const std::size_t changeBytes = changes.Render(unclear).size();
        if (screen.clears == clears) continue;
        clears = screen.clears;
        totals.clearedScreens += 1;
        totals.withClear += static_cast<double>(sentBytes);
        totals.changesOnly += static_cast<double>(changeBytes);
        Renderer fresh(encoding);
        totals.freshRepaint += static_cast<double>(fresh.Render(unclear).size());
    }
    return totals;
}

void BM_ClearedScreenBytes(benchmark::State& state) {
    static const std::vector<ScreenSnapshot> screens = SessionScreens();
    const Encoding encoding = state.range(0) == 0 ? Encoding::Utf8 : Encoding::Cp437;
    Totals totals;
    for (auto _ : state) {
        totals = Measure(screens, encoding);
        benchmark::DoNotOptimize(totals);
    }
    const double n = totals.clearedScreens;
    state.counters["cleared_screens"] = n;
    state.counters["bytes_with_clear"] = totals.withClear / n;
    state.counters["bytes_changes_only"] = totals.changesOnly / n;
    state.counters["bytes_first_frame"] = totals.freshRepaint / n;
    state.counters["extra_per_screen"] = (totals.withClear - totals.changesOnly) / n;
    state.SetLabel(encoding == Encoding::Utf8 ? "utf8" : "cp437");
}
BENCHMARK(BM_ClearedScreenBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
