// kestrova-mkdb fetch: a database from every page of a listing service's resource. This file
// takes the command line as far as every build takes it; the fetch itself needs listing feeds
// (feed_commands.h).
#include <iostream>
#include <optional>

#include "mkdb/command.h"
#include "mkdb/database_options.h"
#include "mkdb/feed_commands.h"
#include "mkdb/shown_text.h"

namespace mkdb {

namespace {

// The longest address --url-file takes.
constexpr std::size_t MostAddressBytes = 8192;

// The feed's address: --url URL, or the first line of --url-file FILE (- standard input);
// `usage` tells a wrong command line from a file that cannot be read.
platform::MaybeProblem TakeAddress(const Arguments& arguments, std::string& address, bool& usage) {
    using platform::BadData;
    const std::optional<std::string> url = arguments.Value("--url");
    const std::optional<std::string> file = arguments.Value("--url-file");
    usage = true;
    if (url && file) return BadData("--url or --url-file: not both");
    if (!url && !file) return BadData("--url is required");
    if (url) {
        address = *url;
    } else {
        std::string text;
        if (*file == "-") {
            char c = 0;
            while (text.size() <= MostAddressBytes && std::cin.get(c) && c != '\n') text += c;
        } else if (platform::MaybeProblem problem = ReadSmallFile(*file, text)) {
            usage = false;
            return problem;
        }
        text = text.substr(0, text.find('\n'));
        const std::size_t first = text.find_first_not_of(" \t\r");
        const std::size_t last = text.find_last_not_of(" \t\r");
        address = first == std::string::npos ? "" : text.substr(first, last - first + 1);
        if (address.empty()) {
            usage = false;
            return BadData((*file == "-" ? std::string("standard input") : ShownText(*file)) +
                           " holds no address (--url-file); nothing written");
        }
    }
    if (!IsHttpsAddress(address))
        return BadData(
            "--url must be an https:// address: listings are fetched only over HTTPS, the "
            "certificate checked");
    usage = false;
    return std::nullopt;
}

}  // namespace

int Fetch(const Arguments& arguments, Io& io) {
    std::string name;
    platform::MaybeProblem problem = TakeNameAndDescription(arguments, name);
    if (problem) return UsageError(io, problem->text);
    std::string address;
    bool usage = false;
    problem = TakeAddress(arguments, address, usage);
    if (problem) return usage ? UsageError(io, problem->text) : DataError(io, problem->text);
    const ListingHeader header = HeaderTexts(arguments, problem);
    if (problem) return UsageError(io, problem->text);
    return FetchListings(io, arguments, name, header, address);
}

}  // namespace mkdb
