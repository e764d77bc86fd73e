// The feed's pages over HTTPS with libcurl: certificates always checked, only https spoken,
// no redirect followed, the token only ever in the Authorization header; 429 and 503 waited
// out as the service asks, every other failure a message naming the page. Every wait ends: a
// page that stalls is given up, and the whole fetch has a deadline.
#include "mkdb/feed_fetch.h"

#include <curl/curl.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "mkdb/column_map.h"
#include "mkdb/curl_on_demand.h"
#include "mkdb/json_listings.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"
#include "version.h"

namespace mkdb {

using platform::BadData;
using platform::Failure;
using platform::MaybeProblem;
using platform::Problem;
using platform::ascii_text::LowerAscii;

namespace {

// Bounds connecting alone; the first-byte and stall rules in WatchTransfer and the fetch's
// deadline cover the rest of a transfer.
constexpr long ConnectSeconds = 30;
// The pause before asking again when the service asks for one it does not say how long.
constexpr int UsualRetrySeconds = 1;
using Clock = std::chrono::steady_clock;
// Above the 32,766 homes a fetch may hold, so a feed with one record on each page meets the record
// limit before this one.
constexpr long long MostPages = 40000;
// Pages in a row without a record, each with a next link, before the feed is taken for
// endless.
constexpr int MostEmptyPages = 10;
// Passed to Ask as its `most`, in place of the much larger limit used for pages.
constexpr std::int64_t MostTokenAnswerBytes = 1024 * 1024;
// Checked against the file's size before the text is allocated, so a wrong path to a huge file
// costs no memory.
constexpr std::int64_t MostSecretBytes = 64 * 1024;

// These deleters let unique_ptr free libcurl's objects with the function that belongs to each, on
// early returns too.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One answer of the service.
struct Answer {
    // When one of the callbacks ends the transfer, the code says only that it was ended; tooLarge,
    // overran and stalled say why, so they are looked at before the code.
    CURLcode code = CURLE_OK;
    // Stays 0 when no HTTP response came, so it means something only once `code` is CURLE_OK.
    long status = 0;
    std::string body;
    bool tooLarge = false;
    std::optional<std::string> retryAfter;  // the header's value, as given
    std::string error;                      // curl's text for `code`
    bool overran = false;                   // the fetch's deadline passed
    bool stalled = false;                   // the page stopped coming
    bool gotFirstByte = false;
};

// Watches one transfer: the fetch's deadline, and the page's bytes against the stall rule.
struct TransferWatch {
    Answer* answer = nullptr;
    Clock::time_point deadline;
    Clock::time_point windowStart;  // the transfer's start, then the last StallBytes mark
    // The received count at windowStart; progress is measured as the difference from it.
    curl_off_t windowBytes = 0;
};

// Called by libcurl during the transfer; a result other than 0 ends it. Before the first byte the
// wait is bounded by FirstByteSeconds from the transfer's start. After it, each StallBytes
// received opens a new window, and a window that lasts StallSeconds without them is a stall. A
// slow page may therefore take long in all, as long as it keeps that pace and the deadline has not
// passed.
int WatchTransfer(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* watch = static_cast<TransferWatch*>(user);
    const Clock::time_point now = Clock::now();
    // The deadline is tested first, so a transfer that is both late and stalled is reported as
    // late.
    if (now >= watch->deadline) {
        watch->answer->overran = true;
        return 1;  // ends the transfer
    }
    if (!watch->answer->gotFirstByte) {
        if (received > 0) {
            watch->answer->gotFirstByte = true;
            // The window restarts at the first byte, so time the service spent preparing its
            // answer does not count against the stall rule.
            watch->windowStart = now;
            watch->windowBytes = received;
        } else if (now - watch->windowStart >= std::chrono::seconds(FirstByteSeconds)) {
            watch->answer->stalled = true;
            return 1;
        }
        return 0;
    }
    // Bytes are tested before time: if a call comes late but enough has arrived meanwhile, the
    // page is still moving and a new window opens.
    if (received - watch->windowBytes >= StallBytes) {
        watch->windowStart = now;
        watch->windowBytes = received;
    } else if (now - watch->windowStart >= std::chrono::seconds(StallSeconds)) {
        watch->answer->stalled = true;
        return 1;
    }
    return 0;
}

// `user` is the pair of the answer and its largest size, set up by Ask. The size is checked before
// appending, so the body never grows past that limit; a body of exactly the limit is kept.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<std::pair<Answer*, std::int64_t>*>(user);
    const std::size_t bytes = size * count;
    if (static_cast<std::int64_t>(answer->first->body.size() + bytes) > answer->second) {
        answer->first->tooLarge = true;
        // Taking fewer bytes than were offered makes libcurl fail the transfer with a write error,
        // which is why tooLarge is tested before the code.
        return 0;  // ends the transfer
    }
    answer->first->body.append(data, bytes);
    return bytes;
}

// "Retry-After: 3" or "Retry-After: Wed, 21 Oct 2026 07:28:00 GMT", kept as given.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const std::string_view line(data, size * count);
    constexpr std::string_view Name = "retry-after:";
    if (line.size() > Name.size() && LowerAscii(line.substr(0, Name.size())) == Name) {
        std::string_view value = line.substr(Name.size());
        const std::size_t first = value.find_first_not_of(" \t");
        const std::size_t last = value.find_last_not_of(" \t\r\n");
        // A value of blanks alone becomes an empty string, which ReadRetryAfter treats like a
        // missing header.
        answer->retryAfter =
            std::string(first == std::string_view::npos ? std::string_view()
                                                        : value.substr(first, last - first + 1));
    }
    return size * count;
}

