// The feed's JSON read with RapidJSON's SAX reader (iterative, so no depth of nesting costs
// stack): each record's values for the column map's names become one row under a header row
// of those names, and go through the listings reader's rules like a CSV row.
#include "mkdb/json_listings.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "mkdb/column_map.h"
#include "mkdb/shown_text.h"

namespace mkdb {

namespace {

constexpr unsigned ParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
// Deeper than any page of records needs: what nests deeper is refused, not followed.
constexpr int MostDepth = 64;
constexpr std::size_t StreamBufferBytes = 64 * 1024;

// The bytes RapidJSON reads: from a source through a buffer, lines counted, and never more than
// MostRecordBytes past the last mark (the reader then sees the end of the text).
class SourceStream {
  public:
    using Ch = char;

    explicit SourceStream(const ByteSource& source) : source_(source), buffer_(StreamBufferBytes) {}

    Ch Peek() {
        if (position_ == length_ && !Fill()) return '\0';
        if (read_ - mark_ > MostRecordBytes) {
            tooLong_ = true;
            return '\0';
        }
        const char c = buffer_[position_];
        if (c == '\0') nul_ = true;
        return c;
    }

    Ch Take() {
        const char c = Peek();
        if (c == '\0') return c;
        ++position_;
        ++read_;
        if (c == '\n') ++line_;
        return c;
    }

    std::size_t Tell() const { return read_; }
    // The writing half of RapidJSON's stream concept, never used by its reader.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    void Mark() { mark_ = read_; }
    int Line() const { return line_; }
    bool TooLong() const { return tooLong_; }
    bool HasNul() const { return nul_; }
    bool ReadFailed() const { return readFailed_; }

  private:
    bool Fill() {
        if (ended_) return false;
        const std::int64_t got = source_(buffer_);
        if (got <= 0) {
            readFailed_ = got < 0;
            ended_ = true;
            return false;
        }
        position_ = 0;
        length_ = static_cast<std::size_t>(got);
        return true;
    }

    const ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    std::size_t read_ = 0;
    std::size_t mark_ = 0;
    int line_ = 1;
    bool ended_ = false;
    bool readFailed_ = false;
    bool tooLong_ = false;
    bool nul_ = false;
};

// A JSON number as the listings reader reads numbers: as written, or without an exponent.
std::string NumberText(std::string_view text) {
    if (text.find_first_of("eE") == std::string_view::npos) return std::string(text);
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.15g", value);
    return plain;
}

// Follows the documents of the text: their kind (a page of records, a record, a list of
// records) and, in each record, the values of the names wanted. Returns false (and says why in
// `problem`) where the text is JSON but not listings, or when the rows stop being taken.
class RecordHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RecordHandler> {
  public:
    using RecordTaker = std::function<bool(const SourceRow&)>;
    // A record refused whole: its number in the text, and the name it gives twice.
    using RecordRefuser = std::function<void(int number, std::string_view twice)>;

    RecordHandler(SourceStream& stream, const std::vector<std::string>& names, RecordTaker taker,
                  RecordRefuser refuser = {})
        : stream_(stream),
          taker_(std::move(taker)),
          refuser_(std::move(refuser)),
          fields_(names.size()),
          given_(names.size()) {
        for (std::size_t i = 0; i < names.size(); ++i) columns_.emplace(names[i], int(i));
    }

    // Before each document of the text.
    void BeginDocument() {
        depth_ = 0;
        rootIsObject_ = false;
        page_ = false;
        listDepth_ = -1;
        recordDepth_ = -1;
        errorDepth_ = -1;
        nextLink_.clear();
        serviceError_.reset();
        recordsInDocument_ = 0;
        ++documents_;
    }

    bool Null() { return Scalar({}); }
    bool Bool(bool value) { return Scalar(value ? "Yes" : "No"); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return Scalar(NumberText(std::string_view(text, length)));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return Scalar(std::string_view(text, length));
    }

    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view key(text, length);
        if (depth_ == 1 && rootIsObject_) topKey_ = key;
        if (depth_ == recordDepth_) {
            const auto found = columns_.find(key);
            column_ = found == columns_.end() ? -1 : found->second;
            // A name given twice would join its two values into one field.
            if (column_ >= 0 && given_[static_cast<std::size_t>(column_)] && twice_.empty())
                twice_ = key;
            if (column_ >= 0) given_[static_cast<std::size_t>(column_)] = true;
        }
        if (depth_ == errorDepth_) errorKey_ = key;
        return true;
    }

    bool StartObject() {
        if (!Enter()) return false;
        if (depth_ == 1) {
            rootIsObject_ = true;
            BeginRecord();  // until a "value" list shows the document is a page
        } else if (depth_ - 1 == listDepth_) {
            BeginRecord();
        } else if (depth_ == 2 && rootIsObject_ && topKey_ == "error") {
            errorDepth_ = 2;
            serviceError_ = "";
        }
        return true;
    }

