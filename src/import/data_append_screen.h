#pragma once

#include <QString>
#include <array>

#include "shell/screen.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace hf {

// frmwjapp: choose an import file, check it, preview its first three records and append it
// to the store after confirmation.
class DataAppendScreen final : public Screen {
    Q_OBJECT
public:
    explicit DataAppendScreen(AppContext& context);
    void load() override;

private:
    void browse();   // Command1
    void confirm();  // Command2
    void setControlsEnabled(bool enabled);
    void showSummaryText(const QString& text);

    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_exit = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_summary = nullptr;
    std::array<QLabel*, 24> m_grid{};
    QString m_dialogFileName;  // what the file dialog returned last (kept when it is cancelled)
};

}  // namespace hf
