// The differential screen check's driver: runs two builds of kestrova side by side on
// pseudo-terminals of 80x25 through the same keys and reports every screen, cursor or output
// that differs (screens read back through libvterm, as a terminal shows them).
//
//   screen_diff --old BIN --new BIN --data DIR --work DIR --walks FILE
//               [--random N] [--seed S] [--jobs N] [--key-timeout SECONDS] [--only TEXT]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;

// ---- Keys ----------------------------------------------------------------------------------

struct KeyName {
    std::string_view name;
    std::string_view bytes;
};

// What an xterm sends for each named key; any other token is typed as its own characters.
constexpr std::array<KeyName, 31> NamedKeys{{
    {"Enter", "\r"},
    {"Esc", "\x1b"},
    {"Up", "\x1b[A"},
    {"Down", "\x1b[B"},
    {"Right", "\x1b[C"},
    {"Left", "\x1b[D"},
    {"Home", "\x1b[H"},
    {"End", "\x1b[F"},
    {"PgUp", "\x1b[5~"},
    {"PgDn", "\x1b[6~"},
    {"Ins", "\x1b[2~"},
    {"Del", "\x1b[3~"},
    {"F1", "\x1bOP"},
    {"F2", "\x1bOQ"},
    {"F3", "\x1bOR"},
    {"F4", "\x1bOS"},
    {"F5", "\x1b[15~"},
    {"F10", "\x1b[21~"},
    {"F12", "\x1b[24~"},
    {"Tab", "\t"},
    {"BTab", "\x1b[Z"},
    {"BS", "\x7f"},
    {"Space", " "},
    {"C-j", "\n"},
    {"C-a", "\x01"},
    {"C-c", "\x03"},
    {"C-d", "\x04"},
    {"C-u", "\x15"},
    {"Hash", "#"},
    {"EscBracket", "\x1b["},
    {"Nul", std::string_view("\0", 1)},
}};

std::string OneKeyBytes(const std::string& token) {
    for (const KeyName& key : NamedKeys)
        if (key.name == token) return std::string(key.bytes);
    return token;
}

// A token is one key, or keys joined by "+" that are typed at once (typed ahead of the
// program: "Enter+x+Q" starts a search and stops it after its second home).
std::string KeyBytes(const std::string& token) {
    if (token.size() < 2 || token.find('+') == std::string::npos) return OneKeyBytes(token);
    std::string bytes;
    std::size_t start = 0;
    for (std::size_t plus; (plus = token.find('+', start)) != std::string::npos; start = plus + 1)
        bytes += OneKeyBytes(token.substr(start, plus - start));
    return bytes + OneKeyBytes(token.substr(start));
}

// ---- Sessions ------------------------------------------------------------------------------

// How a program is started: off-line with a colour choice, or on-line with a door file's
// security level and the answer to the colour question.
struct Variant {
    std::string_view name;
    bool online;
    bool colour;
    int level;  // on-line only
};

constexpr std::array<Variant, 6> Variants{{
    {"offline-colour", false, true, 0},
    {"offline-mono", false, false, 0},
    {"online-level10-colour", true, true, 10},
    {"online-level10-mono", true, false, 10},
    {"online-level30-colour", true, true, 30},
    {"online-level30-mono", true, false, 30},
}};

struct Session {
    std::string name;
    Variant variant;
    std::vector<std::string> keys;
};

// The keys that bring each variant from the start to the database menu; with `toggled`, a T
// there switches to the other command set for the rest of the session.
std::vector<std::string> Prologue(const Variant& variant, bool toggled) {
    std::vector<std::string> keys;
    if (variant.online) {
        keys = {variant.colour ? "Y" : "N", "x", "x"};
    } else {
        keys = {"x"};
    }
    if (toggled) keys.push_back("T");
    return keys;
}

struct Walk {
    std::string name;
    std::vector<std::string> keys;
};

