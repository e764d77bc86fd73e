// The calls' places: a call is refused when every line is taken, or when its address group
// holds as many calls as one address may; a place given back is free again.
#include "web/call_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace web {
namespace {

struct PlacesCase {
    const char* name;
    int maxCallers;
    int maxPerAddress;
    std::vector<std::string> taken;  // the groups of the calls held, in order
    std::vector<std::string> given;  // then given back
    std::string group;               // the group of the next call
    CallRefusal refusal;
};

const PlacesCase PlacesCases[] = {
    {"a free line", 2, 1, {}, {}, "192.0.2.1", CallRefusal::None},
    {"another group's call leaves room", 2, 1, {"192.0.2.2"}, {}, "192.0.2.1", CallRefusal::None},
    {"the group's own calls fill its places",
     4,
     2,
     {"192.0.2.1", "192.0.2.1"},
     {},
     "192.0.2.1",
     CallRefusal::AddressFull},
    {"every line taken, by other groups",
     2,
     2,
     {"192.0.2.2", "192.0.2.3"},
     {},
     "192.0.2.1",
     CallRefusal::LinesBusy},
    {"busy lines are said before a full group",
     2,
     2,
     {"192.0.2.1", "192.0.2.1"},
     {},
     "192.0.2.1",
     CallRefusal::LinesBusy},
    {"a place given back is the group's again",
     4,
     1,
     {"192.0.2.1"},
     {"192.0.2.1"},
     "192.0.2.1",
     CallRefusal::None},
    {"a line given back by another group",
     1,
     1,
     {"192.0.2.2"},
     {"192.0.2.2"},
     "192.0.2.1",
     CallRefusal::None},
    {"an IPv6 network holds its places together",
     8,
     2,
     {"2001:db8:1:2::/64", "2001:db8:1:2::/64"},
     {},
     "2001:db8:1:2::/64",
     CallRefusal::AddressFull},
};

TEST(CallPlacesTest, ACallIsRefusedPastTheLinesOrItsAddressesPlaces) {
    for (const PlacesCase& c : PlacesCases) {
        SCOPED_TRACE(c.name);
        CallPlaces places(c.maxCallers, c.maxPerAddress);
        for (const std::string& group : c.taken) places.Take(group);
        for (const std::string& group : c.given) places.Give(group);
        EXPECT_EQ(places.RefusalFor(c.group), c.refusal);
    }
}

TEST(CallPlacesTest, PlacesAreCountedInAllAndByGroup) {
    CallPlaces places(8, 4);
    places.Take("192.0.2.1");
    places.Take("192.0.2.1");
    places.Take("192.0.2.2");
    EXPECT_EQ(places.held(), 3);
    EXPECT_EQ(places.heldBy("192.0.2.1"), 2);
    EXPECT_EQ(places.heldBy("192.0.2.3"), 0);
    places.Give("192.0.2.1");
    places.Give("192.0.2.1");
    EXPECT_EQ(places.held(), 1);
    EXPECT_EQ(places.heldBy("192.0.2.1"), 0);
}

}  // namespace
}  // namespace web
