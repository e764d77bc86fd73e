// The connections' places: a connection is refused past the limit in all or its address
// group's; a group's idle connections, the one idle longest first, make way for its own next.
#include "web/connection_places.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace web {
namespace {

// A connection of the test; closed as idle, it gives its places back and notes its name.
class TestConnection final : public IdleConnection {
  public:
    // Building the slot takes the open place at once, so a connection counts from its
    // construction. The list of closed names is held by reference and must outlive the connection.
    TestConnection(ConnectionPlaces& places, std::string name, std::string group,
                   std::vector<std::string>& closed)
        : slot(places, std::move(group)), name_(std::move(name)), closed_(closed) {}
    // Reached through IdleConnection when the places choose this connection to make way. Freeing
    // the slot here is what lowers the group's counts; without it the newcomer would still find
    // the group full.
    void CloseIdle() override {
        slot.Free();
        closed_.push_back(name_);
    }
    // Public, so that a test's actions can work the slot directly. Its destructor gives back
    // whatever it still holds.
    ConnectionSlot slot;

  private:
    std::string name_;
    std::vector<std::string>& closed_;
};

enum class Do { Open, Idle, Hold, Release, Free, MoveTo };

struct Action {
    Do what;
    std::string name;   // the connection
    std::string group;  // Open, MoveTo: its group
};

// The connections of a case, opened and moved by its actions.
class Connections {
  public:
    explicit Connections(ConnectionLimits limits) : places(limits) {}
    // Actions run strictly in the order listed, and that order matters: the order of the Idle
    // actions decides which connection has been idle longest.
    void Run(const std::vector<Action>& actions) {
        for (const Action& action : actions) {
            if (action.what == Do::Open) {
                // Opening takes a place without asking RefusalFor, so a case can set up any state
                // it likes. Reusing a name would replace the earlier connection and end it.
                byName_[action.name] =
                    std::make_shared<TestConnection>(places, action.name, action.group, closed);
                continue;
            }
            // An action that names a connection never opened makes at() throw, so a mistyped case
            // fails instead of passing quietly.
            const std::shared_ptr<TestConnection>& connection = byName_.at(action.name);
            switch (action.what) {
                case Do::Idle:
                    // The slot is given its own connection, so that the places can later call
                    // CloseIdle on it. This does not keep the connection alive; the map here does.
                    connection->slot.HoldIdle(connection);
                    break;
                case Do::Hold:
                    connection->slot.Hold();
                    break;
                case Do::Release:
                    connection->slot.Release();
                    break;
                case Do::Free:
                    connection->slot.Free();
                    break;
                case Do::MoveTo:
                    connection->slot.MoveTo(action.group);
                    break;
                // Open was dealt with before the switch and cannot arrive here; the label only
                // completes the list of values.
                case Do::Open:
                    break;
            }
        }
    }
    // Members are destroyed in reverse order, so the map's connections go first and their slots
    // can still reach the places. Moving this below the map would leave them giving back to a
    // destroyed object.
    ConnectionPlaces places;  // outlives the connections
    std::vector<std::string> closed;