// Walk file: "walk NAME" starts a walk, the key tokens follow on any number of lines, "#"
// starts a comment.
std::vector<Walk> ReadWalks(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the walks file " + path);
    std::vector<Walk> walks;
    std::string line;
    while (std::getline(in, line)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word == "walk") {
                walks.push_back({});
                words >> walks.back().name;
            } else if (walks.empty()) {
                throw std::runtime_error("a key before the first walk in " + path);
            } else {
                walks.back().keys.push_back(word);
            }
        }
    }
    return walks;
}

struct WeightedKey {
    std::string_view token;
    int weight;
};

// The keys of the seeded random sessions, weighted toward those that lead into screens; the
// ways out (ESC, B, Q) are rarer so that a session goes deep before it leaves.
constexpr std::array<WeightedKey, 40> RandomKeys{{
    {"Enter", 14}, {"Up", 6},   {"Down", 8}, {"Left", 4}, {"Right", 6}, {"Esc", 2}, {"U", 3},
    {"D", 4},      {"L", 3},    {"R", 4},    {"B", 2},    {"Q", 2},     {"T", 3},   {"C", 2},
    {"N", 4},      {"O", 3},    {"G", 2},    {"S", 4},    {"P", 2},     {"A", 1},   {"Y", 2},
    {"x", 2},      {"1", 3},    {"2", 2},    {"3", 3},    {"4", 2},     {"5", 2},   {"6", 2},
    {"7", 2},      {"8", 2},    {"9", 2},    {"H", 2},    {"F", 1},     {"d", 2},   {"s", 1},
    {"F1", 1},     {"PgDn", 1}, {"Home", 1}, {"Tab", 1},  {"C-j", 1},
}};

// Where a random session starts its random keys: on the database menu, or after a search of
// one of the databases, on the main menu, the view menu or the long view.
constexpr std::array<std::string_view, 5> RandomStarts{{
    "",
    "Enter 3 R Enter Enter x",
    "Down Enter 1 Down Enter Up Up Up Up Enter Enter Esc Enter x Down Enter",
    "Enter 4 R R Enter Enter x Down Enter L",
    "Down Down Enter Enter x 3 R Enter Enter x Down Enter S",
}};

Session RandomSession(unsigned long seed, int index) {
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(seed * 1000003u + static_cast<unsigned>(index)));
    const Variant& variant = Variants[random() % Variants.size()];
    Session session{"random-" + std::to_string(index) + "-" + std::string(variant.name), variant,
                    Prologue(variant, random() % 2 == 1)};
    std::istringstream start(std::string(RandomStarts[random() % RandomStarts.size()]));
    for (std::string token; start >> token;) session.keys.push_back(token);
    int total = 0;
    for (const WeightedKey& key : RandomKeys) total += key.weight;
    const int length = 30 + static_cast<int>(random() % 61);
    for (int i = 0; i < length; ++i) {
        int pick = static_cast<int>(random() % static_cast<unsigned>(total));
        for (const WeightedKey& key : RandomKeys) {
            if ((pick -= key.weight) < 0) {
                session.keys.emplace_back(key.token);
                break;
            }
        }
    }
    return session;
}

// ---- Screens -------------------------------------------------------------------------------

struct Cell {
    std::string text;  // UTF-8
    VTermColor fg{}, bg{};
    VTermScreenCellAttrs attrs{};
};

struct Screen {
    std::array<Cell, Rows * Columns> cells;
    int cursorRow = 0, cursorColumn = 0;
    bool cursorVisible = true;
    Cell& At(int row, int column) {
        return cells[static_cast<std::size_t>(row * Columns + column)];
    }
    const Cell& At(int row, int column) const {
        return cells[static_cast<std::size_t>(row * Columns + column)];
    }
};

