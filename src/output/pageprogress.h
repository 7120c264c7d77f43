#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace huji::output {

// Tells the operator how far printing or writing a report has come (page n of N) and lets them
// stop it with "取消". It shows itself only once the work has taken half a second, so a short
// report prints without a flash of a dialog.
class PageProgress {
  public:
    PageProgress(QWidget* parent, const QString& title);
    PageProgress(const PageProgress&) = delete;
    PageProgress& operator=(const PageProgress&) = delete;
    ~PageProgress();

    // Before page `page` (from 1) of `pages`: false once the operator has cancelled.
    bool reach(int page, int pages);

  private:
    QPointer<QProgressDialog> dialog_;
    QDateTime started_;
};

}  // namespace huji::output
