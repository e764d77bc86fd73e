// Fetching a listing service's records over HTTPS (the RESO Web API: OData pages of Property
// records with a link to the next page, a bearer token): every page checked as it arrives and
// kept in a scratch file, from which the database is then built in one go.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/problem.h"
#include "platform/system/safe_files.h"

namespace mkdb {

// The most bytes of one page, and of all the pages together (as much as a CSV file may have).
inline constexpr std::int64_t MostPageBytes = 64LL * 1024 * 1024;
inline constexpr std::int64_t MostFeedBytes = 512LL * 1024 * 1024;
// Times a page is asked for again when the service answers 429 or 503, and the longest wait
// between two tries that the service may ask for.
inline constexpr int MostRetries = 5;
inline constexpr int MostRetryWaitSeconds = 300;
// Records asked for on each page ($top).
inline constexpr int PageRecords = 1000;
// The longest a whole fetch may take, waits included, unless --max-time says otherwise: what a
// nightly run can give one feed.
inline constexpr int DefaultMaxSeconds = 1800;
// A page is given up as stalled when its first byte takes longer than FirstByteSeconds, or when
// after it less than StallBytes come in StallSeconds (a link of 1200 bit/s still brings those).
inline constexpr int FirstByteSeconds = 120;
inline constexpr int StallSeconds = 30;
inline constexpr int StallBytes = 4096;

struct FeedRequest {
    std::string url;                  // the resource, https://host/.../Property
    std::string filter;               // $filter
    std::vector<std::string> select;  // $select: the names the column map reads
    std::string token;                // a bearer token, or empty
    // The client-credentials grant, where `tokenUrl` is set: a token is asked for first.
    std::string tokenUrl;
    std::string clientId;
    std::string clientSecret;
    std::string caFile;  // the certificate authorities to trust instead of the system's
    int maxSeconds = DefaultMaxSeconds;  // the whole fetch, waits included
};

// Called after each page: pages and records so far.
using FeedProgress = std::function<void(long long pages, long long records)>;
// Called before waiting as the service asked (429 or 503): the page, the seconds, the status.
using FeedWait = std::function<void(long long page, int seconds, long status)>;

struct FeedResult {
    platform::MaybeProblem problem;  // none when every page came
    long long pages = 0;
    long long records = 0;
    std::int64_t bytes = 0;  // written to the scratch file
};

// Fetches every page of `request` into `scratch` (the pages one after another). The token is
// never part of a message.
FeedResult FetchFeed(const FeedRequest& request, platform::safe_files::File& scratch,
                     const FeedProgress& progress = {}, const FeedWait& wait = {});

// The URL of the first page: `request.url` with $select, $filter and $top.
std::string FirstPageUrl(const FeedRequest& request);

// Reads a token or a client secret from `path`: a regular file only its owner may read (as ssh
// wants of a key), of visible ASCII characters only (blanks and line ends around it dropped).
// No problem, or the problem (BadData for a file too open, too large, empty or of other
// characters, else the system's kind).
platform::MaybeProblem ReadSecretFile(const std::string& path, std::string& secret);

}  // namespace mkdb
