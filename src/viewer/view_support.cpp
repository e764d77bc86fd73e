// Reading matched homes and the viewers' number forms.
#include "viewer/view_support.h"

#include <cstdlib>

#include "search/match_list.h"

namespace viewer {

database::HomeRecord ReadMatchedHome(int position) {
    database::HomeRecord record;
    if (position < 1 || position > search::MatchListCapacity) {
        record.bytes.fill(' ');
        return record;
    }
    // A record that is not there comes back blank; the viewer shows it so and goes on.
    database::ReadHomeRecord(search::State.matchList[static_cast<std::size_t>(position)], record);
    return record;
}

std::string StandaloneNumber(int value) {
    return (value < 0 ? "-" : " ") + std::to_string(std::abs(value)) + " ";
}

}  // namespace viewer
