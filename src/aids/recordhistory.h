#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "store/oplog.h"

class QAbstractButton;
class QTableWidget;

namespace huji {

// A record's history: every logged change of the household or person, oldest first, with user,
// workstation and time. It changes nothing, so Esc or its close control leave it too.
class frmlishi : public QDialog {
    Q_OBJECT

  public:
    frmlishi(store::oplog::RecordKind kind, const QString& key, QWidget* parent = nullptr);

  private:
    QTableWidget* grid_;
};

// The record a record screen shows, as its history asks for it.
struct HistoryRecord {
    store::oplog::RecordKind kind;
    QString key;
};

// Puts a "历史记录" button on a record screen, at the left end of the row of buttons that begins with
// `firstOfRow`, in the free space there; F8 presses it too. Tab reaches it just before `firstOfRow`.
void offerRecordHistory(QWidget* screen, QAbstractButton* firstOfRow, int left,
                        std::function<HistoryRecord()> shownRecord);

}  // namespace huji
