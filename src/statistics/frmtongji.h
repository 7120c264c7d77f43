#pragma once

#include <QDate>
#include <QList>
#include <QWidget>
#include <memory>

#include "statistics/figures.h"

class QComboBox;
class QPushButton;
class QTabWidget;

namespace Ui {
class frmtongji;
}

class QPainter;
class QPagedPaintDevice;

namespace huji::statistics {

class FigurePage;

// The register's figures, one tab each: a table of counts with its total and a chart beside it.
// The tables go to CSV and Excel files, the shown figure to a one-page PDF, to paper or (its chart)
// to a PNG picture. Opened from the menu like the lists and left through "关闭".
class frmtongji : public QWidget {
    Q_OBJECT

  public:
    frmtongji();
    ~frmtongji() override;

    static void open();

  private Q_SLOTS:
    void closeClicked();
    void yearChosen(int index);
    void csvClicked();
    void excelClicked();
    void pdfClicked();
    void pictureClicked();
    void printClicked();

  private:
    void read();
    void fillYears();
    void showFigures();
    FigurePage* currentPage() const;
    QList<tableexport::Table> tables() const;
    void exportPdf();
    // The log's row of an export, written once the file is.
    void logExport(const QString& kind, const QString& what, const QString& path);
    bool paintSheet(QPagedPaintDevice& device) const;
    // The file name offered in save dialogs: the screen's caption and the shown figure.
    QString offeredName() const;

    // The design's controls, by what they hold.
    QComboBox* yearCombo() const;
    QTabWidget* figureTabs() const;
    QPushButton* closeButton() const;
    QPushButton* csvButton() const;
    QPushButton* excelButton() const;
    QPushButton* pdfButton() const;
    QPushButton* pictureButton() const;
    QPushButton* printButton() const;

    std::unique_ptr<Ui::frmtongji> ui;
    RegisterCounts counts_;
    QDate today_;
    QList<FigurePage*> pages_;
};

}  // namespace huji::statistics
