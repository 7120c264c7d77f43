#pragma once

#include <QWidget>
#include <optional>

#include "store/oplog.h"
#include "store/oplogmodel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace huji::admin {

// The operator log for "admin": filtered by dates, user, kind and record, newest first, and
// exported as shown to a CSV file.
class frmrizhi : public QWidget {
    Q_OBJECT

  public:
    explicit frmrizhi(QWidget* parent = nullptr);
    ~frmrizhi() override;

  private:
    void searchClicked();
    void exportClicked();
    void closeClicked();
    // The filter the boxes give; empty, with the operator told, when a date cannot be read.
    std::optional<store::oplog::Filter> typedFilter();
    std::optional<std::optional<QDate>> typedDate(QLineEdit* box);
    void showCount();

    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* user_;
    QComboBox* kind_;
    QLineEdit* record_;
    QTableView* grid_;
    QLabel* count_;
    store::OperatorLogModel model_;
};

}  // namespace huji::admin