std::string Utf8(std::uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool SameColour(const VTermColor& a, const VTermColor& b) {
    if (a.type != b.type) return false;
    if (VTERM_COLOR_IS_DEFAULT_FG(&a) || VTERM_COLOR_IS_DEFAULT_BG(&a)) return true;
    if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
    return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

std::string ColourName(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "default";
    if (VTERM_COLOR_IS_INDEXED(&c)) return std::to_string(c.indexed.idx);
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.rgb.red, c.rgb.green, c.rgb.blue);
    return text;
}

bool SameAttributes(const VTermScreenCellAttrs& a, const VTermScreenCellAttrs& b) {
    return a.bold == b.bold && a.underline == b.underline && a.italic == b.italic &&
           a.blink == b.blink && a.reverse == b.reverse && a.strike == b.strike && a.font == b.font;
}

bool SameCell(const Cell& a, const Cell& b) {
    return a.text == b.text && SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg) &&
           SameAttributes(a.attrs, b.attrs);
}

std::string DescribeCell(const Cell& c) {
    std::string out = "'" + c.text + "' fg " + ColourName(c.fg) + " bg " + ColourName(c.bg);
    if (c.attrs.bold) out += " bold";
    if (c.attrs.blink) out += " blink";
    if (c.attrs.reverse) out += " reverse";
    if (c.attrs.underline) out += " underline";
    if (c.attrs.italic) out += " italic";
    if (c.attrs.strike) out += " strike";
    return out;
}

// The on-screen clock ticks by itself, so the two programs show it a second apart: ten cells
// reading a 12-hour time ("hh:mm:ssam") at the same place on both screens have their digits and
// a/p masked. Colours, blink and every other cell are compared as they are.
bool ShowsClockAt(const Screen& screen, int row, int column) {
    constexpr std::string_view Shape = "99:99:99xm";
    for (int i = 0; i < 10; ++i) {
        const std::string& text = screen.At(row, column + i).text;
        if (text.size() != 1) return false;
        const char c = text[0];
        const char want = Shape[static_cast<std::size_t>(i)];
        const bool fits = want == '9'   ? (c >= '0' && c <= '9')
                          : want == 'x' ? (c == 'a' || c == 'p')
                                        : c == want;
        if (!fits) return false;
    }
    return true;
}

int MaskClocks(Screen& a, Screen& b) {
    int masked = 0;
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column + 10 <= Columns; ++column) {
            if (!ShowsClockAt(a, row, column) || !ShowsClockAt(b, row, column)) continue;
            for (int i : {0, 1, 3, 4, 6, 7, 8}) {
                a.At(row, column + i).text = "#";
                b.At(row, column + i).text = "#";
            }
            ++masked;
            column += 9;
        }
    }
    return masked;
}

struct Difference {
    bool any = false;
    std::string text;
};

std::string RowText(const Screen& screen, int row) {
    std::string out;
    for (int column = 0; column < Columns; ++column) {
        const std::string& text = screen.At(row, column).text;
        out += text.empty() ? " " : text;
    }
    return out;
}

