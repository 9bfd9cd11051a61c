#pragma once

#include <QString>
#include <array>
#include <string>

#include "import/import_messages.h"
#include "shell/screen.h"

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace hf {

// frmwjapp: choose an import file, check it, preview its first three records and append it
// to the store after confirmation. Beside it, "导入日线" (Command4) brings in daily bars from
// a folder or a file of a trading client's day files, text exports or CSV: what was found is
// shown before 确认数据 imports it.
class DataAppendScreen final : public Screen {
    Q_OBJECT
public:
    explicit DataAppendScreen(AppContext& context);
    void load() override;

    // The two choices of "导入日线", also the way in for a first start without data.
    void chooseDailyBarsFolder();
    void chooseDailyBarsFile();
    // Its third choice: a name list (code,name) whose names the next import uses, also for the
    // stocks already stored.
    void chooseNameList();

private:
    enum class Source { ImportFile, DailyBars };

    void buildFileRow();
    void buildDailyBarsMenu();
    void buildGrid();
    void buildBottomRow();
    void connectControls();

    void browse();   // Command1
    void confirm();  // Command2
    void showDailyBarsSource(const QString& path);
    void appendImportFile(const QString& name);
    void importDailyBars(const QString& name);
    void showHeadings(Source source);
    void setControlsEnabled(bool enabled);
    void showSummaryText(const QString& text);
    void inform(ImportMessage message, const std::string& detail = {});

    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_dailyBars = nullptr;
    QMenu* m_dailyBarsMenu = nullptr;
    Source m_source = Source::ImportFile;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_exit = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_summary = nullptr;
    std::array<QLabel*, 24> m_grid{};
    QString m_dialogFileName;  // what the file dialog returned last (kept when it is cancelled)
    QString m_nameList;        // the name list chosen besides the data, if any
};

}  // namespace hf
