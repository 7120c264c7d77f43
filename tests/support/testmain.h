#pragma once

#include <QApplication>
#include <QtTest>

#include "shell/fonts.h"

namespace huji::test {
// Offscreen, UTF-8: a test program run by hand behaves as under CTest.
void prepareEnvironment();
}  // namespace huji::test

#define HUJI_TEST_MAIN(TestClass)                     \
    int main(int argc, char** argv) {                 \
        huji::test::prepareEnvironment();             \
        QApplication app(argc, argv);                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);      \
        huji::installFonts();                         \
        TestClass testObject;                         \
        return QTest::qExec(&testObject, argc, argv); \
    }
