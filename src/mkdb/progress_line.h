// The progress line of a long build or export on the operator's terminal: homes done, of how
// many (or how much of the file), and the rate, redrawn in place a few times a second.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

namespace mkdb {

class ProgressLine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Homes done before the line first shows: short runs show none.
    static constexpr long long FirstShownAt = 2000;

    // `what`: "building NORTH"; shown only when `shown` (standard error is a terminal).
    ProgressLine(std::ostream& out, bool shown, std::string what, Clock clock = {});
    ~ProgressLine() { Clear(); }

    // `done` homes so far; `of`: the whole (`done` of `of` homes), or with `ofText` a share of
    // something else ("36% of homes.csv" for `part` 0.36).
    void Update(long long done, long long of);
    void UpdateShare(long long done, double part, const std::string& ofText);
    // `done` homes in `pages` pages of a listing feed so far ("2,400 homes, 3 pages").
    void UpdatePages(long long done, long long pages);
    // Takes the line off the terminal (before the final messages).
    void Clear();

  private:
    // Whether the line shows at `done` homes (the texts are made only then).
    bool Shown(long long done) const;
    void Draw(long long done, const std::string& text);

    std::ostream& out_;
    bool shown_;
    std::string what_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_{};
    std::size_t drawnWidth_ = 0;
};

// 32766 as "32,766".
std::string WithThousands(long long number);

}  // namespace mkdb
