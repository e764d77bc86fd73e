// Counting the connections' places, refusing one past the limits, and closing a group's idle
// connections to make room for its next.
#include "web/connection_places.h"

#include <utility>

namespace web {

// Checks new connections against the limits and keeps the counts through ConnectionSlot, which
// adds to them when built and takes off in Free. The slots and the places share the group map: an
// entry appears with a group's first slot and goes with its last. When a group is full, Room
// closes that group's idle connections one by one until the count falls below the limit or none is
// left. The questions reserve nothing; the slot does the counting.
ConnectionRefusal ConnectionPlaces::RefusalFor(const std::string& group, bool fromTrustedProxy) {
    if (open_ >= limits_.connections) return ConnectionRefusal::AllTaken;
    if (!fromTrustedProxy && !RoomToOpen(group)) return ConnectionRefusal::AddressFull;
    return ConnectionRefusal::None;
}

bool ConnectionPlaces::RoomToOpen(const std::string& group) {
    return Room(group, &Group::open, limits_.openPerGroup);
}

bool ConnectionPlaces::RoomToHold(const std::string& group) {
    return Room(group, &Group::held, limits_.heldPerGroup);
}

bool ConnectionPlaces::Room(const std::string& group, int Group::*count, int limit) {
    for (;;) {
        // Looked up each time: closing the group's last connection forgets the group.
        const Group* found = Find(group);
        // With a limit of 12 and 12 held, closing one idle connection leaves 11, and the next pass
        // answers yes.
        if (found == nullptr || found->*count < limit) return true;
        if (!CloseLongestIdle(group)) return false;
    }
}

bool ConnectionPlaces::CloseLongestIdle(const std::string& group) {
    const Group* found = Find(group);
    if (found == nullptr || found->idle.empty()) return false;
    // A connection takes itself off the list as it ends, so every one listed is there.
    const std::shared_ptr<IdleConnection> connection = found->idle.front().lock();
    if (connection == nullptr) return false;
    // The shared pointer keeps the connection alive through this call. The group may be gone
    // afterwards, so `found` must not be used again.
    connection->CloseIdle();  // which takes it off the list
    return true;
}

const ConnectionPlaces::Group* ConnectionPlaces::Find(const std::string& group) const {
    const auto found = groups_.find(group);
    return found == groups_.end() ? nullptr : &found->second;
}

int ConnectionPlaces::openBy(const std::string& group) const {
    const Group* found = Find(group);
    return found == nullptr ? 0 : found->open;
}

int ConnectionPlaces::heldBy(const std::string& group) const {
    const Group* found = Find(group);
    return found == nullptr ? 0 : found->held;
}

std::size_t ConnectionPlaces::idleBy(const std::string& group) const {
    const Group* found = Find(group);
    return found == nullptr ? 0 : found->idle.size();
}

ConnectionSlot::ConnectionSlot(ConnectionPlaces& places, std::string group)
    : places_(&places), group_(std::move(group)) {
    ++places_->open_;
    ++Counts().open;
}

// The source is left without places, so its destructor gives nothing back and the connection stays
// counted once. The list iterator stays valid, as the list itself does not move.
ConnectionSlot::ConnectionSlot(ConnectionSlot&& other) noexcept
    : places_(std::exchange(other.places_, nullptr)),
      group_(std::move(other.group_)),
      held_(other.held_),
      idleEntry_(std::exchange(other.idleEntry_, std::nullopt)) {}

void ConnectionSlot::MoveTo(const std::string& group) {
    if (places_ == nullptr || group == group_) return;
    // Must come before the group changes: the idle entry belongs to the old group's list.
    Release();
    --Counts().open;
    ForgetEmptyGroup();
    group_ = group;
    ++Counts().open;
}

void ConnectionSlot::Hold() {
    if (places_ == nullptr || held_) return;
    held_ = true;
    ++Counts().held;
}

void ConnectionSlot::HoldIdle(std::weak_ptr<IdleConnection> connection) {
    if (places_ == nullptr) return;
    Hold();
    // Added at the end, so the front is the one idle longest. A second call keeps the first entry
    // and its turn.
    if (!idleEntry_) idleEntry_ = Counts().idle.insert(Counts().idle.end(), std::move(connection));
}

void ConnectionSlot::Release() {
    if (places_ == nullptr) return;
    // The iterator is cleared as it is used, so a second Release cannot erase it again.
    if (idleEntry_) Counts().idle.erase(*std::exchange(idleEntry_, std::nullopt));
    if (held_) --Counts().held;
    held_ = false;
}

void ConnectionSlot::Free() {
    if (places_ == nullptr) return;
    Release();
    --places_->open_;
    --Counts().open;
    ForgetEmptyGroup();
    // Makes a later Free, the destructor's included, do nothing.
    places_ = nullptr;
}

void ConnectionSlot::ForgetEmptyGroup() {
    // Counts() would create a missing entry, so this comes after the last use of the old group's
    // counts.
    if (Counts().open <= 0) places_->groups_.erase(group_);
}

}  // namespace web
