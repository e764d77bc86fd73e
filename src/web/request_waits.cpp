// A connection's waits for its requests: the first and the ones kept alive for.
#include "web/request_waits.h"

namespace web {

void RequestWaits::Wait(Clock::time_point now) {
    since_ = now;
    waiting_ = true;
}

RequestWaits::Clock::time_point RequestWaits::Deadline() const {
    return since_ + (requests_ == 0 ? RequestWait : KeepAliveWait);
}

RequestWaits::Clock::time_point RequestWaits::HoldsFrom() const {
    return requests_ == 0 ? since_ + PromptRequestWait : since_;
}

RequestStanding RequestWaits::At(Clock::time_point now) const {
    if (!waiting_) return RequestStanding::Answering;
    if (now >= Deadline()) return RequestStanding::TimedOut;
    if (now >= HoldsFrom()) return RequestStanding::Held;
    return RequestStanding::Prompt;
}

}  // namespace web
