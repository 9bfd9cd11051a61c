#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "query/formula.h"
#include "query/formula_messages.h"
#include "query/formula_record.h"

namespace hf {

// The use cases of the formula file, shared by the editor screen and the CLI. Each returns what
// it did or the refusals that stopped it (several at once carried by one error, see refusedAll), each
// with the message the user sees; nothing is written when a use case is refused.

// The stored formulas, and what is wrong with the file when it is damaged (at most one
// DamagedFile warning; the formulas that could be read are there all the same).
struct FormulaBook {
    std::vector<FormulaRecord> records;  // at most 255
    std::int64_t wholeRecords = 0;       // whole records in the file (may exceed 255)
    std::vector<Error> warnings;
};
Result<FormulaBook> openFormulaBook(const std::filesystem::path& appDir, FormulaFileOpen open);

// A saved formula: its record number (1-based), the record as written and its list item.
struct SavedFormula {
    std::int64_t number = 0;
    FormulaRecord record;
    std::string listItem;
};

// The refusals an add or an overwrite of these arguments would meet now, without writing: the
// screen shows them before it asks for confirmation.
Status checkAddFormula(const std::filesystem::path& appDir, const Formula& formula, std::string_view name);
Status checkOverwriteFormula(const std::filesystem::path& appDir, int selected, const Formula& formula,
                             std::string_view name);

// Adds the formula under a name as the record after the last. Refused when the file is full,
// the name is empty (with the name "公式N" suggested, N the number it would get) or stored
// already (one refusal per record that carries it). working keeps the elements the editor
// does not use; it holds the written record afterwards.
Result<SavedFormula> addFormula(const std::filesystem::path& appDir, const Formula& formula, std::string_view name,
                                std::string_view listText, FormulaRecord& working);

// Overwrites the formula at list index selected (-1 when none). All three checks are made and
// each failing one refused: nothing selected, an empty name (suggesting "公式N" for the selected
// number N), an empty file; and a selection beyond the file.
Result<SavedFormula> overwriteFormula(const std::filesystem::path& appDir, int selected, const Formula& formula,
                                      std::string_view name, std::string_view listText, FormulaRecord& working);

// Deletes the formula at list index selected: the records after it move up.
Result<std::int64_t> deleteFormula(const std::filesystem::path& appDir, int selected);

// A stored formula by its number or its name (trimmed, the first that carries it).
Result<FormulaRecord> findFormula(const FormulaBook& book, std::int64_t number);
Result<FormulaRecord> findFormula(const FormulaBook& book, std::string_view name);

// The operands of the switched-on conditions that name no value of their condition; empty
// boxes are allowed (they count as 0).
Status operandRefusals(const Formula& formula);

}  // namespace hf
