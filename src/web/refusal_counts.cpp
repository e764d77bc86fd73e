// The refusal log's intervals: opening one, counting in it, and closing those whose time is up.
#include "web/refusal_counts.h"

#include <algorithm>

namespace web {

namespace {
// Serves as both group and address of a shared interval.
constexpr std::string_view CountedTogether = "-";
}

std::optional<RefusalLine> RefusalCounts::Refused(const std::string& group,
                                                  const std::string& address, std::string_view kind,
                                                  Clock::time_point now) {
    std::pair<std::string, std::string> key{group, std::string(kind)};
    // A group with an open interval goes on counting in it even when the map is full. The shared
    // intervals are added past `held_`, one for each kind, so the map can grow slightly beyond it.
    if (!intervals_.contains(key) && intervals_.size() >= held_)
        key.first = CountedTogether;  // too many addresses at once
    const bool together = key.first == CountedTogether;
    // When the key exists nothing is replaced: the interval keeps its start and its first address.
    // `more` starts at 0 because the opening refusal is returned for logging at once.
    const auto [found, opened] = intervals_.try_emplace(
        key, Interval{together ? std::string(CountedTogether) : address, now, 0});
    if (!opened) {
        ++found->second.more;
        return std::nullopt;
    }
    return RefusalLine{found->second.address, std::string(kind)};
}

std::optional<RefusalLine> RefusalCounts::CountLine(const std::string& kind,
                                                    const Interval& interval,
                                                    Clock::time_point now) const {
    // The only refusal of this interval was logged when it opened.
    if (interval.more == 0) return std::nullopt;
    // Rounded up, so an interval closed after 60.2 s reads 61 s.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(now - interval.opened).count();
    return RefusalLine{interval.address, kind + " (" + std::to_string(interval.more) + " more in " +
                                             std::to_string(seconds) + " s)"};
}

std::vector<RefusalLine> RefusalCounts::CloseEnded(Clock::time_point now) {
    std::vector<RefusalLine> lines;
    for (auto it = intervals_.begin(); it != intervals_.end();) {
        // An interval that ends exactly at `now` is closed, which agrees with the time NextEnd
        // gives.
        if (it->second.opened + interval_ > now) {
            ++it;
            continue;
        }
        if (auto line = CountLine(it->first.second, it->second, now)) lines.push_back(*line);
        // Erasing returns the next entry; the line has already copied what it needs.
        it = intervals_.erase(it);
    }
    return lines;
}

std::vector<RefusalLine> RefusalCounts::CloseAll(Clock::time_point now) {
    std::vector<RefusalLine> lines;
    for (const auto& [key, interval] : intervals_)
        if (auto line = CountLine(key.second, interval, now)) lines.push_back(*line);
    intervals_.clear();
    return lines;
}

std::optional<RefusalCounts::Clock::time_point> RefusalCounts::NextEnd() const {
    std::optional<Clock::time_point> next;
    // The map is ordered by group and kind, not by time, so every entry is looked at.
    for (const auto& entry : intervals_) {
        const Clock::time_point ends = entry.second.opened + interval_;
        if (!next || ends < *next) next = ends;
    }
    return next;
}

}  // namespace web