// How long a Retry-After asks to wait: its seconds, or the time until its HTTP date (none
// for a date past); a value that is neither gets the usual pause.
struct RetryWait {
    long long seconds = UsualRetrySeconds;
    std::string asked;  // "86400 seconds" or "until Fri, 01 Jan 2100 00:00:00 GMT"
};

// Digits alone are seconds, and anything else is tried as an HTTP date. "120" gives 120 and "120
// seconds"; "0" gives no pause at all; a date 90 seconds ahead gives about 90 and "until" with the
// date.
RetryWait ReadRetryAfter(const std::optional<std::string>& value) {
    RetryWait wait;
    if (!value || value->empty()) return wait;
    if (std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        wait.seconds = 0;
        for (char c : *value)
            wait.seconds = std::min<long long>(wait.seconds * 10 + (c - '0'), 999999999);
        wait.asked = std::to_string(wait.seconds) + (wait.seconds == 1 ? " second" : " seconds");
        return wait;
    }
    const time_t date = curl_getdate(value->c_str(), nullptr);
    if (date == -1) return wait;
    // The date is compared with the system clock, unlike the deadline, which runs on the steady
    // clock. A date already past would give a negative wait and is raised to 0.
    wait.seconds = std::max<long long>(0, static_cast<long long>(date - std::time(nullptr)));
    wait.asked = "until " + ShownText(*value, 40);
    return wait;
}

