#pragma once

#include <QString>

class QWidget;

namespace hf {

// Every message box, confirmation and file choice goes through this interface, so tests can
// answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A report with one OK button.
    virtual void inform(QWidget* parent, const QString& message, const QString& title) = 0;
    // A question with OK and Cancel; true only for OK.
    virtual bool confirm(QWidget* parent, const QString& message, const QString& title) = 0;
    // The full path of the chosen file, or an empty text when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    // The full path of the chosen folder, or an empty text when the user cancels (and where
    // an implementation offers no folder choice).
    virtual QString openFolder(QWidget* parent, const QString& title);
    // The full path of the file to write, suggested gives the first choice; an empty text when
    // the user cancels (and where an implementation offers no such choice).
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter);
};

// Modal Qt message boxes with Chinese button texts and the platform file dialog.
class QtDialogs final : public Dialogs {
public:
    void inform(QWidget* parent, const QString& message, const QString& title) override;
    bool confirm(QWidget* parent, const QString& message, const QString& title) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override;
    QString openFolder(QWidget* parent, const QString& title) override;
    // A suggested plain file name starts in the folder saved to last in this run, else the
    // user's documents folder, else home: never the program's working directory.
    QString saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter) override;

private:
    QString m_lastSaveFolder;
};

}  // namespace hf
