#pragma once

#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

// The plain lower limit of taking in the dress list: each reply fetched with libcurl on one
// kept-alive handle, decoded by the plain table-driven decoder, parsed with RapidJSON, each
// dress's package upserted with plain SQLite (one prepared statement, one transaction a reply,
// the record store's table and statement), and the first reply written compactly to a file
// durably (temporary file synced, renamed, folder synced), as the module must.
class PlainDressIngest {
public:
    // `folder` ends in "/": it holds the database and the written file. `downloadPrefix` comes
    // before every package's path; the storage paths are made as the record store makes them.
    PlainDressIngest(const std::string& folder, std::string downloadPrefix);
    ~PlainDressIngest();
    PlainDressIngest(const PlainDressIngest&) = delete;
    PlainDressIngest& operator=(const PlainDressIngest&) = delete;

    // False when the database could not be made.
    bool ready() const;
    // Takes in the replies of `urls` in order; false when one could not be fetched or parsed.
    bool run(const std::vector<std::string>& urls);
    // The dresses upserted by the last run.
    size_t dresses() const { return _dresses; }

private:
    struct Handles;
    bool takeIn(const std::string& url, bool writeFile);

    std::unique_ptr<Handles> _h;
    std::string _folder, _prefix, _body;
    std::vector<unsigned char> _decoded;
    size_t _dresses = 0;
};

}  // namespace benchsupport
