#pragma once

#include "shell/screen.h"

class QLabel;

namespace hf {

// The backup screen, opened from the main menu: writes the whole data directory into a zip
// archive, or replaces it with one after checking the archive and asking first.
class BackupScreen final : public Screen {
    Q_OBJECT
public:
    explicit BackupScreen(AppContext& context);

private:
    void backup();   // Command1
    void restore();  // Command2

    QLabel* m_directory = nullptr;
};

}  // namespace hf