    bool EndObject(rapidjson::SizeType) {
        const bool recordEnds = depth_ == recordDepth_;
        const bool errorEnds = depth_ == errorDepth_;
        --depth_;
        if (errorEnds) errorDepth_ = -1;
        if (!recordEnds) return true;
        recordDepth_ = -1;
        if (depth_ == 0 && serviceError_)
            return Fail("the service reports an error: " + ShownText(*serviceError_, 200));
        return EndRecord();
    }

    bool StartArray() {
        if (!Enter()) return false;
        if (depth_ == 1) {
            listDepth_ = 1;
        } else if (depth_ == 2 && rootIsObject_ && topKey_ == "value") {
            page_ = true;
            recordDepth_ = -1;  // the document was a page, not a record
            listDepth_ = 2;
        } else if (depth_ - 1 == recordDepth_) {
            collection_ = column_;
            collectionStarted_ = false;
        }
        return true;
    }

    bool EndArray(rapidjson::SizeType) {
        if (depth_ == listDepth_) listDepth_ = -1;
        if (depth_ - 1 == recordDepth_) collection_ = -1;
        --depth_;
        return true;
    }

    const std::string& Problem() const { return problem_; }
    bool Stopped() const { return stopped_; }
    bool InRecord() const { return recordDepth_ > 0; }
    const std::string& NextLink() const { return nextLink_; }
    long long RecordsInDocument() const { return recordsInDocument_; }
    long long Documents() const { return documents_; }
    int RecordLine() const { return recordLine_; }

