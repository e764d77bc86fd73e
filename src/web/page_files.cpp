// Loading the page's files from the fixed table, finding one for a request, and choosing how
// it is answered (encoding, validator, caching).
#include "web/page_files.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/ascii_text.h"

namespace web {

using platform::ascii_text::SameIgnoringCase;
using platform::ascii_text::SpacesAndTabs;
using platform::ascii_text::Trimmed;

namespace {

// One page file as compiled in. LoadPageFiles joins `fileName` to the page directory, while `path`
// becomes the key that a request must equal once its query is cut off. The views point at string
// literals, so they outlive the loading.
struct PageFileRow {
    std::string_view path;
    std::string_view fileName;
    std::string_view contentType;
    // When false, a file that cannot be read is left out of the map and loading goes on; a request
    // for it then finds nothing.
    bool required;
};

// The row count is part of the type, so another row needs the 7 raised as well.
constexpr std::array<PageFileRow, 7> PageFileTable{{
    {"/", "index.html", "text/html; charset=utf-8", true},
    {"/kestrova-web.js", "kestrova-web.js", "text/javascript; charset=utf-8", true},
    {"/kestrova-web.css", "kestrova-web.css", "text/css; charset=utf-8", true},
    {"/xterm.js", "xterm.js", "text/javascript; charset=utf-8", true},
    {"/xterm.css", "xterm.css", "text/css; charset=utf-8", true},
    {"/DejaVuSansMono.woff2", "DejaVuSansMono.woff2", "font/woff2", false},
    {"/favicon.svg", "favicon.svg", "image/svg+xml", false},
}};

// The encodings of a file, best first: each a suffix of the precompressed file beside it.
struct EncodingRow {
    std::string_view name;    // as in Accept-Encoding and Content-Encoding
    std::string_view suffix;  // of the file and of the validator
    // A pointer to member lets loading fill, and answering read, the right string while both walk
    // the same rows.
    std::string PageFile::*body;
};
// The order breaks ties: AnswerPageRequest moves on to a later row only for a strictly greater
// weight, so "gzip, br" still gets br.
constexpr std::array<EncodingRow, 2> Encodings{{
    {"br", ".br", &PageFile::brotliBody},
    {"gzip", ".gz", &PageFile::gzipBody},
}};

// A year: the longest that browsers keep anything.
constexpr std::string_view KeptForGood = "public, max-age=31536000, immutable";
// The browser may keep a copy but must ask before each use; the validator then lets the answer be
// a 304 without a body.
constexpr std::string_view Revalidated = "no-cache";

// Far beyond any file of the page; a guard against a wrong --page-dir.
constexpr std::uintmax_t LargestPageFile = 16 * 1024 * 1024;

// `body` is written only on success. LoadPageFiles relies on this for the precompressed files: a
// failed read leaves their string empty, which means the encoding is not offered.
bool ReadWholeFile(const std::filesystem::path& path, std::string& body) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > LargestPageFile) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that failed to open has its fail bit set and is neither good nor at its end. An empty
    // file passes and gives an empty body.
    if (!in.good() && !in.eof()) return false;
    body = text.str();
    return true;
}

// The weight (q, in thousandths) Accept-Encoding gives the coding `name`, or to "*" when it
// does not name it; 0 when neither is there.
int AcceptedWeight(std::string_view acceptEncoding, std::string_view name) {
    // -1 means not seen, which must stay apart from a weight of 0: "gzip;q=0, *" refuses gzip (0)
    // but accepts br through the star (1000).
    int named = -1;
    int any = -1;
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        // The rest after the comma is what the next round reads; without a comma it becomes empty
        // and ends the loop.
        acceptEncoding = comma == std::string_view::npos ? "" : acceptEncoding.substr(comma + 1);
        const auto semicolon = item.find(';');
        const std::string_view coding = Trimmed(item.substr(0, semicolon), SpacesAndTabs);
        int weight = 1000;
        if (semicolon != std::string_view::npos) {
            std::string_view parameter = Trimmed(item.substr(semicolon + 1), SpacesAndTabs);
            // The size test comes first so that both characters exist and something follows "q=".
            // A parameter that fails these tests leaves the weight at 1000.
            if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
                parameter[1] == '=') {
                parameter.remove_prefix(2);
                double q = 0;
                const auto [end, error] =
                    std::from_chars(parameter.data(), parameter.data() + parameter.size(), q);
                // Adding 0.5 rounds to the nearest thousandth instead of cutting off: 0.8 gives
                // 800. A weight that is no number counts as 0, so the coding is not chosen on its
                // account.
                weight = error == std::errc{} ? int(q * 1000 + 0.5) : 0;
            }
        }
        // "x-gzip" is an older name for the same coding. When a coding is listed twice, the
        // greater weight counts.
        if (SameIgnoringCase(coding, name) ||
            (name == "gzip" && SameIgnoringCase(coding, "x-gzip")))
            named = std::max(named, weight);
        else if (coding == "*")
            any = std::max(any, weight);
    }
    // A coding's own entry wins over "*", even when its weight is 0 and the star's is higher.
    return named >= 0 ? named : std::max(any, 0);
}