// Both screens side by side, row by row, with a line of ^ under every cell that differs.
std::string ShowDifference(const Screen& oldScreen, const Screen& newScreen) {
    std::ostringstream out;
    std::vector<std::string> cellNotes;
    for (int row = 0; row < Rows; ++row) {
        std::string marks(Columns, ' ');
        bool differs = false;
        for (int column = 0; column < Columns; ++column) {
            const Cell& a = oldScreen.At(row, column);
            const Cell& b = newScreen.At(row, column);
            if (SameCell(a, b)) continue;
            marks[static_cast<std::size_t>(column)] = '^';
            differs = true;
            if (cellNotes.size() < 24)
                cellNotes.push_back("  row " + std::to_string(row + 1) + " col " +
                                    std::to_string(column + 1) + ": old " + DescribeCell(a) +
                                    ", new " + DescribeCell(b));
        }
        char label[8];
        std::snprintf(label, sizeof label, "%2d", row + 1);
        out << "  old " << label << " |" << RowText(oldScreen, row) << "|\n";
        if (differs) {
            out << "  new " << label << " |" << RowText(newScreen, row) << "|\n";
            out << "         |" << marks << "|\n";
        }
    }
    out << "  (rows without a \"new\" line are the same on both screens)\n";
    for (const std::string& note : cellNotes) out << note << "\n";
    if (oldScreen.cursorRow != newScreen.cursorRow ||
        oldScreen.cursorColumn != newScreen.cursorColumn ||
        oldScreen.cursorVisible != newScreen.cursorVisible) {
        out << "  cursor: old row " << oldScreen.cursorRow + 1 << " col "
            << oldScreen.cursorColumn + 1 << (oldScreen.cursorVisible ? " shown" : " hidden")
            << ", new row " << newScreen.cursorRow + 1 << " col " << newScreen.cursorColumn + 1
            << (newScreen.cursorVisible ? " shown" : " hidden") << "\n";
    }
    return out.str();
}

Difference CompareScreens(Screen oldScreen, Screen newScreen) {
    MaskClocks(oldScreen, newScreen);
    bool same = oldScreen.cursorRow == newScreen.cursorRow &&
                oldScreen.cursorColumn == newScreen.cursorColumn &&
                oldScreen.cursorVisible == newScreen.cursorVisible;
    for (std::size_t i = 0; same && i < oldScreen.cells.size(); ++i)
        same = SameCell(oldScreen.cells[i], newScreen.cells[i]);
    if (same) return {};
    return {true, ShowDifference(oldScreen, newScreen)};
}

// ---- A program on a pseudo-terminal --------------------------------------------------------

struct Options {
    std::string oldProgram, newProgram, data, work, walks, only;
    int randomSessions = 300;
    unsigned long seed = 1;
    int jobs = 8;
    double keyTimeoutSeconds = 10;
    bool trace = false;  // every still screen of today's program on standard error
    bool keep = false;   // every session's directories kept, not only those of differences
};

// Bytes read through the read family of calls so far, from /proc/PID/io: it grows once the
// program has taken in a key (nothing in the program reads before a key comes).
long long BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// The system call numbers below are those of x86-64 Linux.
#if !defined(__x86_64__) || !defined(__linux__)
#error "the still-screen test reads x86-64 Linux system call numbers from /proc"
#endif

// True when the program's main thread sleeps in a wait for input without a time limit (or one
// longer than a second: a watch that is not due): it has done all a key asked of it. A wait of
// a shorter time (the rest of an ESC sequence, a pause) is not such a wait.
bool WaitingForInput(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/syscall");
    long long number = -1;
    if (!(file >> number)) return false;  // "running"
    std::array<unsigned long long, 3> args{};
    for (auto& arg : args) file >> std::hex >> arg;
    switch (number) {
        case 7: {  // poll(fds, nfds, timeout)
            const auto timeout = static_cast<long long>(static_cast<int>(args[2]));
            return timeout < 0 || timeout > 1000;
        }
        case 271:  // ppoll(fds, nfds, timeout pointer): only a wait without a time limit
            return args[2] == 0;
        case 0:  // read(fd, ...) of the terminal
            return args[0] == 0;
        default:
            return false;
    }
}