// A connection to the service, kept across pages.
class Connection {
  public:
    // Options set here stay on the handle for every request; Ask sets only what changes between
    // requests. If no handle could be made, nothing is set and IsOpen tells the caller, who must
    // check it before Ask.
    explicit Connection(const std::string& caFile) : handle_(curl_easy_init()) {
        if (!handle_) return;
        CURL* h = handle_.get();
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // VERIFYPEER checks the certificate's chain and VERIFYHOST, at 2, that it names the host
        // asked for; either alone would leave the other unchecked.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        // Keeps libcurl from using signals for its time-outs, which would affect the whole
        // process.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ConnectSeconds);
        // libcurl reports no progress by default; without this line WatchTransfer would not be
        // called and neither the stall rule nor its deadline check would run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, WatchTransfer);
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(h, CURLOPT_USERAGENT, "kestrova-mkdb/" KESTROVA_VERSION);
        // libcurl keeps this pointer into the object, so a Connection must stay where it was
        // built; FeedFetcher builds it in place as a member.
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, TakeBody);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, TakeHeader);
    }

    bool IsOpen() const { return handle_ != nullptr; }

    // GET `url` (with the bearer token, when there is one), or POST `form` when it is set;
    // ended at `deadline`, or when the answer stalls.
    Answer Ask(const std::string& url, const std::string& token,
               const std::optional<std::string>& form, std::int64_t most,
               Clock::time_point deadline) {
        Answer answer;
        // The window starts now, so the wait for the first byte includes looking up the name and
        // connecting.
        TransferWatch watch{&answer, deadline, Clock::now(), 0};
        CURL* h = handle_.get();
        std::unique_ptr<curl_slist, HeaderListDeleter> headers;
        const auto add = [&](const std::string& line) {
            // Appending returns the head of the list, so ownership is let go for the call and
            // taken back with its result.
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        };
        add("Accept: application/json");
        if (!token.empty()) add("Authorization: Bearer " + token);
        if (form) add("Content-Type: application/x-www-form-urlencoded");
        std::pair<Answer*, std::int64_t> sink{&answer, most};
        // The buffer is shared by all requests; emptied here so that an earlier request's message
        // cannot be taken for this one's.
        error_[0] = '\0';
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
        // The deadline once more, where no progress is reported (a name being looked up): a
        // millisecond past it, rounded up, so that libcurl's own timer never ends the transfer
        // before the deadline it stands for (its message would then name a time-out instead).
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - watch.windowStart) +
            std::chrono::milliseconds(1);
        // At least 1, because libcurl reads 0 as no time-out, and a deadline already past would
        // otherwise lift the limit. With 1500.2 ms left, `left` is 1501 + 1 = 1502.
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<long long>(1, left.count())));
        if (form) {
            // libcurl does not copy POSTFIELDS, so `form` must live until the transfer is done;
            // the size is given so that libcurl need not measure the text.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(form->size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, form->c_str());
        } else {
            // Needed on a handle that has sent the token request: it stays a POST until told
            // otherwise, and the next page would be asked for with the wrong method.
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        answer.code = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
        answer.error = error_[0] != '\0' ? error_ : curl_easy_strerror(answer.code);
        // The same code also stands for a connection that took longer than ConnectSeconds; only
        // the clock tells whether it was the whole fetch that ran out.
        if (answer.code == CURLE_OPERATION_TIMEDOUT && Clock::now() >= deadline)
            answer.overran = true;
        // The header list is freed when this method returns and the form belongs to the caller, so
        // the kept handle must not go on pointing at them.
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
        return answer;
    }

    // Percent-encodes a value for a form, so that a "&" or "=" inside an id or secret does not
    // split the field: "a&b" becomes "a%26b".
    std::string Escaped(std::string_view text) {
        char* escaped = curl_easy_escape(handle_.get(), text.data(), static_cast<int>(text.size()));
        std::string result = escaped ? escaped : "";
        curl_free(escaped);
        return result;
    }

  private:
    std::unique_ptr<CURL, CurlDeleter> handle_;
    char error_[CURL_ERROR_SIZE] = {};
};

// `problem` with `before` put in front of its text.
Problem Prefixed(const std::string& before, Problem problem) {
    problem.text.insert(0, before);
    return problem;
}

// Takes the failures the user can act on first, each with the option concerned; for the rest
// libcurl's own text is passed on, shortened. Callers handle stalls, the deadline and oversized
// answers before coming here.
Problem TransferProblem(const Answer& answer) {
    if (answer.code == CURLE_PEER_FAILED_VERIFICATION)
        return Failure("the service's certificate is not trusted (" + ShownText(answer.error, 120) +
                       "); name the authority that signed it with --ca-file");
    if (answer.code == CURLE_SSL_CACERT_BADFILE)
        return Failure("the --ca-file cannot be read as certificates (" +
                       ShownText(answer.error, 120) + ")");
    if (answer.code == CURLE_UNSUPPORTED_PROTOCOL)
        return BadData("only https:// addresses are fetched (" + ShownText(answer.error, 120) +
                       ")");
    return Failure(ShownText(answer.error, 160));
}

