// The colour question on-line, and the terminal's abilities standing in for the display adapter
// off-line.
#include "frame/display_setup.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/system/environment.h"
#include "screen/run_mode.h"
#include "screen/screen.h"

namespace frame {
namespace {

// Settles screen::State.monitorKind, which DisplaySetUp sets in one of two ways. On-line,
// AskAboutColour takes it from the caller's key; off-line, DetectAdapter derives an adapter code
// from State.currentDisplayFacts and the code is mapped to colour or mono. Those facts must
// therefore be stored, as ReadDisplayFacts returns them, before DisplaySetUp runs.
constexpr std::int16_t MonochromeAdapter = 0;
constexpr std::int16_t VgaAdapter = 3;

// Terminal types of the classic monochrome terminals (also with a suffix such as "-am").
constexpr std::array<std::string_view, 14> MonochromeTypes{
    "dumb",  "unknown", "vt52",   "vt100", "vt102", "vt220",  "vt320",
    "vt420", "adm3a",   "tvi925", "wy50",  "wy60",  "hz1500", "tek4014"};

// Suffixes that name a terminal's monochrome form.
constexpr std::array<std::string_view, 2> MonochromeSuffixes{"-mono", "-m"};

// The length is tested first: with a longer suffix the unsigned subtraction would wrap and substr
// would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// There is no default answer: any key but Y or N shows a hint, waits for a key, clears both lines
// and asks again.
void AskAboutColour() {
    for (;;) {
        screen::WriteAt(12, 20, "Do you have a color monitor Y or N");
        const screen::Key key = screen::WaitForKey();
        if (key.IsLetter('Y')) {
            screen::State.monitorKind = screen::Monitor::Color;
            break;
        }
        if (key.IsLetter('N')) {
            screen::State.monitorKind = screen::Monitor::Mono;
            break;
        }
        screen::WriteAt(14, 20, "Please press Y or N");
        screen::WaitAnyKey();
        screen::WriteBlanks(14, 20, 19);
        screen::WriteBlanks(12, 20, 35);
    }
    screen::WriteBlanks(12, 20, 35);
}

}  // namespace

// Suffixes are tried on the whole name first, so "xterm-mono" is monochrome although "xterm" is
// not in the list. Case matters in both tests.
bool MonochromeTerminalType(const std::string& term) {
    const std::string_view type = term;
    for (std::string_view suffix : MonochromeSuffixes) {
        if (EndsWith(type, suffix)) return true;
    }
    // Cut at the first '-', so "vt100-am" is looked up as "vt100"; without one, find gives npos
    // and the whole name is kept.
    const std::string_view base = type.substr(0, type.find('-'));
    for (std::string_view mono : MonochromeTypes) {
        if (base == mono) return true;
    }
    return false;
}

DisplayFacts ReadDisplayFacts(const Settings& settings, int columns) {
    DisplayFacts facts;
    facts.choice = settings.display;
    const std::optional<std::string> noColor = platform::environment::Value("NO_COLOR");
    // A variable that is set but empty counts as not set, here and for TERM below.
    facts.noColorSet = noColor && !noColor->empty();
    const std::optional<std::string> term = platform::environment::Value("TERM");
    facts.termSet = term && !term->empty();
    facts.term = facts.termSet ? *term : "";
    facts.columns = columns;
    return facts;
}

void DetectAdapter(std::int16_t& adapterCode, std::uint8_t& columns) {
    const DisplayFacts& facts = State.currentDisplayFacts;
    // Capped before the narrowing cast, which would otherwise turn 300 columns into 44.
    columns = static_cast<std::uint8_t>(facts.columns > 255 ? 255 : facts.columns);
    bool colour;
    switch (facts.choice) {
        case DisplayChoice::Color:
            colour = true;
            break;
        case DisplayChoice::Mono:
            colour = false;
            break;
        default:
            // Without an explicit choice, colour needs all three conditions; an explicit one
            // overrules even NO_COLOR.
            colour = !facts.noColorSet && facts.termSet && !MonochromeTerminalType(facts.term);
    }
    adapterCode = colour ? VgaAdapter : MonochromeAdapter;
}

void DisplaySetUp() {
    if (screen::IsOnline()) {
        AskAboutColour();
        return;
    }
    std::int16_t adapterCode = 0;
    std::uint8_t columns = 0;
    DetectAdapter(adapterCode, columns);
    screen::State.monitorKind =
        (adapterCode >= 1 && adapterCode <= 3) ? screen::Monitor::Color : screen::Monitor::Mono;
}

}  // namespace frame