  private:
    bool Fail(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    bool Enter() {
        if (recordDepth_ < 0) stream_.Mark();
        if (++depth_ > MostDepth)
            return Fail("values nested more than " + std::to_string(MostDepth) + " deep");
        return true;
    }

    bool Scalar(std::string_view text) {
        if (recordDepth_ < 0) stream_.Mark();
        if (depth_ == 0) return Fail("a value that is neither a page of records nor a record");
        if (depth_ == listDepth_) return Fail("an entry of the list of records is not a record");
        if (depth_ == 1 && rootIsObject_ && topKey_ == "@odata.nextLink") {
            nextLink_ = text;
            return true;
        }
        if (depth_ == errorDepth_ && errorKey_ == "message") serviceError_ = std::string(text);
        if (depth_ == recordDepth_ && column_ >= 0) {
            Keep(fields_[static_cast<std::size_t>(column_)], text, "");
        } else if (depth_ == recordDepth_ + 1 && collection_ >= 0 && !text.empty()) {
            Keep(fields_[static_cast<std::size_t>(collection_)], text,
                 collectionStarted_ ? ", " : "");
            collectionStarted_ = true;
        }
        return true;
    }

    // Adds `text` to a field, keeping at most what a CSV field keeps.
    static void Keep(SourceField& field, std::string_view text, std::string_view between) {
        for (std::string_view part : {between, text}) {
            for (char c : part) {
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++field.characters;
            }
            const std::size_t room = MostFieldBytes - field.text.size();
            if (part.size() > room) field.cut = true;
            field.text.append(part.substr(0, std::min(room, part.size())));
        }
    }

    void BeginRecord() {
        stream_.Mark();
        recordDepth_ = depth_;
        recordLine_ = stream_.Line();
        column_ = -1;
        collection_ = -1;
        for (SourceField& field : fields_) field = SourceField{};
        std::fill(given_.begin(), given_.end(), false);
        twice_.clear();
    }

    bool EndRecord() {
        ++recordsInDocument_;
        if (!twice_.empty()) {
            ++records_;
            if (refuser_) refuser_(static_cast<int>(records_), twice_);
            stream_.Mark();
            return true;
        }
        SourceRow row;
        row.line = ++records_;
        for (SourceField& field : fields_) field.line = row.line;
        row.fields = std::move(fields_);
        row.fieldCount = row.fields.size();
        const bool taken = taker_(row);
        fields_ = std::move(row.fields);
        stream_.Mark();
        if (!taken) stopped_ = true;
        return taken;
    }

    SourceStream& stream_;
    RecordTaker taker_;
    RecordRefuser refuser_;
    std::map<std::string, int, std::less<>> columns_;
    std::vector<SourceField> fields_;
    std::vector<bool> given_;  // the names of the record so far, by field
    std::string twice_;        // the first name the record gives twice, or empty
    int depth_ = 0;
    bool rootIsObject_ = false;
    bool page_ = false;
    int listDepth_ = -1;    // the depth of a list whose entries are records
    int recordDepth_ = -1;  // the depth of the record being read (its names), or -1
    int errorDepth_ = -1;   // the depth of the names of an OData error object
    std::string topKey_;
    std::string errorKey_;
    std::optional<std::string> serviceError_;
    int column_ = -1;      // the field the record's current name fills, or -1
    int collection_ = -1;  // the field a list of values fills, or -1
    bool collectionStarted_ = false;
    std::string nextLink_;
    std::string problem_;
    bool stopped_ = false;
    long long records_ = 0;
    long long recordsInDocument_ = 0;
    long long documents_ = 0;
    int recordLine_ = 0;
};

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Why the text stopped being read, with its line (BadData, or a failure to read it), or none
// when it was read to its end. `onDocument` is called after each whole document.
platform::MaybeProblem ReadDocuments(SourceStream& stream, RecordHandler& handler,
                                     const std::function<void()>& onDocument) {
    using platform::BadData;
    if (stream.Peek() == '\xEF') {
        if (stream.Take() != '\xEF' || stream.Take() != '\xBB' || stream.Take() != '\xBF')
            return BadData("line 1: not JSON: a broken byte-order mark");
    }
    rapidjson::Reader reader;
    while (true) {
        while (IsJsonBlank(stream.Peek())) {
            stream.Take();
            stream.Mark();
        }
        stream.Mark();
        if (stream.Peek() == '\0' && !stream.HasNul()) break;
        handler.BeginDocument();
        const rapidjson::ParseResult result = reader.Parse<ParseFlags>(stream, handler);
        if (handler.Stopped()) return std::nullopt;
        const std::string line = "line " + std::to_string(stream.Line()) + ": ";
        if (!handler.Problem().empty()) return BadData(line + handler.Problem());
        if (stream.ReadFailed())
            return platform::Failure(line + "the text could not be read to its end");
        if (stream.TooLong()) {
            return BadData(line + (handler.InRecord() ? "a record" : "a value") + " longer than " +
                           std::to_string(MostRecordBytes / (1024 * 1024)) + " MiB");
        }
        if (stream.HasNul()) return BadData(line + "a NUL byte, which JSON text never holds");
        if (result.IsError())
            return BadData(line + "not JSON: " + rapidjson::GetParseError_En(result.Code()));
        if (onDocument) onDocument();
    }
    if (stream.ReadFailed()) return platform::Failure("the text could not be read to its end");
    return std::nullopt;
}

}  // namespace

ListingReport ReadJsonListings(const ListingSource& source, const HomeSink& sink,
                               const ReadOptions& options) {
    const std::string_view fileName = source.name;
    const SourceOrigin origin = source.origin;
    const std::vector<std::string> names = ColumnMapHeaders(*options.map);
    SourceStream stream(source.bytes);
    const RecordHandler* current = nullptr;
    const std::string file = ShownText(fileName);
    // "homes.json record 12 (line 40), ListPrice" or "page 3 record 12, ListPrice".
    // `number`: of the whole file.
    const auto record = [&](int number) {
        return origin == SourceOrigin::Feed
                   ? "page " + std::to_string(current->Documents()) + " record " +
                         std::to_string(current->RecordsInDocument())
                   : file + " record " + std::to_string(number) + " (line " +
                         std::to_string(current->RecordLine()) + ")";
    };
    ListingRows rows(fileName, sink, options, [&](int number, std::string_view column) {
        return record(number) + (column.empty() ? std::string() : ", " + ShownText(column));
    });
    SourceRow header;
    header.line = 1;
    for (const std::string& name : names) header.fields.push_back(SourceField{name, 1, 0, false});
    header.fieldCount = header.fields.size();
    if (!rows.Header(header)) return rows.Finish();

    RecordHandler handler(
        stream, names, [&](const SourceRow& row) { return rows.Row(row); },
        [&](int number, std::string_view twice) {
            rows.SourceError(record(number) + ", " + ShownText(twice) +
                             ": given twice in the record (a record gives each name once)");
        });
    current = &handler;
    if (const platform::MaybeProblem problem = ReadDocuments(stream, handler, {})) {
        rows.SourceError(origin == SourceOrigin::Feed
                             ? "page " + std::to_string(handler.Documents()) + ", " + problem->text
                             : file + " " + problem->text);
    }
    return rows.Finish();
}

JsonPageCheck CheckJsonPage(std::string_view page) {
    JsonPageCheck check;
    const ByteSource source = TextSource(page);
    SourceStream stream(source);
    RecordHandler handler(stream, {}, [](const SourceRow&) { return true; });
    check.problem = ReadDocuments(stream, handler, [&] {
        check.records += handler.RecordsInDocument();
        if (!handler.NextLink().empty()) check.nextLink = handler.NextLink();
    });
    if (!check.problem && handler.Documents() == 0)
        check.problem = platform::BadData("no JSON in it");
    return check;
}

}  // namespace mkdb
