// hefeng: the desktop program. Opens the main menu on the data directory (--appdir DIR, or
// the program's own directory) and runs until the main menu closes through its exit button.
#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <optional>

#include "app/register_screens.h"
#include "shell/dialogs.h"
#include "shell/fonts.h"
#include "shell/navigator.h"
#include "shell/picture_export.h"
#include "store/startup.h"
#include "store/store.h"
#include "store/writer_lock.h"

using namespace hf;

namespace {

std::optional<QString> appDirArgument(const QStringList& args) {
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--appdir") && i + 1 < args.size()) return args[i + 1];
        if (args[i].startsWith(QLatin1String("--appdir="))) return args[i].mid(9);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    provideRuntimeDirectory();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();

    const auto given = appDirArgument(QApplication::arguments());
    const std::filesystem::path appDir =
        trimmedAppDir((given ? *given : QCoreApplication::applicationDirPath()).toStdString());

    QtDialogs dialogs;
    // AppDir must exist before the lock can be taken on it; the main menu prepares the rest.
    if (auto made = ensureAppDir(appDir); !made) {
        dialogs.inform(nullptr, QString::fromStdString(made.error().message()), QStringLiteral("数据目录有误"));
        return 1;
    }
    auto lock = WriterLock::acquire(appDir);
    if (!lock) {
        dialogs.inform(nullptr, QString::fromStdString(lock.error().message()), QStringLiteral("禾丰"));
        return 1;
    }

    Navigator navigator(appDir, dialogs);
    registerAllScreens(navigator);
    QObject::connect(&navigator, &Navigator::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    navigator.open(ScreenId::MainMenu);
    return QApplication::exec();
}
