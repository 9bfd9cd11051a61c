#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "shell/dialogs.h"

namespace hf::test {

// Answers dialogs from a script and records every message shown.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString kind;  // "inform", "confirm", "open", "folder" or "save"
        QString message;
        QString title;
    };

    void inform(QWidget* parent, const QString& message, const QString& title) override;
    bool confirm(QWidget* parent, const QString& message, const QString& title) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override;
    QString openFolder(QWidget* parent, const QString& title) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter) override;

    // Answers for the next confirmations (true = OK); an unscripted confirmation is OK.
    std::deque<bool> confirmAnswers;
    // Answers for the next file and folder dialogs; an unscripted one is cancelled (empty).
    std::deque<QString> fileAnswers;
    std::vector<Shown> shown;

    QStringList messages() const;
};

}  // namespace hf::test
