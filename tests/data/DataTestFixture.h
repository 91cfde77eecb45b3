#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/common/MKSettings.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

// A fresh writable path with its own resource database, fresh data singletons and the captured
// log; the settings are restored afterwards.
class DataTestFixture : public ::testing::Test {
protected:
    static constexpr const char* kDownloadBase = "http://dl.example.test";
    static constexpr const char* kPrefix = "http://dl.example.test/comm";

    void SetUp() override;
    void TearDown() override;

    // Commits what the record stores batched, as the next frame would.
    void commitRecords();
    // Rows of `sql` read through a connection of its own (as another process would see them).
    std::vector<std::vector<std::string>> rows(const std::string& sql) const;
    // One cell of a row of the dress packages ("AnimationData", key "ID") or pictures
    // ("XmlData", key "Name"); "" when missing.
    std::string packageCell(const std::string& pid, const std::string& column) const;
    std::string pictureCell(const std::string& name, const std::string& column) const;
    long long count(const std::string& table) const;
    // The engine log's lines, exactly as written.
    std::vector<std::string> logged() const { return shownLines(log); }

    testsupport::TempDir dir;
    testsupport::LogCapture log;

private:
    MKSettings _savedSettings;
};

// The RapidJSON message for the error a plain parse of `text` stops at, as an oracle for the
// logged parse errors.
std::string plainParseMessage(const std::string& text);
