/*
 * Maps each ImportMessage to a sentence and a message-box title kept in one constant table.
 * importMessage puts the caller's detail into the sentence, and importMessageTitle returns the
 * title, so the append screen and the command line show the same words.
 */
#include "import/import_messages.h"

#include <array>

namespace hf {
namespace {

struct MessageText {
    ImportMessage message;
    std::string_view text;  // "%1": where the detail goes
    std::string_view title;
};

constexpr std::array kMessages = {
    MessageText{ImportMessage::ImportFileFaulty, "数据文件可能有误，请检查", "文件有误"},
    MessageText{ImportMessage::AppendInterrupted,
                "数据追加中断：%1\n已存放的数据完好无损，排除故障后重新追加即可补全。", "追加数据"},
    MessageText{ImportMessage::ImportInterrupted, "导入中断：%1\n已存放的数据完好无损，排除故障后重新导入即可补全。",
                "导入日线"},
    MessageText{ImportMessage::NoDailyBars, "所选位置没有可导入的日线数据", "文件有误"},
    MessageText{ImportMessage::EverySourceRefused, "没有存入任何日线：所有来源都被拒绝（原因见上）", "导入日线"},
    MessageText{ImportMessage::NotANameList, "所选文件不是名称表（每行一个代码和名称）", "文件有误"},
};

// Looks the table up by a linear scan, which is enough for its six rows; the order of the rows
// does not matter.
const MessageText& entry(ImportMessage message) {
    for (const MessageText& m : kMessages)
        if (m.message == message) return m;
    return kMessages.front();  // unreachable: every enumerator has its row (checked by the tests)
}

}  // namespace

std::string importMessage(ImportMessage message, std::string_view detail) {
    std::string text(entry(message).text);
    // Only the first "%1" is replaced. A sentence without one, such as NoDailyBars, gets the
    // detail on a new line below it, and an empty detail leaves the sentence as it is.
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, detail);
    else if (!detail.empty())
        text.append("\n").append(detail);
    return text;
}

std::string_view importMessageTitle(ImportMessage message) { return entry(message).title; }

}  // namespace hf
