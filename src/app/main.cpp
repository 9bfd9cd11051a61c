// hefeng: the desktop program. Opens the main menu on the data directory and runs until the
// main menu closes through its exit button.
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/program_help.h"
#include "app/screenshot_tour.h"
#include "app/screenshot_tours.h"
#include "backup/app_dir_restore.h"
#include "base/version.h"
#include "shell/dialogs.h"
#include "shell/display_scale.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/fonts.h"
#include "shell/render/picture_export.h"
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

std::optional<std::string> optionValue(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::string(argv[i + 1]);
    return std::nullopt;
}

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// --scale S: the display scale of this run (1, 1.25, 1.5 or 2), not remembered.
std::optional<double> scaleArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--scale") == 0) return parseDisplayScale(argv[i + 1]);
    return std::nullopt;
}

// The screenshot tour asked for by HEFENG_SCREENSHOT_TOUR; empty for the full tour.
std::string screenshotTourName() {
    const char* name = std::getenv("HEFENG_SCREENSHOT_TOUR");
    return name ? name : "";
}

// The toolkit reads the scale when the application object is made.
void useScale(double scale) { qputenv("QT_SCALE_FACTOR", QByteArray::number(scale)); }

// Starts the program again in this process, with the scale now remembered and without a
// --scale of the first start.
[[noreturn]] void restart(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    useScale(readDisplayScale(displaySettingsPath()).value_or(1.0));
    execv("/proc/self/exe", args.data());
    std::perror("hefeng: restart");
    std::exit(1);
}

// The scale of this run: given, remembered, or on a first start chosen from the screen's size
// and remembered (the program then starts again to use it).
bool prepareScale(int argc, char** argv) {
    if (const auto given = scaleArgument(argc, argv)) {
        useScale(*given);
        return false;
    }
    if (const auto saved = readDisplayScale(displaySettingsPath())) {
        useScale(*saved);
        return false;
    }
    qunsetenv("QT_SCALE_FACTOR");
    return true;
}

bool rememberScaleForScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QSize size = screen->availableGeometry().size() * screen->devicePixelRatio();
    const double scale = defaultDisplayScale(size.width(), size.height());
    return writeDisplayScale(displaySettingsPath(), scale).ok() && scale != 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so they work without a display.
    if (hasArgument(argc, argv, "--version")) {
        std::cout << "hefeng " << programVersion() << '\n';
        return 0;
    }
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        printProgramHelp(std::cout);
        return 0;
    }
    if (const auto error = argumentError(argc, argv)) {
        std::cerr << "hefeng: " << *error << '\n';
        return 2;
    }
    if (hasArgument(argc, argv, "--screenshots") && !tour::named(screenshotTourName())) {
        std::cerr << "hefeng: 没有名为“" << screenshotTourName()
                  << "”的截图路线（HEFENG_SCREENSHOT_TOUR 见“hefeng --help”）\n";
        return 2;
    }
    provideRuntimeDirectory();
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool firstStart = prepareScale(argc, argv);
    QApplication app(argc, argv);
    if (firstStart && rememberScaleForScreen()) {
        std::vector<char*> original;
        for (const auto& a : arguments) original.push_back(const_cast<char*>(a.c_str()));
        restart(static_cast<int>(original.size()), original.data());
    }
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
    auto settled = settleInterruptedRestore(appDir);
    if (!settled) {
        dialogs.inform(nullptr, QString::fromStdString(settled.error().message()), QStringLiteral("数据目录有误"));
        return 1;
    }
    if (*settled) dialogs.inform(nullptr, QString::fromStdString(**settled), QStringLiteral("恢复数据"));
    if (auto cleared = removeLeftovers(appDir); !cleared) {
        dialogs.inform(nullptr, QString::fromStdString(cleared.error().message()), QStringLiteral("数据目录有误"));
        return 1;
    }

    Navigator navigator(appDir, dialogs);
    navigator.context().writerLock = &*lock;
    registerAllScreens(navigator);
    QObject::connect(&navigator, &Navigator::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    navigator.open(ScreenId::MainMenu);
    if (const auto out = optionValue(argc, argv, "--screenshots"))
        startScreenshotTour(navigator, *tour::named(screenshotTourName()), QString::fromStdString(*out));
    const int status = QApplication::exec();
    if (!navigator.restartRequested()) return status;
    // The data directory's lock is closed on exec, so the new start can take it.
    std::vector<char*> original;
    for (const auto& a : arguments) original.push_back(const_cast<char*>(a.c_str()));
    restart(static_cast<int>(original.size()), original.data());
}
