#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/market.h"
#include "store/name_record.h"
#include "store/record_file.h"

namespace hf {

// One stock of the result list: 23 packed bytes.
//   0  Market, 1 byte
//   1  Code, 6 bytes copied from the name record
//   7  Name, 8 bytes copied from the name record
//   15 SortKey, little-endian double (no padding before it)
struct ResultRecord {
    static constexpr std::size_t kSize = 23;

    std::uint8_t market = 0;
    std::array<std::byte, NameRecord::kCodeWidth> code{};
    std::array<std::byte, NameRecord::kNameWidth> name{};
    double sortKey = 0;

    static ResultRecord fromName(Market market, const NameRecord& name, double sortKey = 0);
    static ResultRecord decode(std::span<const std::byte, kSize> raw);
    void encode(std::span<std::byte, kSize> out) const;

    std::string codeText() const;  // trimmed, UTF-8
    std::string nameText() const;  // trimmed, UTF-8

    static constexpr StoredField kFields[] = {
        {"Market", 0, 1}, {"Code", 1, NameRecord::kCodeWidth}, {"Name", 7, NameRecord::kNameWidth}, {"SortKey", 15, 8}};
};

inline constexpr const char* kResultListFileName = "hfcxtbl.tbl";

// The list every producer hands to the chart screen, "hfcxtbl.tbl" in AppDir. A producer
// replaces the whole file in one step, so a list never mixes entries of two runs.
Status writeResultList(const std::filesystem::path& path, std::span<const ResultRecord> records);
// Every record of the list in order; a missing file is an empty list.
Result<std::vector<ResultRecord>> readResultList(const std::filesystem::path& path);

// The result list as an open record file, for the chart screen, which reads one record at a
// time while it is shown.
class ResultListFile final {
public:
    // Opens an existing list for reading.
    static Result<ResultListFile> open(const std::filesystem::path& path);

    // File length / 23, rounded down: a partial record at the end is not a stock.
    std::int64_t count() const { return m_file.count(); }
    Result<ResultRecord> get(std::int64_t k) const;

private:
    explicit ResultListFile(RecordFile file) : m_file(std::move(file)) {}
    RecordFile m_file;
};

}  // namespace hf
