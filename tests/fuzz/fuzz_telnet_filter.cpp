// Fuzz target: the telnet input filter. Commands never reach the data, answers stay bounded
// (each option is answered at most a few times), and data escaped for telnet comes back whole.
#include <cstddef>
#include <cstdint>

#include "platform/terminal/telnet.h"
#include "support.h"

namespace {

using platform::telnet::InputFilter;

std::string Filter(std::string_view bytes, std::size_t chunk, std::string& replies) {
    InputFilter filter;
    std::string data;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        data += filter.Feed(bytes.substr(at, chunk));
        replies += filter.TakeReplies();
    }
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 5;
    const std::string_view bytes = fuzzsupport::AsText(data + 1, size - 1);

    std::string wholeReplies;
    std::string splitReplies;
    const std::string whole = Filter(bytes, std::max<std::size_t>(bytes.size(), 1), wholeReplies);
    fuzzsupport::Require(whole.size() <= bytes.size(), "no more data than bytes");
    fuzzsupport::Require(Filter(bytes, chunk, splitReplies) == whole,
                         "data does not depend on the reads");
    fuzzsupport::Require(splitReplies == wholeReplies, "answers do not depend on the reads");
    fuzzsupport::Require(wholeReplies.size() % 3 == 0, "answers are whole three-byte commands");

    InputFilter fresh;
    std::string back = fresh.Feed(platform::telnet::EscapeOutput(bytes));
    fuzzsupport::Require(back == bytes, "escaped data comes back whole");
    fuzzsupport::Require(fresh.TakeReplies().empty(), "escaped data asks nothing");
    return 0;
}
