#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "store/records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class frmhomexg;
}

namespace huji::query {

// A household's record: its category and address may be corrected unless the household has moved out.
class frmhomexg : public QWidget {
    Q_OBJECT

  public:
    explicit frmhomexg(QWidget* parent = nullptr);
    ~frmhomexg() override;

    // Lays the screen out for the household (read-only when it has moved out) and shows its record.
    void showHousehold(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& moveOut);

  private:
    void saveCorrection();
    void resetEntries();
    void leave();
    void showValues();

    // The design's controls, by what they hold.
    QRadioButton* notMovedOutOption() const;
    QRadioButton* movedOutOption() const;
    QRadioButton* moveInOption() const;
    QRadioButton* noMoveInOption() const;
    QLabel* numberLabel() const;
    QLabel* registrationDateLabel() const;
    QComboBox* categoryCombo() const;
    QLabel* categoryLabel() const;
    QLabel* categoryMark() const;
    QLabel* headNameLabel() const;
    QLineEdit* addressBox() const;
    QLabel* addressLabel() const;
    QLabel* addressMark() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromLabel() const;
    QLabel* moveOutDateLabel() const;
    QLabel* moveOutToLabel() const;
    QPushButton* closeButton() const;
    QPushButton* saveButton() const;
    QPushButton* resetButton() const;

    std::unique_ptr<Ui::frmhomexg> ui_;
    // The record as it was shown, for "重置" and to tell whether anything was changed.
    store::HouseholdRecord shownHousehold_;
};

}  // namespace huji::query