// The service's refusal: Busy for one still too busy after every try.
Problem StatusProblem(long status) {
    switch (status) {
        case 401:
            return Failure("the service refused the token (HTTP 401 Unauthorized)");
        case 403:
            return Failure(
                "the service does not let this token read the listings (HTTP 403 Forbidden)");
        case 404:
            return Failure(
                "the service has nothing at this address (HTTP 404 Not Found); check --url");
        case 429:
            return {platform::ProblemKind::Busy,
                    "the service still answers HTTP 429 Too Many Requests after " +
                        std::to_string(MostRetries) + " tries"};
        case 503:
            return {platform::ProblemKind::Busy,
                    "the service still answers HTTP 503 Service Unavailable after " +
                        std::to_string(MostRetries) + " tries"};
        default:
            break;
    }
    if (status >= 300 && status < 400)
        return Failure("the service answered HTTP " + std::to_string(status) +
                       ", a redirect, which is not followed; give --url the address it names");
    return Failure("the service answered HTTP " + std::to_string(status));
}

// The parts of a URL that must stay the same for the token to go there: scheme, host, port.
std::optional<std::string> Origin(CURLU* url) {
    std::string origin;
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* text = nullptr;
        if (curl_url_get(url, part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
        origin += std::string(text) + "|";
        curl_free(text);
    }
    return origin;
}

// `link` taken relative to `base` into `resolved`; the problem (BadData) when it cannot be, or
// when it leads off the service.
MaybeProblem Resolved(const std::string& base, const std::string& link, std::string& resolved) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        return BadData("cannot read the page's address");
    // Taken before the link is set, because setting it changes this same URL object.
    const std::optional<std::string> before = Origin(url.get());
    if (curl_url_set(url.get(), CURLUPART_URL, link.c_str(), 0) != CURLUE_OK)
        return BadData("its next link " + QuotedText(link) + " is not an address");
    if (Origin(url.get()) != before) {
        return BadData("its next link leads to another server (" + QuotedText(link) +
                       "), where the token is not sent");
    }
    char* text = nullptr;
    curl_url_get(url.get(), CURLUPART_URL, &text, 0);
    resolved = text ? text : "";
    curl_free(text);
    if (resolved.empty()) return BadData("cannot read the page's address");
    return std::nullopt;
}

// The access token of a token service's answer ({"access_token": "...", ...}).
class TokenAnswer : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TokenAnswer> {
  public:
    // Returning false stops the parser, so an answer nested more than 8 deep is a parse error.
    bool StartObject() { return ++depth_ <= 8; }
    bool EndObject(rapidjson::SizeType) {
        --depth_;
        return true;
    }
    bool StartArray() { return ++depth_ <= 8; }
    bool EndArray(rapidjson::SizeType) {
        --depth_;
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        // Keys of inner objects are ignored, so key_ always names a member of the outermost one.
        if (depth_ == 1) key_.assign(text, length);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ == 1 && key_ == "access_token") token.assign(text, length);
        return true;
    }
    std::string token;

  private:
    int depth_ = 0;
    std::string key_;
};

