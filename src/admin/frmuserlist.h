#pragma once

#include <QWidget>
#include <memory>

class QPushButton;
class QTableView;

namespace Ui {
class frmuserlist;
}

namespace huji::store {
class RegisterTableModel;
}

namespace huji::admin {

// The names of all operator accounts, read afresh when the screen opens; for viewing only.
class frmuserlist : public QWidget {
    Q_OBJECT

  public:
    explicit frmuserlist(QWidget* parent = nullptr);
    ~frmuserlist() override;

  private Q_SLOTS:
    void leave();

  private:
    void showAccounts();

    // The design's controls, by what they hold.
    QTableView* accountsGrid() const;
    QPushButton* leaveButton() const;

    std::unique_ptr<Ui::frmuserlist> ui_;
    std::unique_ptr<store::RegisterTableModel> accounts_;
};

}  // namespace huji::admin