class Program {
  public:
    Program(std::string label, const std::string& binary, const fs::path& dir,
            std::vector<std::string> arguments)
        : label_(std::move(label)), dir_(dir) {
        vt_ = vterm_new(Rows, Columns);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &Program::Answer, this);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.settermprop = &Program::TermProp;
            return c;
        }();
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_reset(screen_, 1);
        Start(binary, arguments);
    }
    ~Program() {
        Kill();
        if (master_ >= 0) close(master_);
        vterm_free(vt_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Type(const std::string& bytes) {
        readBefore_ = BytesRead(pid_);
        if (exited_) return;
        if (write(master_, bytes.data(), bytes.size()) < 0) {
            // the program has gone; its end is seen by the next wait
        }
    }

    // Reads what came; true when the program is still (ended, or waiting for a key it has not
    // been given, with the key before taken in and every byte read).
    bool Settle(bool afterKey) {
        Pump(0);
        Reap();
        if (exited_) {
            Pump(0);
            return true;
        }
        if (afterKey && readBefore_ >= 0 && BytesRead(pid_) == readBefore_) return false;
        int queued = 0;
        if (ioctl(slave_, TIOCINQ, &queued) != 0 || queued > 0) return false;
        if (!WaitingForInput(pid_)) return false;
        Pump(0);
        return true;
    }

    // Waits (up to `milliseconds`) for output and feeds it to the terminal.
    void Pump(int milliseconds) {
        if (master_ < 0) return;
        pollfd entry{master_, POLLIN, 0};
        if (poll(&entry, 1, milliseconds) <= 0) return;
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            vterm_input_write(vt_, buffer, static_cast<std::size_t>(got));
            if (got < static_cast<ssize_t>(sizeof buffer)) break;
        }
    }

    Screen Snapshot() const {
        Screen shot;
        for (int row = 0; row < Rows; ++row) {
            for (int column = 0; column < Columns; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                Cell& out = shot.At(row, column);
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
                    out.text += Utf8(cell.chars[i]);
                out.fg = cell.fg;
                out.bg = cell.bg;
                out.attrs = cell.attrs;
            }
        }
        VTermPos cursor{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
        shot.cursorRow = cursor.row;
        shot.cursorColumn = cursor.col;
        shot.cursorVisible = cursorVisible_;
        return shot;
    }

    // Hangs up (the terminal closes) and waits a bounded time for the end.
    void HangUp(std::chrono::milliseconds limit) {
        if (slave_ >= 0) close(slave_), slave_ = -1;
        if (master_ >= 0) close(master_), master_ = -1;
        const auto deadline = Clock::now() + limit;
        while (!exited_ && Clock::now() < deadline) {
            Reap();
            if (!exited_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!exited_) {
            Kill();
            status_ = "still running " + std::to_string(limit.count()) + " ms after the hang-up";
        }
    }

    void Kill() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            exited_ = true;
            status_ = "killed";
        }
    }

    bool Exited() const { return exited_; }
    const std::string& Status() const { return status_; }
    const fs::path& Dir() const { return dir_; }

  private:
    void Start(const std::string& binary, const std::vector<std::string>& arguments) {
        winsize size{};
        size.ws_row = Rows;
        size.ws_col = Columns;
        char slaveName[128];
        if (openpty(&master_, &slave_, slaveName, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        std::vector<std::string> words{binary};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        static const char* const environment[] = {"TERM=xterm-256color",
                                                  "TZ=UTC",
                                                  "LC_ALL=C.UTF-8",
                                                  "HOME=/nonexistent",
                                                  "PATH=/usr/local/bin:/usr/bin:/bin",
                                                  nullptr};
        const std::string errorFile = (dir_ / "stderr.out").string();
        const std::string dir = dir_.string();
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(error >= 0 ? error : slave_, 2);
            if (chdir(dir.c_str()) != 0) _exit(126);
            execve(argv[0], argv.data(), const_cast<char* const*>(environment));
            _exit(127);
        }
        pid_ = pid;
    }

    void Reap() {
        if (exited_) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return;
        exited_ = true;
        if (WIFEXITED(status))
            status_ = "exit status " + std::to_string(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            status_ = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    }

    // The terminal's answers (a cursor position report and the like) go back to the program.
    static void Answer(const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<Program*>(user);
        if (self->master_ >= 0 && write(self->master_, bytes, length) < 0) {
            // the program has gone
        }
    }

    static int TermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<Program*>(user)->cursorVisible_ = value->boolean != 0;
        return 1;
    }

    std::string label_;
    fs::path dir_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string status_ = "running";
    long long readBefore_ = -1;
};

// ---- Running a session ---------------------------------------------------------------------

struct Result {
    std::string name;
    int keys = 0;
    int screens = 0;
    std::string difference;  // empty: none
};

// The door file of an on-line session: an RBBS-PC DORINFO1.DEF for a caller with the level.
void WriteDoorFile(const fs::path& dir, int level) {
    std::ofstream door(dir / "DORINFO1.DEF", std::ios::binary);
    for (const std::string& line :
         {std::string("RBBS-PC"), std::string("SYSOP"), std::string("NAME"), std::string("COM0"),
          std::string("0 BAUD,N,8,1"), std::string("0"), std::string("ANN"), std::string("BUYER"),
          std::string("PORTLAND, OR"), std::string("1"), " " + std::to_string(level) + " ",
          std::string("42"), std::string("-1")})
        door << line << "\r\n";
}

// A fresh copy of the databases (their dates kept, so both menus show the same dates).
void PrepareDirectory(const fs::path& data, const fs::path& dir, const Variant& variant) {
    fs::create_directories(dir);
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = dir / entry.path().filename();
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
    if (variant.online) WriteDoorFile(dir, variant.level);
}

// Both programs get the same relative paths, so that every message that names a file is the
// same; the printer is a command that appends what it is given to printed.out.
std::vector<std::string> ProgramArguments(const Variant& variant) {
    std::vector<std::string> arguments;
    if (variant.online) {
        arguments = {"--online", "--door-file", "DORINFO1.DEF"};
    } else {
        arguments = {"--offline", variant.colour ? "--color" : "--mono"};
    }
    for (const char* word : {"--utf8", "--dir", ".", "--printer",
                             "/bin/dd of=printed.out oflag=append conv=notrunc status=none"})
        arguments.emplace_back(word);
    return arguments;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string DescribeBytes(const std::optional<std::string>& bytes) {
    if (!bytes) return "no file";
    return std::to_string(bytes->size()) + " bytes";
}

// The files a session leaves: what was saved, printed and said on standard error.
std::string CompareFiles(const fs::path& oldDir, const fs::path& newDir) {
    std::string out;
    for (const char* name : {"SAVEHOME.TXT", "printed.out", "stderr.out"}) {
        const auto a = ReadWholeFile(oldDir / name);
        const auto b = ReadWholeFile(newDir / name);
        if (a == b) continue;
        out += std::string("  ") + name + ": old " + DescribeBytes(a) + ", new " + DescribeBytes(b);
        if (a && b) {
            const auto mismatch = std::mismatch(a->begin(), a->end(), b->begin(), b->end());
            out += ", first difference at byte " + std::to_string(mismatch.first - a->begin());
        }
        out += "\n";
    }
    return out;
}

std::string KeyLabel(const std::vector<std::string>& keys, int index) {
    return index < 0 ? "the start"
                     : "key " + std::to_string(index + 1) + " (" +
                           keys[static_cast<std::size_t>(index)] + ")";
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// Waits until both programs are still; returns which did not get there in time, if any.
std::string SettleBoth(Program& a, Program& b, bool afterKey, double timeoutSeconds) {
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    bool aStill = false, bStill = false;
    while (Clock::now() < deadline) {
        aStill = aStill || a.Settle(afterKey);
        bStill = bStill || b.Settle(afterKey);
        if (aStill && bStill) return {};
        a.Pump(1);
        b.Pump(1);
    }
    std::string late;
    if (!aStill) late += "old ";
    if (!bStill) late += "new ";
    return late;
}

// Compares the still screens; a difference is looked at again for a moment, as a clock tick
// may be half drawn when the screens are read.
Difference CompareSettled(Program& a, Program& b) {
    Difference difference = CompareScreens(a.Snapshot(), b.Snapshot());
    for (int again = 0; difference.any && again < 10; ++again) {
        a.Pump(30);
        b.Pump(30);
        a.Settle(false);
        b.Settle(false);
        difference = CompareScreens(a.Snapshot(), b.Snapshot());
    }
    return difference;
}

// One still screen with its key, for writing walks and looking at what a session does.
void Trace(const Session& session, int keyIndex, const Screen& screen) {
    static std::mutex traceMutex;
    std::lock_guard lock(traceMutex);
    std::cerr << session.name << " after " << KeyLabel(session.keys, keyIndex) << ", cursor row "
              << screen.cursorRow + 1 << " col " << screen.cursorColumn + 1 << "\n";
    for (int row = 0; row < Rows; ++row) std::cerr << "|" << RowText(screen, row) << "|\n";
}

Result RunSession(const Session& session, const Options& options, int number) {
    Result result;
    result.name = session.name;
    const fs::path base = fs::path(options.work) / ("s" + std::to_string(number));
    fs::remove_all(base);
    PrepareDirectory(options.data, base / "old", session.variant);
    PrepareDirectory(options.data, base / "new", session.variant);
    const std::vector<std::string> arguments = ProgramArguments(session.variant);
    Program oldProgram("old", options.oldProgram, base / "old", arguments);
    Program newProgram("new", options.newProgram, base / "new", arguments);

    auto differs = [&](int keyIndex, const std::string& what) {
        result.difference = "DIFFERENCE in session " + session.name + " after " +
                            KeyLabel(session.keys, keyIndex) + ":\n" + what;
    };

    for (int k = -1; k < static_cast<int>(session.keys.size()); ++k) {
        if (k >= 0) {
            if (oldProgram.Exited() && newProgram.Exited()) break;
            const std::string bytes = KeyBytes(session.keys[static_cast<std::size_t>(k)]);
            oldProgram.Type(bytes);
            newProgram.Type(bytes);
            ++result.keys;
        }
        const std::string late =
            SettleBoth(oldProgram, newProgram, k >= 0, options.keyTimeoutSeconds);
        if (!late.empty()) {
            differs(k, "  no still screen from the " + late + "program within " +
                           Seconds(options.keyTimeoutSeconds) + " (hung, or busy too long)\n" +
                           ShowDifference(oldProgram.Snapshot(), newProgram.Snapshot()));
            return result;
        }
        ++result.screens;
        if (options.trace) Trace(session, k, newProgram.Snapshot());
        if (Difference d = CompareSettled(oldProgram, newProgram); d.any) {
            differs(k, d.text);
            return result;
        }
        if (oldProgram.Exited() != newProgram.Exited()) {
            differs(k, "  old " + oldProgram.Status() + ", new " + newProgram.Status() + "\n");
            return result;
        }
    }
    oldProgram.HangUp(std::chrono::seconds(5));
    newProgram.HangUp(std::chrono::seconds(5));
    std::string ending;
    if (oldProgram.Status() != newProgram.Status())
        ending += "  old " + oldProgram.Status() + ", new " + newProgram.Status() + "\n";
    ending += CompareFiles(base / "old", base / "new");
    if (!ending.empty()) differs(static_cast<int>(session.keys.size()) - 1, ending);
    if (result.difference.empty() && !options.keep) fs::remove_all(base);
    return result;
}

// ---- The whole run -------------------------------------------------------------------------

std::vector<Session> AllSessions(const Options& options) {
    std::vector<Session> sessions;
    for (const Walk& walk : ReadWalks(options.walks)) {
        for (const Variant& variant : Variants) {
            for (bool toggled : {false, true}) {
                Session session{
                    walk.name + "-" + std::string(variant.name) + (toggled ? "-toggled" : ""),
                    variant, Prologue(variant, toggled)};
                session.keys.insert(session.keys.end(), walk.keys.begin(), walk.keys.end());
                sessions.push_back(std::move(session));
            }
        }
    }
    for (int i = 0; i < options.randomSessions; ++i)
        sessions.push_back(RandomSession(options.seed, i));
    if (!options.only.empty())
        std::erase_if(sessions, [&](const Session& s) {
            return s.name.find(options.only) == std::string::npos;
        });
    return sessions;
}

struct OptionSetter {
    std::string_view name;
    void (*set)(Options&, const std::string&);
};

constexpr std::array<OptionSetter, 12> OptionSetters{{
    {"--old", [](Options& o, const std::string& v) { o.oldProgram = v; }},
    {"--new", [](Options& o, const std::string& v) { o.newProgram = v; }},
    {"--data", [](Options& o, const std::string& v) { o.data = v; }},
    {"--work", [](Options& o, const std::string& v) { o.work = v; }},
    {"--walks", [](Options& o, const std::string& v) { o.walks = v; }},
    {"--only", [](Options& o, const std::string& v) { o.only = v; }},
    {"--random", [](Options& o, const std::string& v) { o.randomSessions = std::stoi(v); }},
    {"--seed", [](Options& o, const std::string& v) { o.seed = std::stoul(v); }},
    {"--jobs", [](Options& o, const std::string& v) { o.jobs = std::max(1, std::stoi(v)); }},
    {"--key-timeout", [](Options& o, const std::string& v) { o.keyTimeoutSeconds = std::stod(v); }},
    {"--trace", [](Options& o, const std::string& v) { o.trace = v == "1"; }},
    {"--keep", [](Options& o, const std::string& v) { o.keep = v == "1"; }},
}};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const auto setter = std::find_if(OptionSetters.begin(), OptionSetters.end(),
                                         [&](const OptionSetter& s) { return s.name == name; });
        if (setter == OptionSetters.end()) throw std::runtime_error("unknown option " + name);
        if (i + 1 >= argc) throw std::runtime_error("no value after " + name);
        setter->set(options, argv[i + 1]);
    }
    if (options.oldProgram.empty() || options.newProgram.empty() || options.data.empty() ||
        options.work.empty() || options.walks.empty())
        throw std::runtime_error("--old, --new, --data, --work and --walks are needed");
    // The programs run in their sessions' directories: their paths must not depend on ours.
    for (std::string* program : {&options.oldProgram, &options.newProgram}) {
        *program = fs::absolute(*program).string();
        if (access(program->c_str(), X_OK) != 0)
            throw std::runtime_error("no program to run at " + *program);
    }
    return options;
}

int Run(const Options& options) {
    const std::vector<Session> sessions = AllSessions(options);
    std::vector<Result> results(sessions.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    std::mutex progressMutex;
    auto worker = [&] {
        for (std::size_t i; (i = next++) < sessions.size();) {
            try {
                results[i] = RunSession(sessions[i], options, static_cast<int>(i));
            } catch (const std::exception& error) {
                results[i] = {sessions[i].name, 0, 0,
                              "DIFFERENCE in session " + sessions[i].name +
                                  ": the session could not run: " + error.what() + "\n"};
            }
            const int finished = ++done;
            if (finished % 50 == 0) {
                std::lock_guard lock(progressMutex);
                std::cerr << "  " << finished << " of " << sessions.size() << " sessions\n";
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < options.jobs; ++j) threads.emplace_back(worker);
    for (std::thread& thread : threads) thread.join();

    long long keys = 0, screens = 0;
    int differing = 0;
    for (const Result& result : results) {
        keys += result.keys;
        screens += result.screens;
        if (!result.difference.empty()) {
            ++differing;
            std::cout << result.difference << "\n";
        }
    }
    std::cout << "sessions " << results.size() << ", keys " << keys << ", screens compared "
              << screens << " (each on both programs), sessions with a difference " << differing
              << "\n";
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "screen_diff: " << error.what() << "\n";
        return 2;
    }
}
