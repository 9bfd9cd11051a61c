#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "jump/stock_finder.h"

class QKeyEvent;

namespace hf {

// The jump list (键盘精灵): a small list of the stocks of both markets that match what is typed,
// by code prefix or pinyin initials, best first. It either follows a line edit of the screen
// (the chart's and the trade screen's code boxes) or brings its own (the query and trade
// screens). ↑/↓ choose, Enter takes the chosen stock, Esc closes it.
class JumpPopup final : public QFrame {
    Q_OBJECT
public:
    // With input null, the pop-up has its own line edit at its top.
    JumpPopup(QWidget* parent, std::filesystem::path appDir, QLineEdit* input = nullptr);

    // Matches of the text; shown when there are any, hidden otherwise.
    void showFor(const QString& text);
    // Opens the pop-up with its own line edit holding the first typed character.
    void start(const QString& typed);
    // ↑, ↓, Enter and Esc while the pop-up is shown; true when the key was used.
    bool handleKey(QKeyEvent* key);
    std::optional<StockMatch> current() const;
    // Whether Enter in a followed line edit takes the chosen stock; by default the line edit's
    // own Enter decides (the chart's code box looks in its list first). Its own input always does.
    void setEnterChooses(bool chooses) { m_enterChooses = chooses; }
    QLineEdit* input() const { return m_input; }
    QListWidget* list() const { return m_list; }

signals:
    void chosen(const StockMatch& stock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const StockFinder& finder();

    std::filesystem::path m_appDir;
    std::optional<StockFinder> m_finder;
    std::vector<StockMatch> m_matches;
    QLineEdit* m_input = nullptr;
    QListWidget* m_list = nullptr;
    bool m_ownInput = false;
    bool m_enterChooses = false;
};

// A key that opens the jump list on a screen: one latin letter or digit typed.
bool opensJumpList(const QKeyEvent* key);

}  // namespace hf
