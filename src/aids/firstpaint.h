#pragma once

#include <functional>

class QObject;
class QWidget;

namespace huji {

// Runs `work` once, right after `widget` is first painted (never in the middle of its painting), for
// work the first sight of a window need not wait for. Nothing runs once `context` is gone.
void afterFirstPaint(QWidget* widget, QObject* context, std::function<void()> work);

}  // namespace huji
