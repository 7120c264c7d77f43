#pragma once

#include <QWidget>

class QTimer;

namespace huji {

// The splash window, shown for three seconds after the login.
class frmver : public QWidget {
    Q_OBJECT

  public:
    explicit frmver(QWidget* parent = nullptr);

  signals:
    // The splash is going: whoever showed it shows what comes next.
    void done();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void endSplash();

    QTimer* timer1_ = nullptr;
};

}  // namespace huji
