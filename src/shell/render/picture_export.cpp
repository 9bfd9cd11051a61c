/*
 * Prepares what drawing pictures needs when there is no desktop session, and writes pictures out.
 * ensureGuiApplication gives Qt a runtime directory, then creates one process-wide QGuiApplication
 * (offscreen unless a platform is set) and installs the font substitutions. savePng encodes the
 * picture in memory first and only then writes the file atomically.
 */
#include "shell/render/picture_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <cerrno>

#include "base/atomic_file.h"
#include "shell/render/fonts.h"

namespace hf {

void provideRuntimeDirectory() {
    // Without a session (cron, ssh, Xvfb) Qt warns about the runtime directory on every start.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/hefeng-runtime-" + QByteArray::number(getuid());
    // An existing directory of that name is reused; on any other mkdir failure the variable stays
    // unset.
    if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) qputenv("XDG_RUNTIME_DIR", dir);
}

void ensureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    provideRuntimeDirectory();
    // argc and argv are static because QGuiApplication keeps referring to them; the application
    // object is never deleted.
    static int argc = 1;
    static char name[] = "hefeng-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    installFontSubstitutions();
}

Status savePng(const QImage& image, const std::filesystem::path& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return refused("无法生成图片 " + path.string(), path);
    return writeFileAtomically(path, std::as_bytes(std::span(png.constData(), static_cast<size_t>(png.size()))));
}

}  // namespace hf
