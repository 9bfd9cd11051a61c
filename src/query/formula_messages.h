#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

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

// A message's text with its %1, %2 filled from args, and the title of the box that shows it:
// the questions and notices of the editor.
struct FormulaNotice {
    std::string text;
    std::string title;
};
FormulaNotice formulaMessage(FormulaMessage kind, std::initializer_list<std::string_view> args = {});

// The query side's refusals travel as errors of kind Refused whose code is kFirstFormulaCode plus
// the message's place in the table (the ledger's codes are 1000-1999); the sentence is resolved
// when the error is made.
inline constexpr int kFirstFormulaCode = 2000;
Error formulaRefusal(FormulaMessage kind, std::initializer_list<std::string_view> args = {});
Error formulaRefusal(FormulaMessage kind, std::vector<std::string> args);
// NoName carrying the name the editor fills in as its one argument.
Error noNameRefusal(std::string suggestedName);
// Which message made e, if one of this table did.
std::optional<FormulaMessage> formulaMessageOf(const Error& e);
// The title of the box that shows e: its message's title, "" for an error made elsewhere.
std::string formulaTitle(const Error& e);
// The name a NoName refusal suggests; "" for any other error.
std::string suggestedNameOf(const Error& e);

// Several refusals of this table made at once (every field the editor finds wrong) travel as
// one error of code kSeveralFormulaRefusals: its sentence is the first refusal's, its args carry
// every refusal in order, each as its code, the number of its arguments and those arguments.
inline constexpr int kSeveralFormulaRefusals = kFirstFormulaCode + 999;
// Success when there is no refusal, the refusal itself when there is one, else the error that
// carries them all.
Status refusedAll(std::vector<Error> refusals);
// Every refusal e carries, in the order they are told: e itself unless it carries several.
std::vector<Error> eachRefusal(const Error& e);

}  // namespace hf
