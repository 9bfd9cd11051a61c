#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace hf {

// One stored screening formula: 743 packed little-endian bytes.
//   0    Tag, 1 byte (shown before " -- " in the formula list; written as 0)
//   1    Switches, 21 × int16: element k (1..14) is check box k, -1 checked, 0 not;
//        element 15 is the search window in whole days (0: not kept, recomputed on load)
//   43   Choices, 61 × int16: element i (0..41) is option button i, -1 selected, 0 not
//   165  Numbers, 31 × double: element i (0..11) is number box i
//   413  Operands, 31 × 10 bytes of GBK text: element k (1..23) is operand box k
//   723  FormulaName, 20 bytes of GBK text
// Elements the editor does not use are kept as they stand in the working record.
struct FormulaRecord {
    static constexpr std::size_t kSize = 743;
    static constexpr std::size_t kSwitchCount = 21;
    static constexpr std::size_t kChoiceCount = 61;
    static constexpr std::size_t kNumberCount = 31;
    static constexpr std::size_t kOperandCount = 31;
    static constexpr std::size_t kOperandWidth = 10;
    static constexpr std::size_t kNameWidth = 20;

    static constexpr std::size_t kSwitchesOffset = 1;
    static constexpr std::size_t kChoicesOffset = 43;
    static constexpr std::size_t kNumbersOffset = 165;
    static constexpr std::size_t kOperandsOffset = 413;
    static constexpr std::size_t kNameOffset = 723;

    std::uint8_t Tag = 0;
    std::array<std::int16_t, kSwitchCount> Switches{};
    std::array<std::int16_t, kChoiceCount> Choices{};
    std::array<double, kNumberCount> Numbers{};
    std::array<std::array<std::byte, kOperandWidth>, kOperandCount> Operands{};
    std::array<std::byte, kNameWidth> FormulaName{};

    // A fresh working record is all zero bytes; the editor fills the elements it uses.
    static FormulaRecord decode(std::span<const std::byte, kSize> raw);
    void encode(std::span<std::byte, kSize> out) const;

    // Operand k as stored, decoded to UTF-8, trailing blanks kept.
    std::string operandStored(std::size_t k) const;
    void setOperand(std::size_t k, std::string_view utf8);  // cut or padded to 10 bytes
    std::string nameStored() const;                         // as stored, blanks kept
    std::string nameText() const;                           // trimmed
    void setName(std::string_view utf8);                    // cut or padded to 20 bytes
};

inline constexpr const char* kFormulaFileName = "hfxgtjb.tbl";
// The count of the formula file is held in one byte.
inline constexpr std::int64_t kMaxFormulas = 255;

// The formula file read whole, with what is wrong with it when it does not hold a clean
// sequence of at most 255 records.
struct FormulaFileContents {
    std::vector<FormulaRecord> records;  // the whole records, at most 255
    std::int64_t wholeRecords = 0;       // whole records in the file (may exceed 255)
    bool partialTail = false;            // the length is not a multiple of 743
    bool tooMany = false;                // more than 255 records
};

enum class FormulaFileOpen {
    CreateIfMissing,  // the editor: a missing file is created empty
    ReadOnly,         // a read command: a missing file reads as empty and is not created
};
// Reads every whole record of the formula file (at most 255).
Result<FormulaFileContents> loadFormulaFile(const std::filesystem::path& path,
                                            FormulaFileOpen open = FormulaFileOpen::CreateIfMissing);
// Writes record k (1-based) in place; k may be at most the number of whole records + 1.
// Record numbers above 255 are refused.
Status writeFormula(const std::filesystem::path& path, std::int64_t k, const FormulaRecord& record);

// Removes record k (1-based) from the file: the records after it move up, every other byte stays
// as it was (a partial record at the end too). The file is replaced whole, atomically.
Status removeFormula(const std::filesystem::path& path, std::int64_t k);

// "3 -- name": the formula list item of stored formula number k (its record number, as the
// command line numbers formulas).
std::string formulaListItem(std::int64_t k, const FormulaRecord& record);

}  // namespace hf
