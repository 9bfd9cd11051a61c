#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace hf::test {

// A control of a screen by its object name; a missing one fails the test and names it.
template <typename T = QWidget>
T* child(QWidget* screen, const QString& name) {
    auto* w = screen->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

inline QPushButton* button(QWidget* screen, const char* name) {
    return child<QPushButton>(screen, QString::fromLatin1(name));
}

// Clicks a button as the user would (it must be enabled) and lets the screen answer.
inline void click(QWidget* screen, const char* name) {
    QPushButton* b = button(screen, name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
    QApplication::processEvents();
}

}  // namespace hf::test
