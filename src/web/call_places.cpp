// Counting the calls' places, and refusing a call past the limits.
#include "web/call_places.h"

namespace web {

// Counts held calls in all and by group. RefusalFor only looks and reserves nothing; Take checks
// no limit, so the question comes first, and each Take needs one Give.
CallRefusal CallPlaces::RefusalFor(const std::string& group) const {
    if (held_ >= maxCallers_) return CallRefusal::LinesBusy;
    if (heldBy(group) >= maxPerAddress_) return CallRefusal::AddressFull;
    return CallRefusal::None;
}

void CallPlaces::Take(const std::string& group) {
    ++held_;
    ++byGroup_[group];
}

void CallPlaces::Give(const std::string& group) {
    --held_;
    // The entry goes with the group's last call, which keeps the map small.
    if (--byGroup_[group] <= 0) byGroup_.erase(group);
}

int CallPlaces::heldBy(const std::string& group) const {
    const auto found = byGroup_.find(group);
    return found == byGroup_.end() ? 0 : found->second;
}

}  // namespace web
