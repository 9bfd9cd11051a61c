#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hf {

// Every message of the formula editor and of planning a screening run: refusals of a rule,
// the field checks and the questions. The screen shows them in message boxes, the CLI prints
// them; a wording is changed in the one table behind formulaMessage().
enum class FormulaMessage {
    ConfirmAdd,
    ConfirmOverwrite,
    ConfirmDelete,  // %1 the formula's name
    NoName,
    DuplicateName,
    BookFull,
    NoneSelected,
    NoneSelectedToDelete,
    BookEmpty,
    NoSuchNumber,  // %1 the number asked for
    NoSuchName,    // %1 the name asked for
    DamagedFile,   // %1 the path, %2 what is wrong (PartialTail and/or TooMany)
    PartialTail,
    TooMany,    // %1 the number of whole records
    FileError,  // %1 the error
    NotANumber,
    DayCountBelowOne,
    DayCountFraction,  // %1 the whole part it was set to
    DayCountAbove255,
    WindowBelowDayCount,
    DayCountOutOfRange,  // %1 the group
    WindowOutOfRange,    // %1 the window in days
    BadOperand,          // %1 the condition in words, %2 the text typed
    NoHit,
    RunFailed,  // %1 the error
};

// One message with its title. suggestedName is set with NoName: the name the editor fills in.
struct FormulaRefusal {
    FormulaMessage kind;
    std::string text;
    std::string title;
    std::string suggestedName;
};

// The message of a kind with its %1, %2 filled from args.
FormulaRefusal formulaMessage(FormulaMessage kind, std::initializer_list<std::string_view> args = {});

// The value of a use case, or the refusals that stopped it (in the order they are shown).
template <typename T>
class Refusable {
public:
    Refusable(T value) : m_value(std::move(value)) {}
    Refusable(FormulaRefusal refusal) { m_refusals.push_back(std::move(refusal)); }
    Refusable(std::vector<FormulaRefusal> refusals) : m_refusals(std::move(refusals)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    const std::vector<FormulaRefusal>& refusals() const { return m_refusals; }

private:
    std::optional<T> m_value;
    std::vector<FormulaRefusal> m_refusals;
};

}  // namespace hf
