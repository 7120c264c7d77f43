#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "store/connection.h"
#include "store/operations.h"
#include "store/records.h"

class QLineEdit;

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace Ui {
class frmpeoplexg;
}

namespace huji::query {

// A person's record: six of its values may be corrected unless the person has moved out.
class frmpeoplexg : public QWidget {
    Q_OBJECT

  public:
    explicit frmpeoplexg(QWidget* parent = nullptr);
    ~frmpeoplexg() override;

    // Lays the screen out for the person (read-only when the person's row says moved out) and shows the
    // record; the move-out row, when there is one, gives the date and destination.
    void showPerson(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& moveOut);

  private:
    void saveCorrection();
    void resetEntries();
    void leave();
    void showValues();
    // A box whose new value must be given and must not be registered already.
    struct UniqueValueRule {
        QLineEdit* box;
        QString shown;
        QString emptyMessage;
        QString takenMessage;
        bool emptiedWhenTaken;
        std::function<bool(store::Connection&, const QString&)> taken;
    };

    // The checks of "修改" in their order; false when one refused (the operator has been told).
    bool uniqueValueAccepted(const UniqueValueRule& rule);
    bool nameAccepted();
    bool idNumberAccepted();
    bool listChoicesAccepted();
    bool refusesTakenKey(store::operations::Refusal taken);
    store::PersonCorrection typedCorrection() const;

    // The design's controls, by what they hold.
    QRadioButton* notMovedOutOption() const;
    QRadioButton* movedOutOption() const;
    QLabel* householdNumberLabel() const;
    QLabel* relationLabel() const;
    QLineEdit* nameBox() const;
    QLabel* nameLabel() const;
    QLabel* nameMark() const;
    QLineEdit* idNumberBox() const;
    QLabel* idNumberLabel() const;
    QLabel* idNumberMark() const;
    QLabel* sexLabel() const;
    QLabel* ethnicGroupLabel() const;
    QLabel* nativePlaceLabel() const;
    QLabel* birthYearLabel() const;
    QLabel* birthMonthLabel() const;
    QLabel* birthDayLabel() const;
    QLabel* birthPlaceLabel() const;
    QComboBox* educationCombo() const;
    QLabel* educationLabel() const;
    QLabel* educationMark() const;
    QComboBox* maritalStatusCombo() const;
    QLabel* maritalStatusLabel() const;
    QLabel* maritalStatusMark() const;
    QLineEdit* occupationBox() const;
    QLabel* occupationLabel() const;
    QLineEdit* employerBox() const;
    QLabel* employerLabel() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromLabel() const;
    QGroupBox* moveOutFrame() const;
    QLabel* moveOutDateCaption() const;
    QLabel* moveOutDateLabel() const;
    QLabel* moveOutToCaption() const;
    QLabel* moveOutToLabel() const;
    QPushButton* closeButton() const;
    QPushButton* saveButton() const;
    QPushButton* resetButton() const;

    std::unique_ptr<Ui::frmpeoplexg> ui_;
    // The record as it was shown: for "重置", to tell whether anything was changed, and to find the row.
    store::PersonRecord shownPerson_;
};

}  // namespace huji::query