  private:
    std::map<std::string, std::shared_ptr<TestConnection>> byName_;
};

// With these limits a fourth open connection of one group is refused, or needs an idle one closed,
// long before the eight in all are reached.
constexpr ConnectionLimits SmallLimits{8, 2, 3};  // in all; held and open per group

struct RefusalCase {
    const char* name;
    ConnectionLimits limits;
    std::vector<Action> before;
    std::string group;  // of the new connection
    bool fromTrustedProxy;
    ConnectionRefusal refusal;
    std::vector<std::string> closed;  // the idle connections closed for it, in order
    // The new connection is not counted: RefusalFor only answers and takes no place. With one
    // connection open before and no refusal, the figure is still 1.
    int openInGroupAfter;
};

// Where the longest idle makes way, a, b and c fill the group's three places, then b goes idle
// before a. The check closes b alone, leaving 2 open and room for the newcomer. When the limit in
// all is what is reached, nothing is closed, even if a connection is idle, and AllTaken is the
// answer even for a group that is also full.
const RefusalCase RefusalCases[] = {
    {"room in all and in the group",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"}},
     "192.0.2.1",
     false,
     ConnectionRefusal::None,
     {},
     1},
    {"the group's open connections fill its places",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"}, {Do::Open, "b", "192.0.2.1"}, {Do::Open, "c", "192.0.2.1"}},
     "192.0.2.1",
     false,
     ConnectionRefusal::AddressFull,
     {},
     3},
    {"the group's connection idle longest makes way",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Idle, "b", ""},
      {Do::Idle, "a", ""}},
     "192.0.2.1",
     false,
     ConnectionRefusal::None,
     {"b"},
     2},
    {"another group's idle connections never make way",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Open, "d", "192.0.2.2"},
      {Do::Idle, "d", ""}},
     "192.0.2.1",
     false,
     ConnectionRefusal::AddressFull,
     {},
     3},
    {"a connection no longer idle is not closed",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Idle, "a", ""},
      {Do::Release, "a", ""}},
     "192.0.2.1",
     false,
     ConnectionRefusal::AddressFull,
     {},
     3},
    {"a connection freed gives its place back",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Free, "a", ""}},
     "192.0.2.1",
     false,
     ConnectionRefusal::None,
     {},
     2},
    {"a connection moved to its caller's group leaves the proxy's",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::MoveTo, "a", "2001:db8:1:2::/64"}},
     "192.0.2.1",
     false,
     ConnectionRefusal::None,
     {},
     2},
    {"every connection taken: idle ones are not closed for another",
     {3, 2, 3},
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.2"},
      {Do::Idle, "a", ""}},
     "192.0.2.3",
     false,
     ConnectionRefusal::AllTaken,
     {},
     0},
    {"every connection taken is said before a full group",
     {3, 2, 3},
     {{Do::Open, "a", "192.0.2.1"}, {Do::Open, "b", "192.0.2.1"}, {Do::Open, "c", "192.0.2.1"}},
     "192.0.2.1",
     false,
     ConnectionRefusal::AllTaken,
     {},
     3},
    {"a trusted proxy is held to the limit in all only",
     SmallLimits,
     {{Do::Open, "a", "192.0.2.1"}, {Do::Open, "b", "192.0.2.1"}, {Do::Open, "c", "192.0.2.1"}},
     "192.0.2.1",
     true,
     ConnectionRefusal::None,
     {},
     3},
    {"a trusted proxy too is refused when every connection is taken",
     {3, 2, 3},
     {{Do::Open, "a", "192.0.2.1"}, {Do::Open, "b", "192.0.2.1"}, {Do::Open, "c", "192.0.2.1"}},
     "192.0.2.1",
     true,
     ConnectionRefusal::AllTaken,
     {},
     3},
};

TEST(ConnectionPlacesTest, ANewConnectionIsRefusedPastTheLimitsOrTakesAnIdlesPlace) {
    for (const RefusalCase& c : RefusalCases) {
        SCOPED_TRACE(c.name);
        Connections connections(c.limits);
        connections.Run(c.before);
        // Must come before the two checks below, because asking is what closes an idle connection;
        // they look at what it left behind.
        EXPECT_EQ(connections.places.RefusalFor(c.group, c.fromTrustedProxy), c.refusal);
        EXPECT_EQ(connections.closed, c.closed);
        EXPECT_EQ(connections.places.openBy(c.group), c.openInGroupAfter);
    }
}

struct HoldCase {
    const char* name;
    std::vector<Action> before;
    bool room;
    std::vector<std::string> closed;
};

// With SmallLimits: two of a group's connections may hold a place at once.
const HoldCase HoldCases[] = {
    {"room while fewer hold places than the group may",
     {{Do::Open, "a", "192.0.2.1"}, {Do::Open, "b", "192.0.2.1"}, {Do::Hold, "a", ""}},
     true,
     {}},
    {"the places held fill the group",
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Hold, "a", ""},
      {Do::Hold, "b", ""}},
     false,
     {}},
    {"an idle connection makes way for one to hold a place",
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Hold, "a", ""},
      {Do::Idle, "b", ""}},
     true,
     {"b"}},
    {"idle again after a request, a connection is last to go",
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Idle, "a", ""},
      {Do::Idle, "b", ""},
      {Do::Release, "a", ""},
      {Do::Idle, "a", ""}},
     true,
     {"b"}},
    {"another group's idle connection does not make way",
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Open, "d", "192.0.2.2"},
      {Do::Hold, "a", ""},
      {Do::Hold, "b", ""},
      {Do::Idle, "d", ""}},
     false,
     {}},
    {"a held connection moved away gives its group's place back",
     {{Do::Open, "a", "192.0.2.1"},
      {Do::Open, "b", "192.0.2.1"},
      {Do::Open, "c", "192.0.2.1"},
      {Do::Hold, "a", ""},
      {Do::Hold, "b", ""},
      {Do::MoveTo, "b", "192.0.2.2"}},
     true,
     {}},
};

