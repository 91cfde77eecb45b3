#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The rows `sql` answers on the SQLite file at `file`, read through a read-only connection of
// its own (as another process would see them); NULL cells read "". Empty when the file or the
// statement cannot be opened.
std::vector<std::vector<std::string>> sqliteRows(const std::string& file, const std::string& sql);

}  // namespace testsupport
