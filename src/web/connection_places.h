// The places kestrova-web has for connections (calls, page loads, handshakes): how many are open
// in all and in each address group, how many of a group's hold a place there, and the idle ones
// that make way when their own group needs room.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace web {

// Connections in all: the calls and this many more.
inline constexpr int SpareConnections = 64;
// Connections of one address group that hold a place there (its calls and its connections idle
// or slow): at most its calls and this many more.
inline constexpr int SpareConnectionsPerAddress = 8;
// All the connections of one group, holding a place or not, are at most this many times those
// it may hold: a bound on a burst of quick ones.
inline constexpr int OpenPerHeldConnection = 3;

struct ConnectionLimits {
    int connections;   // open, in all
    int heldPerGroup;  // holding a place, in one address group
    int openPerGroup;  // open, in one address group
    bool operator==(const ConnectionLimits&) const = default;
};

// The limits that go with --max-callers and --max-per-address.
constexpr ConnectionLimits ConnectionLimitsFor(int maxCallers, int maxPerAddress) {
    const int held = maxPerAddress + SpareConnectionsPerAddress;
    return {maxCallers + SpareConnections, held, OpenPerHeldConnection * held};
}

// A connection kept alive between requests, as its group's idle list knows it.
class IdleConnection {
  public:
    // Its group needs room: it ends now, without a word (as a kept-alive connection may at any
    // time between requests), and gives its places back.
    virtual void CloseIdle() = 0;

  protected:
    ~IdleConnection() = default;
};

// Why a new connection is refused, if it is.
enum class ConnectionRefusal { None, AllTaken, AddressFull };

// The connections open, by address group, against the limits. A group's idle connections make
// way for another of the same group, the one idle longest first; never for another group's.
class ConnectionPlaces {
  public:
    explicit ConnectionPlaces(ConnectionLimits limits) : limits_(limits) {}
    ConnectionPlaces(const ConnectionPlaces&) = delete;
    ConnectionPlaces& operator=(const ConnectionPlaces&) = delete;

    // Why a new connection from `group` cannot be taken now, or None when it can (after idle
    // ones of the group were closed for it where needed). A trusted proxy's connections count for
    // their callers once their requests say who they are, so the proxy itself is held to the
    // limit in all only.
    ConnectionRefusal RefusalFor(const std::string& group, bool fromTrustedProxy);
    // Whether `group` has room for one more connection open, or one more holding a place, after
    // closing idle ones of its own for it where needed.
    bool RoomToOpen(const std::string& group);
    bool RoomToHold(const std::string& group);

    int open() const { return open_; }
    int openBy(const std::string& group) const;
    int heldBy(const std::string& group) const;
    std::size_t idleBy(const std::string& group) const;

  private:
    friend class ConnectionSlot;
    using IdleList = std::list<std::weak_ptr<IdleConnection>>;
    struct Group {
        int open = 0;   // all of them
        int held = 0;   // those holding a place: calls, and connections idle or slow
        IdleList idle;  // kept alive between requests, longest first
    };
    bool Room(const std::string& group, int Group::*count, int limit);
    bool CloseLongestIdle(const std::string& group);
    const Group* Find(const std::string& group) const;

    ConnectionLimits limits_;
    int open_ = 0;
    std::map<std::string, Group> groups_;  // only the groups with a connection open
};

// Holds one connection's place among the server's connections, in all and in its address
// group, from the accept to the close (or until it is freed sooner), whether the connection is a
// call or not; it moves with the connection. Within its group it holds a place too while it is
// held (a call, a connection slow to send its request) or idle (kept alive between requests).
class ConnectionSlot {
  public:
    ConnectionSlot(ConnectionPlaces& places, std::string group);
    ~ConnectionSlot() { Free(); }
    ConnectionSlot(ConnectionSlot&& other) noexcept;
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    const std::string& group() const { return group_; }
    bool held() const { return held_; }

    // The connection counts for another address group from now on (it is neither held nor idle).
    void MoveTo(const std::string& group);
    void Hold();
    // Idle: held, and the first to go when the group needs room.
    void HoldIdle(std::weak_ptr<IdleConnection> connection);
    // A request has come: neither held nor idle while it is answered.
    void Release();
    // Its places are given back now: the connection is closing.
    void Free();

  private:
    ConnectionPlaces::Group& Counts() { return places_->groups_[group_]; }
    void ForgetEmptyGroup();

    ConnectionPlaces* places_;
    std::string group_;
    bool held_ = false;
    std::optional<ConnectionPlaces::IdleList::iterator> idleEntry_;
};

}  // namespace web
