// The feed parts of build and fetch in a kestrova-mkdb built without listing feeds: each says
// so, and nothing is written.
#include "mkdb/feed_commands.h"
#include "mkdb/shown_text.h"

namespace mkdb {

int BuildFromJson(Io& io, const Arguments&, const std::string&, const ListingHeader&,
                  const ReadOptions&, const std::string& fileName,
                  platform::safe_files::OpenedFile&) {
    return DataError(io, ShownText(fileName) + " is JSON, and this kestrova-mkdb was built " +
                             "without listing feeds (RapidJSON and libcurl); nothing written");
}

int FetchListings(Io& io, const Arguments&, const std::string&, const ListingHeader&,
                  const std::string&) {
    return DataError(io,
                     "this kestrova-mkdb was built without listing feeds (RapidJSON and "
                     "libcurl); nothing fetched");
}

}  // namespace mkdb