// Visible ASCII only, without blanks or line ends: the token is put into a header line, where a
// line end would start another header. Bytes from 0x80 up fail whether char is signed or not.
bool IsTokenText(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Runs one fetch. Run asks for a token if needed, then goes from page to page; FetchPage deals
// with waiting and renewing the token. One connection, one token and one deadline serve all
// requests. The result is moved out at the end, so an object is good for a single Run.
class FeedFetcher {
  public:
    FeedFetcher(const FeedRequest& request, platform::safe_files::File& scratch,
                const FeedProgress& progress, const FeedWait& wait)
        : request_(request),
          scratch_(scratch),
          progress_(progress),
          wait_(wait),
          connection_(request.caFile),
          token_(request.token),
          deadline_(Clock::now() + std::chrono::seconds(request.maxSeconds)) {}

    FeedResult Run() {
        if (!connection_.IsOpen()) return Failed(Failure("libcurl could not be started"));
        if (!request_.tokenUrl.empty()) {
            MaybeProblem problem = AskForToken();
            // Tested before `problem`, since a passed deadline also sets a problem; its short text
            // is replaced here by one naming --max-time and the place.
            if (overran_) return Failed(OverranProblem("the token service"));
            if (problem) return Failed(std::move(*problem));
        }
        const std::string first = FirstPageUrl(request_);
        std::string url = first;
        std::map<std::string, long long> seen;
        int emptyRun = 0;
        for (long long page = 1;; ++page) {
            if (page > MostPages)
                return Failed(BadData("more than " + std::to_string(MostPages) +
                                      " pages: the service's pages do not end"));
            // The page's own address is recorded before its link is read, so a page that links to
            // itself is caught as well.
            seen.emplace(url, page);
            const std::string onPage = "page " + std::to_string(page) + ": ";
            std::string body;
            MaybeProblem problem = FetchPage(url, page, body);
            if (overran_) return Failed(OverranProblem("page " + std::to_string(page)));
            if (problem) return Failed(Prefixed(onPage, std::move(*problem)));
            // Each page is checked before it is written, so the scratch file holds only pages that
            // passed.
            const JsonPageCheck check = CheckJsonPage(body);
            if (check.problem)
                return Failed(BadData("page " + std::to_string(page) +
                                      " is not a page of listings (" + check.problem->text + ")"));
            // One more for the newline written after the body, so that `bytes` is the length of
            // what the scratch file receives.
            result_.bytes += static_cast<std::int64_t>(body.size()) + 1;
            if (result_.bytes > MostFeedBytes)
                return Failed(
                    BadData("the pages come to more than 512 MiB, more than any database of "
                            "32,766 homes needs"));
            if (!scratch_.WriteAll(body) || !scratch_.WriteAll("\n"))
                return Failed(Failure("cannot keep page " + std::to_string(page) +
                                      " in the scratch file (is the disk full?)"));
            result_.pages = page;
            result_.records += check.records;
            if (progress_) progress_(result_.pages, result_.records);
            if (result_.records > 32766)
                return Failed(
                    BadData("the feed has more than 32,766 homes, the most a database can "
                            "hold; narrow it with --filter"));
            // Only empty pages in an unbroken row count; a single record sets the run back to 0.
            emptyRun = check.records == 0 ? emptyRun + 1 : 0;
            std::string next;
            if (!check.nextLink.empty()) {
                if (MaybeProblem unresolved = Resolved(url, check.nextLink, next))
                    return Failed(Prefixed(onPage, std::move(*unresolved)));
            } else if (check.records >= PageRecords && !followedLinks_) {
                // A service that pages only when asked: the next $skip.
                next = first + "&$skip=" + std::to_string(page * PageRecords);
            }
            // The regular end. It comes before the checks on loops and empty pages, so a last page
            // without records is no error.
            if (next.empty()) return std::move(result_);
            if (!check.nextLink.empty()) followedLinks_ = true;
            if (const auto again = seen.find(next); again != seen.end())
                return Failed(BadData(
                    "page " + std::to_string(page) + "'s next link leads back to page " +
                    std::to_string(again->second) + ": the service's pages go round in a loop"));
            if (emptyRun >= MostEmptyPages)
                return Failed(BadData(std::to_string(emptyRun) +
                                      " pages in a row without a record, each with a next link: "
                                      "the service's pages do not end"));
            url = next;
        }
    }

  private:
    Problem OverranProblem(const std::string& where) const {
        return Failure("the fetch took longer than --max-time " +
                       std::to_string(request_.maxSeconds) +
                       (request_.maxSeconds == 1 ? " second" : " seconds") + " (at " + where + ")");
    }

    // Whether the transfer ended for the deadline or a stall: none when it did not, else the
    // problem (for a stall, what came too slowly).
    MaybeProblem Interrupted(const Answer& answer) {
        if (answer.overran) {
            overran_ = true;
            return Failure("past the deadline");
        }
        if (!answer.stalled) return std::nullopt;
        if (!answer.gotFirstByte)
            return Failure("stalled: nothing came for " + std::to_string(FirstByteSeconds) +
                           " seconds");
        return Failure("stalled: less than " + std::to_string(StallBytes / 1024) + " KiB came in " +
                       std::to_string(StallSeconds) + " seconds");
    }

    FeedResult Failed(Problem problem) {
        result_.problem = std::move(problem);
        return std::move(result_);
    }

    // One page into `body`, waited for as the service asks; none, or the problem.
    MaybeProblem FetchPage(const std::string& url, long long page, std::string& body) {
        bool renewed = false;
        for (int attempt = 1;; ++attempt) {
            Answer answer = connection_.Ask(url, token_, std::nullopt, MostPageBytes, deadline_);
            if (MaybeProblem problem = Interrupted(answer)) return problem;
            if (answer.tooLarge) return BadData("larger than 64 MiB, more than a page may be");
            if (answer.code != CURLE_OK) return TransferProblem(answer);
            if (answer.status == 200) {
                body = std::move(answer.body);
                return std::nullopt;
            }
            // Only possible with a token service, and once for each page: a second 401 means that
            // the new token is refused as well, and it goes to StatusProblem.
            if (answer.status == 401 && !request_.tokenUrl.empty() && !renewed) {
                // The token may have run out: one new one.
                renewed = true;
                if (MaybeProblem problem = AskForToken()) return problem;
                if (overran_) return Failure("past the deadline");
                continue;
            }
            const bool busy = answer.status == 429 || answer.status == 503;
            // `attempt` starts at 1, so a busy answer is waited out while it is at most
            // MostRetries. Other statuses are final at once.
            if (!busy || attempt > MostRetries) return StatusProblem(answer.status);
            const RetryWait retry = ReadRetryAfter(answer.retryAfter);
            const std::string asked = "the service asks to wait " + retry.asked + " (HTTP " +
                                      std::to_string(answer.status) + ")";
            if (retry.seconds > MostRetryWaitSeconds)
                return Problem{platform::ProblemKind::Busy, asked + "; try again later"};
            // Gives up now instead of sleeping when the wait would end after the deadline: asked
            // for 60 seconds with 45 left, the fetch ends at once.
            if (Clock::now() + std::chrono::seconds(retry.seconds) > deadline_)
                return Problem{platform::ProblemKind::Busy,
                               asked + ", past --max-time " + std::to_string(request_.maxSeconds) +
                                   " seconds; try again later"};
            const int seconds = static_cast<int>(retry.seconds);
            // Called before the pause, so that the user learns why nothing is moving.
            if (wait_) wait_(page, seconds, answer.status);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        }
    }

    // A token from the token service into `token_`; none, or the problem.
    MaybeProblem AskForToken() {
        const std::string form =
            "grant_type=client_credentials&client_id=" + connection_.Escaped(request_.clientId) +
            "&client_secret=" + connection_.Escaped(request_.clientSecret);
        // Sent with an empty token, so no Authorization header goes out, not even the old token
        // when one is being renewed.
        Answer answer =
            connection_.Ask(request_.tokenUrl, "", form, MostTokenAnswerBytes, deadline_);
        const std::string from = "the token service (--token-url): ";
        if (MaybeProblem problem = Interrupted(answer)) return Prefixed(from, std::move(*problem));
        if (answer.tooLarge) return BadData(from + "its answer is larger than 1 MiB");
        if (answer.code != CURLE_OK) return Prefixed(from, TransferProblem(answer));
        if (answer.status == 400 || answer.status == 401)
            return Failure(from + "it refused the client id and secret (HTTP " +
                           std::to_string(answer.status) + ")");
        if (answer.status != 200) return Prefixed(from, StatusProblem(answer.status));
        TokenAnswer parsed;
        rapidjson::Reader reader;
        rapidjson::StringStream stream(answer.body.c_str());
        // The iterative parser keeps its state on the heap and not the call stack, so deep nesting
        // in the answer cannot exhaust it.
        reader.Parse<rapidjson::kParseIterativeFlag>(stream, parsed);
        if (reader.HasParseError() || !IsTokenText(parsed.token))
            return BadData(from + "its answer holds no access token");
        token_ = parsed.token;
        return std::nullopt;
    }

    // The request, file and callbacks are references and must outlive this object; FetchFeed uses
    // it up within a single statement.
    const FeedRequest& request_;
    platform::safe_files::File& scratch_;
    const FeedProgress& progress_;
    const FeedWait& wait_;
    Connection connection_;
    std::string token_;
    // Set once at construction, so token requests, pages and pauses all draw on the same
    // --max-time.
    Clock::time_point deadline_;
    bool overran_ = false;
    bool followedLinks_ = false;
    FeedResult result_;
};

}  // namespace

