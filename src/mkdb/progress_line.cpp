// The progress line: a carriage return, the text, blanks over what a longer text left.
#include "mkdb/progress_line.h"

#include <ostream>

namespace mkdb {

namespace {

// A call sooner than this after the last redraw is dropped, not queued, so the numbers on screen
// can lag by up to one gap.
constexpr auto RedrawEvery = std::chrono::milliseconds(250);

}  // namespace

std::string WithThousands(long long number) {
    std::string digits = std::to_string(number);
    // Works from the right, so a comma never shifts a position still to come: "1234567" gets one
    // at 4, then one at 1.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

ProgressLine::ProgressLine(std::ostream& out, bool shown, std::string what, Clock clock)
    : out_(out), shown_(shown), what_(std::move(what)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
    start_ = clock_();
}

void ProgressLine::Draw(long long done, const std::string& text) {
    if (!Shown(done)) return;
    const auto now = clock_();
    // A width of 0 means nothing is on the terminal, so the first draw, and the first after Clear,
    // skips the wait.
    if (drawnWidth_ > 0 && now - last_ < RedrawEvery) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = what_ + ": " + text;
    // Leaves the rate out until the clock has moved, which also avoids dividing by zero.
    if (seconds > 0) {
        line += ", " + WithThousands(static_cast<long long>(done / seconds)) + " homes a second";
    }
    std::string padded = line;
    // Blanks cover the tail of a longer line: 36 characters after 40 get 4 blanks.
    if (padded.size() < drawnWidth_) padded.append(drawnWidth_ - padded.size(), ' ');
    out_ << '\r' << padded << std::flush;
    // Keeps the width without the padding, since the padded cells are already blank.
    drawnWidth_ = line.size();
}

bool ProgressLine::Shown(long long done) const { return shown_ && done >= FirstShownAt; }

void ProgressLine::Update(long long done, long long of) {
    if (!Shown(done)) return;
    Draw(done, WithThousands(done) + " of " + WithThousands(of) + " homes");
}

void ProgressLine::UpdateShare(long long done, double part, const std::string& ofText) {
    if (!Shown(done)) return;
    Draw(done, WithThousands(done) + " homes, " + std::to_string(static_cast<int>(part * 100)) +
                   "% of " + ofText);
}

void ProgressLine::UpdatePages(long long done, long long pages) {
    if (!Shown(done)) return;
    Draw(done, WithThousands(done) + " homes, " + WithThousands(pages) +
                   (pages == 1 ? " page" : " pages"));
}

void ProgressLine::Clear() {
    // Makes a second call harmless, as when the destructor runs after an explicit Clear.
    if (drawnWidth_ == 0) return;
    out_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

}  // namespace mkdb
