// The pace at which a caller's input is taken: a burst, then a steady rate of bytes a second,
// faster than any person types or pastes; a caller who sends more is read more slowly (the
// line's own flow control holds the rest back), never dropped.
#pragma once

#include <chrono>
#include <cstddef>

namespace platform {

struct PaceFigures {
    std::size_t burstBytes;
    std::size_t bytesPerSecond;
};

// A caller's keys: a paste of the web page's longest (256 characters) or a whole largest
// message (1 KiB) at once, then 256 bytes a second, which is more than a key held down sends
// (about 30 a second, 3 bytes each for a cursor key) and ten times a fast typist.
inline constexpr PaceFigures CallerInputPace{1024, 256};

class InputPace {
  public:
    using Clock = std::chrono::steady_clock;
    InputPace(PaceFigures figures, Clock::time_point start);
    // How many bytes may be taken now (0: none until WaitBeforeReading has passed).
    std::size_t Allowed(Clock::time_point now);
    // `bytes` were taken; more than were allowed (a whole message) is a debt paid off in time.
    void Took(std::size_t bytes, Clock::time_point now);
    // How long until reading may go on: zero when a byte may be taken now; once the credit is
    // spent, until an eighth of a second's bytes may be taken.
    std::chrono::milliseconds WaitBeforeReading(Clock::time_point now);

  private:
    void Refill(Clock::time_point now);

    PaceFigures figures_;
    double credit_;  // bytes that may be taken; below zero, a debt
    Clock::time_point creditAt_;
};

}  // namespace platform