std::string FirstPageUrl(const FeedRequest& request) {
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    const auto escaped = [&](std::string_view text) {
        char* escaped = curl_easy_escape(handle.get(), text.data(), static_cast<int>(text.size()));
        std::string result = escaped ? escaped : "";
        curl_free(escaped);
        return result;
    };
    std::string select;
    for (const std::string& name : request.select) select += (select.empty() ? "" : ",") + name;
    std::string url = request.url;
    // An address that already has a query is extended and not given a second "?".
    url += url.find('?') == std::string::npos ? "?" : "&";
    url += "$select=" + escaped(select);
    if (!request.filter.empty()) url += "&$filter=" + escaped(request.filter);
    return url + "&$top=" + std::to_string(PageRecords);
}

FeedResult FetchFeed(const FeedRequest& request, platform::safe_files::File& scratch,
                     const FeedProgress& progress, const FeedWait& wait) {
    // Has to come before every other libcurl call, since the library is loaded on demand.
    if (MaybeProblem missing = CurlLoadProblem()) {
        missing->text = "libcurl could not be loaded (" + missing->text + ")";
        return {std::move(missing), 0, 0, 0};
    }
    // A static local, so libcurl is set up once for the process however often feeds are fetched; a
    // failure is remembered and reported each time.
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) return {Failure("libcurl could not be started"), 0, 0, 0};
    return FeedFetcher(request, scratch, progress, wait).Run();
}

