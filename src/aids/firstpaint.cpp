/*
 * Watches a widget for its first paint event and then queues the work on the context's event loop,
 * so that it runs after the painting. The watcher is the widget's child: if the widget goes
 * unpainted, the work never runs.
 */
#include "aids/firstpaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace huji {

namespace {

class FirstPaintWatcher : public QObject {
  public:
    FirstPaintWatcher(QWidget* widget, QObject* context, std::function<void()> work)
        : QObject(widget), context_(context), work_(std::move(work)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Removed at once, so a second paint cannot queue the work again.
            watched->removeEventFilter(this);
            if (context_) {
                QMetaObject::invokeMethod(context_, work_, Qt::QueuedConnection);
            }
            // Not a plain delete, since the watcher is still inside its own event filter.
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QObject> context_;
    std::function<void()> work_;
};

}  // namespace

void afterFirstPaint(QWidget* widget, QObject* context, std::function<void()> work) {
    new FirstPaintWatcher(widget, context, std::move(work));
}

}  // namespace huji
