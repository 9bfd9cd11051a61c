// hefeng: the desktop program. Opens the main menu on the data directory and runs until the
// main menu closes through its exit button.
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/register_screens.h"
#include "base/version.h"
#include "shell/dialogs.h"
#include "shell/fonts.h"
#include "shell/navigator.h"
#include "shell/picture_export.h"
#include "shell/translations.h"
#include "store/app_dir.h"
#include "store/leftovers.h"
#include "store/store.h"
#include "store/writer_lock.h"

using namespace hf;

namespace {

std::optional<std::string> appDirArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--appdir") == 0 && i + 1 < argc) return std::string(argv[i + 1]);
        if (std::strncmp(argv[i], "--appdir=", 9) == 0) return std::string(argv[i] + 9);
    }
    return std::nullopt;
}

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

void printHelp() {
    std::cout << "usage: hefeng [--appdir DIR]\n"
                 "       hefeng --version | --help\n"
                 "  Starts the desktop program on the data directory DIR. Without --appdir:\n"
                 "  $HEFENG_APPDIR, else the program's own directory when it is writable and holds a\n"
                 "  name table, else $XDG_DATA_HOME/hefeng (~/.local/share/hefeng), created when missing.\n"
                 "  'hefeng-cli where' prints the directory chosen.\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so they work without a display.
    if (hasArgument(argc, argv, "--version")) {
        std::cout << "hefeng " << programVersion() << '\n';
        return 0;
    }
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        printHelp();
        return 0;
    }
    provideRuntimeDirectory();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The installed menu entry and icon (hefeng.desktop, hicolor "hefeng") name the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("hefeng"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("hefeng")));
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    installChineseTranslations();

    QtDialogs dialogs;
    // AppDir must exist before the lock can be taken on it; the main menu prepares the rest.
    const auto choice = resolveAppDir(appDirInputsOfProcess(appDirArgument(argc, argv)));
    if (!choice) {
        dialogs.inform(nullptr, QString::fromStdString(choice.error().message()), QStringLiteral("数据目录有误"));
        return 1;
    }
    const std::filesystem::path appDir = choice->dir;
    auto lock = WriterLock::acquire(appDir);
    if (!lock) {
        dialogs.inform(nullptr, QString::fromStdString(lock.error().message()), QStringLiteral("禾丰"));
        return 1;
    }
    if (auto cleared = removeLeftovers(appDir); !cleared) {
        dialogs.inform(nullptr, QString::fromStdString(cleared.error().message()), QStringLiteral("数据目录有误"));
        return 1;
    }

    Navigator navigator(appDir, dialogs);
    navigator.context().writerLock = &*lock;
    registerAllScreens(navigator);
    QObject::connect(&navigator, &Navigator::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    navigator.open(ScreenId::MainMenu);
    return QApplication::exec();
}