// `secret` is filled before the last checks, so callers may use it only when no problem is
// returned.
platform::MaybeProblem ReadSecretFile(const std::string& path, std::string& secret) {
    using platform::BadData;
    platform::safe_files::OpenedFile opened = platform::safe_files::OpenForReading(path);
    if (opened.problem) {
        return platform::Problem{opened.problem->kind,
                                 "cannot read " + ShownText(path) + ": " + opened.problem->text};
    }
    const int permissions = opened.file.Permissions();
    // The mask covers group and others: 0600 & 077 is 0 and passes, 0640 & 077 is 040 and is
    // refused. A negative value means the permissions could not be read, and that is refused too.
    if (permissions < 0 || (permissions & 077) != 0) {
        char octal[16];
        std::snprintf(octal, sizeof octal, "%04o", permissions < 0 ? 0 : permissions);
        return BadData("permissions " + std::string(octal) + " for " + ShownText(path) +
                       " are too open: it must be readable by its owner only (chmod 600 " +
                       ShownText(path) + ")");
    }
    if (opened.size > MostSecretBytes) return BadData(ShownText(path) + " is larger than 64 KiB");
    std::string text(static_cast<std::size_t>(opened.size), '\0');
    // A file that gives fewer bytes than its size said counts as unreadable, so a cut secret is
    // not used.
    if (opened.file.ReadAt(0, text) != opened.size)
        return platform::Problem{platform::ProblemKind::InputOutput,
                                 "cannot read " + ShownText(path)};
    // Trims the line end that editors add; blanks inside the text stay and are refused by
    // IsTokenText below.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    secret = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (secret.empty()) return BadData(ShownText(path) + " is empty");
    if (!IsTokenText(secret))
        return BadData(ShownText(path) +
                       " holds characters a token or secret never has (only visible " +
                       "ASCII characters, on one line)");
    return std::nullopt;
}

}  // namespace mkdb
