// How kestrova-web counts its refusals for the log: the first of a kind from an address group
// is logged at once, the others of its interval in one line when the interval ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

// Refusals of one kind from one address group: the first is logged at once, the others of the
// interval counted in one line at its end. At most this many intervals are open at once; the
// refusals past them are counted together.
inline constexpr auto RefusalLogInterval = std::chrono::seconds(60);
inline constexpr std::size_t RefusalIntervalsHeld = 4096;

// A line for the log: the address it is about ("-" for refusals counted together) and its text.
struct RefusalLine {
    std::string address;
    std::string text;
    bool operator==(const RefusalLine&) const = default;
};

// The open intervals, one per address group and kind. Time is given by the caller, so the
// server's clock (or a test's) decides when an interval ends. Past `held` open intervals, the
// refusals of groups without one are counted together, under the group and address "-".
class RefusalCounts {
  public:
    using Clock = std::chrono::steady_clock;
    RefusalCounts(std::chrono::seconds interval, std::size_t held)
        : interval_(interval), held_(held) {}

    // A refusal at `now`: the line to log at once when it opens an interval, nothing when it is
    // counted in one already open.
    std::optional<RefusalLine> Refused(const std::string& group, const std::string& address,
                                       std::string_view kind, Clock::time_point now);
    // Closes the intervals ended by `now`: the lines of those that counted any more.
    std::vector<RefusalLine> CloseEnded(Clock::time_point now);
    // Closes every open interval (the server is stopping).
    std::vector<RefusalLine> CloseAll(Clock::time_point now);
    // When the first open interval ends; nothing when none is open.
    std::optional<Clock::time_point> NextEnd() const;
    std::size_t open() const { return intervals_.size(); }

  private:
    struct Interval {
        std::string address;
        Clock::time_point opened;
        long long more;
    };
    std::optional<RefusalLine> CountLine(const std::string& kind, const Interval& interval,
                                         Clock::time_point now) const;

    std::chrono::seconds interval_;
    std::size_t held_;
    std::map<std::pair<std::string, std::string>, Interval> intervals_;  // by group and kind
};

}  // namespace web