// Whether If-None-Match names `etag` (or is "*"); weak tags match as the standard has it.
bool NamesValidator(std::string_view ifNoneMatch, std::string_view etag) {
    if (Trimmed(ifNoneMatch, SpacesAndTabs) == "*") return true;
    while (!ifNoneMatch.empty()) {
        const auto comma = ifNoneMatch.find(',');
        std::string_view tag = Trimmed(ifNoneMatch.substr(0, comma), SpacesAndTabs);
        ifNoneMatch = comma == std::string_view::npos ? "" : ifNoneMatch.substr(comma + 1);
        // Only the weak mark is dropped; the quotes stay, because `etag` carries them too. So
        // W/"ab" matches "ab".
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == etag) return true;
    }
    return false;
}

}  // namespace

std::string PageVersion(std::string_view body) {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    for (const char byte : body) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would flip the upper bits as well, giving another hash.
        value ^= static_cast<unsigned char>(byte);
        // The unsigned product wraps at 64 bits, which the hash depends on.
        value *= 0x100000001b3ULL;
    }
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right, four bits a digit, so a small value keeps its leading zeros and the
    // text is 16 characters long.
    for (int i = 15; i >= 0; --i, value >>= 4) text[i] = Digits[value & 0xf];
    return text;
}

PageFiles LoadPageFiles(const std::string& directory) {
    PageFiles files;
    for (const PageFileRow& row : PageFileTable) {
        const std::filesystem::path path = std::filesystem::path(directory) / row.fileName;
        PageFile file{std::string(row.contentType), {}, {}, {}, {}};
        if (ReadWholeFile(path, file.body)) {
            for (const EncodingRow& encoding : Encodings) {
                std::filesystem::path encoded = path;
                encoded += encoding.suffix;
                // The result is ignored on purpose: a missing precompressed file only means that
                // this encoding is not offered.
                ReadWholeFile(encoded, file.*encoding.body);
            }
            // The hash is of the plain body, so all encodings share one version. It must be taken
            // before the move below empties `file`.
            file.version = PageVersion(file.body);
            files.byPath.emplace(std::string(row.path), std::move(file));
        } else if (row.required) {
            // Loading stops at the first required file that fails. The map then holds only the
            // rows before it, so a caller must look at `problem` before using it.
            files.problem = platform::Problem{
                platform::ProblemKind::Missing,
                "the page's file " + std::string(row.fileName) + " is not in " + directory};
            return files;
        }
    }
    return files;
}

// The pointer leads into the map of `files`, so it is good only while that map keeps the entry.
// The comparison is exact: case and a trailing slash count.
const PageFile* FindPageFile(const PageFiles& files, std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    const auto found = files.byPath.find(path);
    return found == files.byPath.end() ? nullptr : &found->second;
}

// `body` in the answer is a view into `file`, which must therefore outlive the answer.
PageAnswer AnswerPageRequest(const PageFile& file, std::string_view target,
                             std::string_view acceptEncoding, std::string_view ifNoneMatch) {
    PageAnswer answer;
    answer.body = file.body;
    std::string_view suffix;
    int best = 0;
    for (const EncodingRow& encoding : Encodings) {
        const std::string& body = file.*encoding.body;
        const int weight = AcceptedWeight(acceptEncoding, encoding.name);
        // With `best` starting at 0, a refused coding is never chosen, and the plain body stays
        // when nothing fits. "br;q=0.5, gzip" takes br at 500, then replaces it with gzip at 1000.
        if (body.empty() || weight <= best) continue;
        best = weight;
        answer.body = body;
        answer.encoding = encoding.name;
        suffix = encoding.suffix;
    }
    // The suffix gives each encoding its own validator, such as "0123456789abcdef.br", since the
    // bytes sent differ between them.
    answer.etag = "\"" + file.version + std::string(suffix) + "\"";
    const auto query = target.find('?');
    // The query must be exactly the version: "?v=" with an old hash, or with another parameter
    // after it, is revalidated.
    const bool versioned =
        query != std::string_view::npos && target.substr(query + 1) == "v=" + file.version;
    answer.cacheControl = versioned ? KeptForGood : Revalidated;
    // Checked after the encoding is chosen, so a copy held in another encoding does not match and
    // the body is sent again.
    if (!ifNoneMatch.empty() && NamesValidator(ifNoneMatch, answer.etag)) {
        answer.notModified = true;
        answer.body = {};
    }
    return answer;
}

}  // namespace web
