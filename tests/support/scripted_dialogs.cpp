#include "support/scripted_dialogs.h"

#include <QStringList>

namespace hf::test {

void ScriptedDialogs::inform(QWidget*, const QString& message, const QString& title) {
    shown.push_back({QStringLiteral("inform"), message, title});
}

bool ScriptedDialogs::confirm(QWidget*, const QString& message, const QString& title) {
    shown.push_back({QStringLiteral("confirm"), message, title});
    // An unscripted confirmation is answered OK.
    if (confirmAnswers.empty()) return true;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString&) {
    shown.push_back({QStringLiteral("open"), QString(), title});
    // An empty string stands for a cancelled dialog.
    if (fileAnswers.empty()) return QString();
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::openFolder(QWidget*, const QString& title) {
    shown.push_back({QStringLiteral("folder"), QString(), title});
    if (fileAnswers.empty()) return QString();
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::saveFile(QWidget* parent, const QString& title, const QString&, const QString& filter) {
    // Delegates to `openFile`, so it uses the same queue and ignores the suggested name, then
    // relabels the entry that call just recorded.
    QString answer = openFile(parent, title, filter);
    shown.back().kind = QStringLiteral("save");
    return answer;
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    // Only inform and confirm entries carry a message; file and folder entries are left out.
    for (const auto& s : shown)
        if (s.kind != QLatin1String("open") && s.kind != QLatin1String("folder") && s.kind != QLatin1String("save"))
            out << s.message;
    return out;
}

}  // namespace hf::test
