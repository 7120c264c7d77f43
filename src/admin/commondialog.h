#pragma once

#include <QString>

class QWidget;

namespace huji::admin {

// A file dialog that keeps the name last chosen in it, as long as its screen lives. A cancelled
// dialog keeps the name it held before. Bare names resolve in the program's data directory.
class CommonDialog {
  public:
    CommonDialog(QString filter, QString fileName = QString());

    QString fileName() const { return fileName_; }
    void showOpen(QWidget* parent);
    void showSave(QWidget* parent);

  private:
    QString startPath() const;
    void take(const QString& chosen);

    QString filter_;
    QString fileName_;
};

// Where a file name given in the backup screen lies: bare and relative names in the data directory.
QString resolveInDataDirectory(const QString& fileName);

}  // namespace huji::admin
