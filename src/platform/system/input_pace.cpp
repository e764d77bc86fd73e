// The caller's input pace: a credit of bytes that refills at the steady rate up to the burst.
#include "platform/system/input_pace.h"

#include <algorithm>
#include <cmath>

namespace platform {

InputPace::InputPace(PaceFigures figures, Clock::time_point start)
    : figures_(figures), credit_(static_cast<double>(figures.burstBytes)), creditAt_(start) {}

void InputPace::Refill(Clock::time_point now) {
    if (now <= creditAt_) return;
    const double seconds = std::chrono::duration<double>(now - creditAt_).count();
    credit_ = std::min(static_cast<double>(figures_.burstBytes),
                       credit_ + seconds * static_cast<double>(figures_.bytesPerSecond));
    creditAt_ = now;
}

std::size_t InputPace::Allowed(Clock::time_point now) {
    Refill(now);
    return credit_ >= 1 ? static_cast<std::size_t>(credit_) : 0;
}

void InputPace::Took(std::size_t bytes, Clock::time_point now) {
    Refill(now);
    credit_ -= static_cast<double>(bytes);
}

// Once the credit is spent, reading waits for an eighth of a second's bytes, not for each byte:
// a flooding caller wakes the reader eight times a second, not 256.
std::chrono::milliseconds InputPace::WaitBeforeReading(Clock::time_point now) {
    Refill(now);
    if (credit_ >= 1) return std::chrono::milliseconds(0);
    const double rate = static_cast<double>(figures_.bytesPerSecond);
    const double wanted = std::min(static_cast<double>(figures_.burstBytes), rate / 8);
    const double seconds = (std::max(wanted, 1.0) - credit_) / rate;
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

}  // namespace platform
