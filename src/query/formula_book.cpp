#include "query/formula_book.h"

#include "base/gbk.h"
#include "base/trim.h"
#include "query/condition_eval.h"
#include "query/formula_codec.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

fs::path bookPath(const fs::path& appDir) { return Store(appDir).appFilePath(kFormulaFileName); }

FormulaRefusal fileError(const Error& e) { return formulaMessage(FormulaMessage::FileError, {e.message()}); }

FormulaRefusal noName(std::int64_t number) {
    FormulaRefusal r = formulaMessage(FormulaMessage::NoName);
    r.suggestedName = "公式" + std::to_string(number);
    return r;
}

std::optional<FormulaRefusal> damage(const fs::path& path, const FormulaFileContents& contents) {
    if (!contents.partialTail && !contents.tooMany) return std::nullopt;
    std::string what;
    if (contents.partialTail) what += formulaMessage(FormulaMessage::PartialTail).text;
    if (contents.tooMany) what += formulaMessage(FormulaMessage::TooMany, {std::to_string(contents.wholeRecords)}).text;
    return formulaMessage(FormulaMessage::DamagedFile, {path.string(), what});
}

Refusable<SavedFormula> save(const fs::path& path, std::int64_t number, const Formula& formula, std::string_view name,
                             std::string_view listText, FormulaRecord& working) {
    fillRecord(working, formula, name, listText);
    if (auto s = writeFormula(path, number, working); !s) return fileError(s.error());
    return SavedFormula{number, working, formulaListItem(number, working)};
}

}  // namespace

Refusable<FormulaBook> openFormulaBook(const fs::path& appDir, FormulaFileOpen open) {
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

std::vector<FormulaRefusal> addRefusals(const FormulaBook& book, const Formula& formula, std::string_view name) {
    const std::int64_t c = book.wholeRecords;
    if (c >= kMaxFormulas) return {formulaMessage(FormulaMessage::BookFull)};
    if (name.empty()) return {noName(c + 1)};
    FormulaRecord probe;
    probe.setName(trimBlanks(name));
    std::vector<FormulaRefusal> duplicates;
    for (const FormulaRecord& r : book.records)
        if (r.FormulaName == probe.FormulaName) duplicates.push_back(formulaMessage(FormulaMessage::DuplicateName));
    if (!duplicates.empty()) return duplicates;
    return operandRefusals(formula);
}

std::vector<FormulaRefusal> overwriteRefusals(const FormulaBook& book, int selected, const Formula& formula,
                                              std::string_view name) {
    const std::int64_t c = book.wholeRecords;
    std::vector<FormulaRefusal> refusals;
    if (selected < 0) refusals.push_back(formulaMessage(FormulaMessage::NoneSelected));
    if (name.empty()) refusals.push_back(noName(selected + 1));
    if (c == 0) refusals.push_back(formulaMessage(FormulaMessage::BookEmpty));
    if (!refusals.empty()) return refusals;
    // The file lost the record since the list was read (another program shortened it).
    if (c < selected + 1) return {formulaMessage(FormulaMessage::NoSuchNumber, {std::to_string(selected + 1)})};
    return operandRefusals(formula);
}

}  // namespace

std::vector<FormulaRefusal> checkAddFormula(const fs::path& appDir, const Formula& formula, std::string_view name) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.refusals();
    return addRefusals(*book, formula, name);
}

std::vector<FormulaRefusal> checkOverwriteFormula(const fs::path& appDir, int selected, const Formula& formula,
                                                  std::string_view name) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.refusals();
    return overwriteRefusals(*book, selected, formula, name);
}

Refusable<SavedFormula> addFormula(const fs::path& appDir, const Formula& formula, std::string_view name,
                                   std::string_view listText, FormulaRecord& working) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.refusals();
    if (auto refusals = addRefusals(*book, formula, name); !refusals.empty()) return refusals;
    return save(bookPath(appDir), book->wholeRecords + 1, formula, name, listText, working);
}

Refusable<SavedFormula> overwriteFormula(const fs::path& appDir, int selected, const Formula& formula,
                                         std::string_view name, std::string_view listText, FormulaRecord& working) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) return book.refusals();
    if (auto refusals = overwriteRefusals(*book, selected, formula, name); !refusals.empty()) return refusals;
    return save(bookPath(appDir), selected + 1, formula, name, listText, working);
}

Refusable<std::int64_t> deleteFormula(const fs::path& appDir, int selected) {
    if (selected < 0) return formulaMessage(FormulaMessage::NoneSelectedToDelete);
    auto book = openFormulaBook(appDir, FormulaFileOpen::ReadOnly);
    if (!book) return book.refusals();
    const std::int64_t number = selected + 1;
    if (book->wholeRecords < number) return formulaMessage(FormulaMessage::NoSuchNumber, {std::to_string(number)});
    if (auto s = removeFormula(bookPath(appDir), number); !s) return fileError(s.error());
    return number;
}

Refusable<FormulaRecord> findFormula(const FormulaBook& book, std::int64_t number) {
    if (number < 1 || number > static_cast<std::int64_t>(book.records.size()))
        return formulaMessage(FormulaMessage::NoSuchNumber, {std::to_string(number)});
    return book.records[static_cast<std::size_t>(number - 1)];
}

Refusable<FormulaRecord> findFormula(const FormulaBook& book, std::string_view name) {
    const std::string_view wanted = trimBlanks(name);
    for (const FormulaRecord& r : book.records)
        if (r.nameText() == wanted) return r;
    return formulaMessage(FormulaMessage::NoSuchName, {wanted});
}

std::vector<FormulaRefusal> operandRefusals(const Formula& formula) {
    std::vector<FormulaRefusal> refusals;
    for (const ConditionControls& entry : conditionTable()) {
        const Condition& c = formula[entry.id];
        if (!c.on) continue;
        for (const std::string* text : {&c.left, &c.right}) {
            const std::string_view typed = trimBlanks(*text);
            if (!typed.empty() && operandValue(entry.id, typed) == ValueName::None)
                refusals.push_back(formulaMessage(FormulaMessage::BadOperand, {entry.words, typed}));
        }
    }
    return refusals;
}

}  // namespace hf
