#pragma once

#include <QString>
#include <QtTest>

class QWidget;

// Pictures of the screens, for looking at them: with HUJI_SHOTS naming a folder, the screenshot tests
// render what they show there as PNG files; without it they are skipped.
namespace huji::test {

// The folder HUJI_SHOTS names (created on first use), or "" when no pictures are wanted.
QString shotsFolder();

// Renders the widget to <folder>/<name>.png; the test fails when there is no widget or no file was written.
void shoot(QWidget* widget, const QString& name);

}  // namespace huji::test

// The first statement of a screenshot test.
#define HUJI_SHOTS_ONLY()                                              \
    do {                                                               \
        if (huji::test::shotsFolder().isEmpty()) {                     \
            QSKIP("set HUJI_SHOTS to a folder to render the screens"); \
        }                                                              \
    } while (false)
