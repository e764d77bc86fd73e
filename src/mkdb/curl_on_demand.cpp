// libcurl loaded when a feed is first fetched, not at every start of the builder: libcurl and
// the TLS, Kerberos and LDAP libraries it brings take more time to load than most commands take
// to run. Defines the libcurl functions the fetch calls, each passing on to the library's own.
// A libcurl function newly called by the fetch needs its line here.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <cstdarg>

#include "mkdb/curl_on_demand.h"
#include "platform/system/shared_library.h"

namespace mkdb {
namespace {

// The library's soname (Debian's libcurl4, which libcurl4-openssl-dev builds against).
constexpr const char* CurlSoname = "libcurl.so.4";

// The library's functions, every one found or the library taken as missing.
struct CurlFunctions {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_easy_escape) easyEscape = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_getdate) getdate = nullptr;
    bool complete = false;
};

template <typename Function>
bool FindInto(platform::SharedLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.Find(name));
    return function != nullptr;
}

struct LoadedCurl {
    platform::SharedLibrary library{CurlSoname};
    CurlFunctions functions;

    LoadedCurl() {
        CurlFunctions& f = functions;
        f.complete = library.Loaded() && FindInto(library, "curl_global_init", f.globalInit) &&
                     FindInto(library, "curl_easy_init", f.easyInit) &&
                     FindInto(library, "curl_easy_cleanup", f.easyCleanup) &&
                     FindInto(library, "curl_easy_setopt", f.easySetopt) &&
                     FindInto(library, "curl_easy_perform", f.easyPerform) &&
                     FindInto(library, "curl_easy_getinfo", f.easyGetinfo) &&
                     FindInto(library, "curl_easy_strerror", f.easyStrerror) &&
                     FindInto(library, "curl_easy_escape", f.easyEscape) &&
                     FindInto(library, "curl_free", f.free) &&
                     FindInto(library, "curl_slist_append", f.slistAppend) &&
                     FindInto(library, "curl_slist_free_all", f.slistFreeAll) &&
                     FindInto(library, "curl_url", f.url) &&
                     FindInto(library, "curl_url_cleanup", f.urlCleanup) &&
                     FindInto(library, "curl_url_set", f.urlSet) &&
                     FindInto(library, "curl_url_get", f.urlGet) &&
                     FindInto(library, "curl_getdate", f.getdate);
    }
};

LoadedCurl& Loaded() {
    static LoadedCurl loaded;
    return loaded;
}

// The functions when the library is there; nullptr otherwise.
const CurlFunctions* Curl() {
    const CurlFunctions& functions = Loaded().functions;
    return functions.complete ? &functions : nullptr;
}

}  // namespace

platform::MaybeProblem CurlLoadProblem() {
    if (Curl() != nullptr) return std::nullopt;
    const platform::MaybeProblem& said = Loaded().library.Problem();
    return platform::Problem{
        said ? said->kind : platform::ProblemKind::Missing,
        std::string(CurlSoname) + (said ? ": " + said->text : " cannot be loaded")};
}

}  // namespace mkdb

using mkdb::Curl;

extern "C" {

CURLcode curl_global_init(long flags) {
    return Curl() ? Curl()->globalInit(flags) : CURLE_FAILED_INIT;
}

time_t curl_getdate(const char* text, const time_t* now) {
    return Curl() ? Curl()->getdate(text, now) : -1;
}

CURL* curl_easy_init() { return Curl() ? Curl()->easyInit() : nullptr; }

void curl_easy_cleanup(CURL* handle) {
    if (Curl() && handle) Curl()->easyCleanup(handle);
}

// The two functions below start their variable arguments after an enumeration. clang before
// version 16 warns of any enumeration there, as if it were widened on the way in (which would
// leave va_start reading from the wrong place); these two are as wide as the integer they are
// promoted to, as checked here, so the warning is a false alarm, silenced for these two only.
static_assert(sizeof(+CURLoption{}) == sizeof(CURLoption) &&
                  sizeof(+CURLINFO{}) == sizeof(CURLINFO),
              "curl_easy_setopt and curl_easy_getinfo take their enumeration unwidened");
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's argument is a long, a pointer, a function or a curl_off_t, as the option's number
// tells (the ranges of curl.h's CURLOPTTYPE_*), just as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    if (!Curl()) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = Curl()->easySetopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = Curl()->easySetopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        result = Curl()->easySetopt(handle, option, va_arg(arguments, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = Curl()->easySetopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = Curl()->easySetopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

CURLcode curl_easy_perform(CURL* handle) {
    return Curl() ? Curl()->easyPerform(handle) : CURLE_FAILED_INIT;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    if (!Curl()) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* into = va_arg(arguments, void*);
    va_end(arguments);
    return Curl()->easyGetinfo(handle, info, into);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

const char* curl_easy_strerror(CURLcode code) {
    return Curl() ? Curl()->easyStrerror(code) : "libcurl is not loaded";
}

char* curl_easy_escape(CURL* handle, const char* text, int length) {
    return Curl() ? Curl()->easyEscape(handle, text, length) : nullptr;
}

void curl_free(void* memory) {
    if (Curl() && memory) Curl()->free(memory);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Curl() ? Curl()->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (Curl() && list) Curl()->slistFreeAll(list);
}

CURLU* curl_url() { return Curl() ? Curl()->url() : nullptr; }

void curl_url_cleanup(CURLU* url) {
    if (Curl() && url) Curl()->urlCleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
    return Curl() ? Curl()->urlSet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
    return Curl() ? Curl()->urlGet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