// An idle connection counts among the places held. With a held and b idle, both of the group's two
// places are taken; asking for room closes b and the answer is yes. With a and b both held there
// is nothing to close, and the answer is no. Going idle again puts a connection at the back of the
// queue: a, b, then a released and idle once more leaves b as the first to go.
TEST(ConnectionPlacesTest, APlaceIsHeldWhileTheGroupHasRoomOrAnIdleConnectionGives) {
    for (const HoldCase& c : HoldCases) {
        SCOPED_TRACE(c.name);
        Connections connections(SmallLimits);
        connections.Run(c.before);
        EXPECT_EQ(connections.places.RoomToHold("192.0.2.1"), c.room);
        EXPECT_EQ(connections.closed, c.closed);
    }
}

TEST(ConnectionPlacesTest, ASlotCountsOnceInAllAndInItsGroupUntilFreed) {
    ConnectionPlaces places(SmallLimits);
    {
        // The inner block ends both slots before the last check, so that their destructors are
        // tested as well.
        ConnectionSlot slot(places, "192.0.2.1");
        slot.Hold();
        // Holding twice still counts as one place, so a caller need not ask first whether the slot
        // is held.
        slot.Hold();
        EXPECT_EQ(places.heldBy("192.0.2.1"), 1);
        // The move hands over the open place and the hold together. The counts stay at 1, so the
        // slot moved from no longer stands for anything.
        ConnectionSlot moved(std::move(slot));  // as it goes from a connection to its call
        EXPECT_EQ(places.open(), 1);
        EXPECT_EQ(places.openBy("192.0.2.1"), 1);
        EXPECT_EQ(places.heldBy("192.0.2.1"), 1);
        EXPECT_TRUE(moved.held());
        // Moving to another group takes the open place along but drops the hold: the new group
        // shows 1 open and 0 held. A connection that still needs its hold must take it again after
        // the move.
        moved.MoveTo("192.0.2.2");
        EXPECT_EQ(places.openBy("192.0.2.1"), 0);
        EXPECT_EQ(places.openBy("192.0.2.2"), 1);
        EXPECT_EQ(places.heldBy("192.0.2.2"), 0);
        moved.Free();
        EXPECT_EQ(places.open(), 0);
        EXPECT_EQ(places.openBy("192.0.2.2"), 0);
        moved.Free();  // once only
        EXPECT_EQ(places.open(), 0);
    }
    // Still zero after both destructors have run: neither the slot moved from nor the one already
    // freed gives a place back a second time, which would push the count below zero.
    EXPECT_EQ(places.open(), 0);
}

TEST(ConnectionPlacesTest, AnIdleConnectionLeavesTheListWhenItEnds) {
    std::vector<std::string> closed;
    // Declared before the connection, as is the list of names, because the connection refers to
    // both until it is destroyed.
    ConnectionPlaces places(SmallLimits);
    auto connection = std::make_shared<TestConnection>(places, "a", "192.0.2.1", closed);
    connection->slot.HoldIdle(connection);
    // Going idle while already idle adds no second entry and no second hold, as the two counts of
    // 1 below show.
    connection->slot.HoldIdle(connection);
    EXPECT_EQ(places.idleBy("192.0.2.1"), 1U);
    EXPECT_EQ(places.heldBy("192.0.2.1"), 1);
    // This is the only owning pointer, so the connection is destroyed here. Had the idle list
    // owned it too, it would live on and the open count would stay at 1.
    connection.reset();
    EXPECT_EQ(places.idleBy("192.0.2.1"), 0U);
    EXPECT_EQ(places.open(), 0);
    // The connection ended by itself, so CloseIdle was not called and no name was noted.
    EXPECT_EQ(closed, std::vector<std::string>{});
}

TEST(ConnectionPlacesTest, TheLimitsFollowTheCallersAndThoseOfOneAddress) {
    // Both rows fit 64 more connections than callers, 8 more held places than calls per address,
    // and three times as many open as held: 100 + 64 = 164, 4 + 8 = 12, 3 * 12 = 36. The
    // parentheses around the expected value keep the macro from splitting it at its commas.
    EXPECT_EQ(ConnectionLimitsFor(100, 4), (ConnectionLimits{164, 12, 36}));
    EXPECT_EQ(ConnectionLimitsFor(1, 1), (ConnectionLimits{65, 9, 27}));
}

}  // namespace
}  // namespace web
