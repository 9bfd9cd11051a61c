/*
 * Reads and writes the fixed 743-byte formula records and the formula file that holds them in
 * sequence. decode and encode map the record's byte layout to its arrays, and the text accessors
 * convert the GBK fields to and from UTF-8. loadFormulaFile reads the file whole, writeFormula
 * replaces one record in place, and removeFormula rewrites the whole file without one record.
 */
#include "query/formula_record.h"

#include <algorithm>
#include <cstring>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/le.h"
#include "store/record_file.h"

namespace hf {
namespace fs = std::filesystem;

FormulaRecord FormulaRecord::decode(std::span<const std::byte, kSize> raw) {
    FormulaRecord r;
    const std::byte* p = raw.data();
    // The six fields together span every byte (1 + 42 + 122 + 248 + 310 + 20 = 743), so decode and
    // encode skip no byte of the record.
    r.Tag = static_cast<std::uint8_t>(p[0]);
    for (std::size_t k = 0; k < kSwitchCount; ++k) r.Switches[k] = le::getI16(p + kSwitchesOffset + 2 * k);
    for (std::size_t i = 0; i < kChoiceCount; ++i) r.Choices[i] = le::getI16(p + kChoicesOffset + 2 * i);
    for (std::size_t i = 0; i < kNumberCount; ++i) r.Numbers[i] = le::getF64(p + kNumbersOffset + 8 * i);
    for (std::size_t k = 0; k < kOperandCount; ++k)
        std::copy_n(p + kOperandsOffset + kOperandWidth * k, kOperandWidth, r.Operands[k].begin());
    std::copy_n(p + kNameOffset, kNameWidth, r.FormulaName.begin());
    return r;
}

void FormulaRecord::encode(std::span<std::byte, kSize> out) const {
    std::byte* p = out.data();
    p[0] = static_cast<std::byte>(Tag);
    for (std::size_t k = 0; k < kSwitchCount; ++k) le::putI16(p + kSwitchesOffset + 2 * k, Switches[k]);
    for (std::size_t i = 0; i < kChoiceCount; ++i) le::putI16(p + kChoicesOffset + 2 * i, Choices[i]);
    for (std::size_t i = 0; i < kNumberCount; ++i) le::putF64(p + kNumbersOffset + 8 * i, Numbers[i]);
    for (std::size_t k = 0; k < kOperandCount; ++k)
        std::copy(Operands[k].begin(), Operands[k].end(), p + kOperandsOffset + kOperandWidth * k);
    std::copy(FormulaName.begin(), FormulaName.end(), p + kNameOffset);
}

namespace {
std::string rawText(std::span<const std::byte> field) {
    // The whole field width is decoded, with nothing cut.
    return gbkToUtf8(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}
}  // namespace

// at() throws std::out_of_range for an element number of 31 or more.
std::string FormulaRecord::operandStored(std::size_t k) const { return rawText(Operands.at(k)); }
void FormulaRecord::setOperand(std::size_t k, std::string_view utf8) { writeTextField(Operands.at(k), utf8); }
std::string FormulaRecord::nameStored() const { return rawText(FormulaName); }
std::string FormulaRecord::nameText() const { return readTextField(FormulaName); }
void FormulaRecord::setName(std::string_view utf8) { writeTextField(FormulaName, utf8); }

Result<FormulaFileContents> loadFormulaFile(const fs::path& path, FormulaFileOpen open) {
    FormulaFileContents contents;
    const bool create = open == FormulaFileOpen::CreateIfMissing;
    auto file = RecordFile::open(path, FormulaRecord::kSize,
                                 create ? RecordFile::Access::CreateReadWrite : RecordFile::Access::ReadOnly);
    // Read-only use treats a missing file as holding no formulas: every count is 0 and both flags
    // are false.
    if (!file && !create && file.error().kind == Error::Kind::NotFound) return contents;
    if (!file) return file.error();
    contents.wholeRecords = file->count();
    // For example, a length of 2234 bytes leaves a remainder of 5 after three records, so
    // partialTail is set while the three records are still read.
    contents.partialTail = file->length() % static_cast<std::int64_t>(FormulaRecord::kSize) != 0;
    contents.tooMany = contents.wholeRecords > kMaxFormulas;
    // Only the first 255 records are decoded; any later ones are counted in wholeRecords but never
    // read.
    const std::int64_t n = std::min(contents.wholeRecords, kMaxFormulas);
    std::vector<std::byte> raw(static_cast<std::size_t>(n) * FormulaRecord::kSize);
    if (n > 0)
        if (auto s = file->read(1, n, raw); !s) return s.error();
    contents.records.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        contents.records.push_back(FormulaRecord::decode(std::span<const std::byte, FormulaRecord::kSize>(
            raw.data() + i * FormulaRecord::kSize, FormulaRecord::kSize)));
    return contents;
}

Status writeFormula(const fs::path& path, std::int64_t k, const FormulaRecord& record) {
    // The number is checked before the file is opened, so a bad number never creates the file.
    if (k < 1 || k > kMaxFormulas) return badFormat(path, "公式编号 " + std::to_string(k) + " 不在 1 到 255 之间");
    auto file = RecordFile::open(path, FormulaRecord::kSize, RecordFile::Access::CreateReadWrite);
    if (!file) return file.error();
    std::array<std::byte, FormulaRecord::kSize> raw;
    record.encode(raw);
    return file->write(k, raw);
}

Status removeFormula(const fs::path& path, std::int64_t k) {
    // A record size of 1 makes count() the file's length in bytes.
    auto file = RecordFile::open(path, 1, RecordFile::Access::ReadOnly);
    if (!file) return file.error();
    const std::int64_t length = file->count();
    // The file holds at most 255 records, a partial one and whatever another program left
    // beyond them; more than a few records over that is not a formula file to rewrite.
    constexpr std::int64_t kLargest = (kMaxFormulas + 16) * static_cast<std::int64_t>(FormulaRecord::kSize);
    const auto size = static_cast<std::int64_t>(FormulaRecord::kSize);
    if (length > kLargest) return hf::refused("公式文件 " + path.string() + " 过大，不能删除公式");
    // Record k must lie wholly inside the file: with three records and a 5-byte tail (2234 bytes),
    // k = 4 needs 2972 bytes and is refused.
    if (k < 1 || k * size > length)
        return hf::refused("公式文件 " + path.string() + " 中没有第" + std::to_string(k) + "个公式");
    std::vector<std::byte> bytes(static_cast<std::size_t>(length));
    if (length > 0)
        if (auto s = file->read(1, length, bytes); !s) return s;
    const auto at = bytes.begin() + (k - 1) * size;
    // Erasing moves every later byte, the partial tail included, up by 743.
    bytes.erase(at, at + size);
    return writeFileAtomically(path, bytes);
}

std::string formulaListItem(std::int64_t k, const FormulaRecord& record) {
    return std::to_string(k) + " -- " + record.nameText();
}

}  // namespace hf
