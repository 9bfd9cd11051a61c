// Creates the QApplication that widget tests need before any test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "shell/render/fonts.h"
#include "shell/translations.h"

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because `QApplication` keeps references to `argc` and `argv`, which must outlive
        // it.
        static int argc = 1;
        static char name[] = "hefeng-tests";
        static char* argv[] = {name, nullptr};
        // A platform set in the environment is kept; otherwise offscreen lets widget tests run
        // with no display.
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        m_app = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Closing the last window in a test must not end the application the later tests share.
        QApplication::setQuitOnLastWindowClosed(false);
        hf::installFontSubstitutions();
        hf::installChineseTranslations();
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

// Registered during static initialisation so `SetUp` runs before any test; gtest takes ownership
// of the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
