/*
 * Implements the formula-file operations on top of the file codec. Each operation reopens the file
 * through openFormulaBook, so its checks run against what is on disk now, not against the list
 * shown earlier. The add and overwrite paths run the same refusal functions as the check functions
 * and write only when those pass. The list index selected maps to record number selected + 1.
 */
#include "query/formula_book.h"

#include "base/gbk.h"
#include "base/trim.h"
#include "query/condition_eval.h"
#include "query/formula_codec.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

// The formula file lives in the application directory that Store resolves.
fs::path bookPath(const fs::path& appDir) { return Store(appDir).appFilePath(kFormulaFileName); }

// Wraps a file error so that the user sees it inside the file-error message.
Error fileError(const Error& e) { return formulaRefusal(FormulaMessage::FileError, {e.message()}); }

Error noName(std::int64_t number) { return noNameRefusal("公式" + std::to_string(number)); }

// When the file has both a partial tail and too many records, the two texts are joined into one
// DamagedFile warning; when it has neither, there is no warning.
std::optional<Error> damage(const fs::path& path, const FormulaFileContents& contents) {
    if (!contents.partialTail && !contents.tooMany) return std::nullopt;
    std::string what;
    if (contents.partialTail) what += formulaMessage(FormulaMessage::PartialTail).text;
    if (contents.tooMany) what += formulaMessage(FormulaMessage::TooMany, {std::to_string(contents.wholeRecords)}).text;
    return formulaRefusal(FormulaMessage::DamagedFile, {path.string(), what});
}

// working is filled before the write, so it holds the new record even when the write fails and an
// error is returned.
Result<SavedFormula> save(const fs::path& path, std::int64_t number, const Formula& formula, std::string_view name,
                          std::string_view listText, FormulaRecord& working) {
    fillRecord(working, formula, name, listText);
    if (auto s = writeFormula(path, number, working); !s) return fileError(s.error());
    return SavedFormula{number, working, formulaListItem(number, working)};
}

}  // namespace

// A damaged file still opens: the readable records are kept and the damage becomes a warning, not
// an error.
Result<FormulaBook> openFormulaBook(const fs::path& appDir, FormulaFileOpen open) {
    const fs::path path = bookPath(appDir);
    auto contents = loadFormulaFile(path, open);
    if (!contents) return fileError(contents.error());
    FormulaBook book;
    book.records = std::move(contents->records);
    book.wholeRecords = contents->wholeRecords;
    if (auto d = damage(path, *contents)) book.warnings.push_back(*d);
    return book;
}

namespace {

Status addRefusals(const FormulaBook& book, const Formula& formula, std::string_view name) {
    const std::int64_t c = book.wholeRecords;
    // A full book is refused on its own, before the name is looked at; wholeRecords counts every
    // whole record, including any beyond those loaded.
    if (c >= kMaxFormulas) return formulaRefusal(FormulaMessage::BookFull);
    if (name.empty()) return noName(c + 1);
    FormulaRecord probe;
    // The typed name goes through the record's own setName after trimming, so it is compared with
    // the stored names in their stored form.
    probe.setName(trimBlanks(name));
    std::vector<Error> duplicates;
    for (const FormulaRecord& r : book.records)
        if (r.FormulaName == probe.FormulaName) duplicates.push_back(formulaRefusal(FormulaMessage::DuplicateName));
    if (!duplicates.empty()) return refusedAll(std::move(duplicates));
    // Operand refusals are reached only once the count and name checks pass.
    return operandRefusals(formula);
}

Status overwriteRefusals(const FormulaBook& book, int selected, const Formula& formula, std::string_view name) {
    const std::int64_t c = book.wholeRecords;
    std::vector<Error> refusals;
    // These three are gathered together, so one call can report all of them.
    if (selected < 0) refusals.push_back(formulaRefusal(FormulaMessage::NoneSelected));
    if (name.empty()) refusals.push_back(noName(selected + 1));
    if (c == 0) refusals.push_back(formulaRefusal(FormulaMessage::BookEmpty));
    if (!refusals.empty()) return refusedAll(std::move(refusals));
    // The file lost the record since the list was read (another program shortened it).
    if (c < selected + 1) return formulaRefusal(FormulaMessage::NoSuchNumber, {std::to_string(selected + 1)});
    return operandRefusals(formula);
}

}  // namespace

Status checkAddFormula(const fs::path& appDir, const Formula& formula, std::string_view name) {
    // Creating the file when it is missing lets a first add be checked against an empty book.
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.error();
    return addRefusals(*book, formula, name);
}

Status checkOverwriteFormula(const fs::path& appDir, int selected, const Formula& formula, std::string_view name) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.error();
    return overwriteRefusals(*book, selected, formula, name);
}

Result<SavedFormula> addFormula(const fs::path& appDir, const Formula& formula, std::string_view name,
                                std::string_view listText, FormulaRecord& working) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.error();
    if (auto refused = addRefusals(*book, formula, name); !refused) return refused.error();
    // The new record takes the number after the last whole record in the file.
    return save(bookPath(appDir), book->wholeRecords + 1, formula, name, listText, working);
}

Result<SavedFormula> overwriteFormula(const fs::path& appDir, int selected, const Formula& formula,
                                      std::string_view name, std::string_view listText, FormulaRecord& working) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.error();
    if (auto refused = overwriteRefusals(*book, selected, formula, name); !refused) return refused.error();
    return save(bookPath(appDir), selected + 1, formula, name, listText, working);
}

Result<std::int64_t> deleteFormula(const fs::path& appDir, int selected) {
    // The selection is checked before the file is touched, and the file is opened read-only, so a
    // missing file is not created.
    if (selected < 0) return formulaRefusal(FormulaMessage::NoneSelectedToDelete);
    auto book = openFormulaBook(appDir, FormulaFileOpen::ReadOnly);
    if (!book) return book.error();
    const std::int64_t number = selected + 1;
    if (book->wholeRecords < number) return formulaRefusal(FormulaMessage::NoSuchNumber, {std::to_string(number)});
    if (auto s = removeFormula(bookPath(appDir), number); !s) return fileError(s.error());
    return number;
}

Result<FormulaRecord> findFormula(const FormulaBook& book, std::int64_t number) {
    // The bound is the number of records loaded, not wholeRecords, so records of a damaged file
    // that could not be read are not found.
    if (number < 1 || number > static_cast<std::int64_t>(book.records.size()))
        return formulaRefusal(FormulaMessage::NoSuchNumber, {std::to_string(number)});
    return book.records[static_cast<std::size_t>(number - 1)];
}

Result<FormulaRecord> findFormula(const FormulaBook& book, std::string_view name) {
    const std::string_view wanted = trimBlanks(name);
    for (const FormulaRecord& r : book.records)
        if (r.nameText() == wanted) return r;
    return formulaRefusal(FormulaMessage::NoSuchName, {wanted});
}

Status operandRefusals(const Formula& formula) {
    std::vector<Error> refusals;
    for (const ConditionControls& entry : conditionTable()) {
        const Condition& c = formula[entry.id];
        if (!c.on) continue;
        for (const std::string* text : {&c.left, &c.right}) {
            const std::string_view typed = trimBlanks(*text);
            // An operand that trims to empty is allowed; text that does not resolve for its own
            // condition is refused, one refusal per box.
            if (!typed.empty() && operandValue(entry.id, typed) == ValueName::None)
                refusals.push_back(formulaRefusal(FormulaMessage::BadOperand, {entry.words, typed}));
        }
    }
    return refusedAll(std::move(refusals));
}

}  // namespace hf
