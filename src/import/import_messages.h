#pragma once

#include <string>
#include <string_view>

namespace hf {

// The failures of bringing data in that the 数据追加 screen and the command line both tell, each
// with its one sentence and the title of the screen's message box.
enum class ImportMessage {
    ImportFileFaulty,    // the import file's check failed; the detail says why
    AppendInterrupted,   // a store file could not be written during an append; the detail is the error
    ImportInterrupted,   // the same during a bar import
    NoDailyBars,         // the chosen files and folders hold no daily bars
    EverySourceRefused,  // daily bars were found, but every source was refused
    NotANameList,        // the file chosen as name list is none
};

// The sentence of a failure, the detail (an error's message, a check's reason) put in its place
// or, where the sentence has none, on a line of its own below it.
std::string importMessage(ImportMessage message, std::string_view detail = {});

// The title of the message box that shows it.
std::string_view importMessageTitle(ImportMessage message);

}  // namespace hf
