#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "output/reportlayout.h"
#include "output/reportpdf.h"
#include "output/reportrenderer.h"
#include "store/changestamp.h"
#include "store/dataenvironment.h"

namespace Ui {
class reportwindow;
}

namespace huji::output {

// The page shown in a report's preview, painted by the report's renderer at the chosen zoom.
class ReportPage : public QWidget {
    Q_OBJECT

  public:
    explicit ReportPage(const ReportRenderer& renderer, QWidget* parent = nullptr);
    void setRenderer(const ReportRenderer& renderer) { renderer_ = &renderer; }
    void showPage(int page, double zoom);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double dotsPerCm() const;

    const ReportRenderer* renderer_;
    int page_ = 0;
    double zoom_ = 1.0;
};

// A report's own window: pages through the report, prints it and exports it as a PDF file.
class ReportWindow : public QWidget {
    Q_OBJECT

  public:
    ~ReportWindow() override;

    // The renderer over every row of the report, read now if only the first page's have been so far.
    // Throws StoreError.
    const ReportRenderer& renderer() const;
    int currentPage() const;
    void goToPage(int page);

    // Reads the rows and the totals again when the register has changed since they were read, so
    // that the lines and totals shown, printed or exported always come from one reading.
    void refreshIfChanged();

  protected:
    // A report over the rows of `table`. Reads the first rows; throws StoreError.
    ReportWindow(ReportLayout layout, store::RegisterTable table);
    void changeEvent(QEvent* event) override;

    // Shows the report's one window, created (and its rows read) when none is open.
    template <typename Report>
    static void showReport(QPointer<Report>& window);

  private Q_SLOTS:
    void printReport();
    void exportReport();
    void applyZoom(int index);
    void turnToChosenPage(int number);

  private:
    // Reads the first page's rows; the count of the rest follows once the first page is painted (or
    // sooner when asked for), the rest and the totals as their pages are laid out. Throws StoreError.
    void read();
    // Counts the rows after the first page when not yet done; false (and the operator told) when they
    // cannot be read.
    bool showAllRows();
    // Asks for a PDF file and writes every page to it; a failure is reported to the operator.
    void exportPdf();
    void showPageCount();
    void showCurrentPage();
    void present();

    std::unique_ptr<Ui::reportwindow> ui_;
    ReportLayout layout_;
    store::RegisterTable table_;
    std::unique_ptr<store::RegisterTableModel> rows_;
    std::unique_ptr<ReportRenderer> renderer_;
    std::optional<store::RegisterStamp> readStamp_;
    ReportPage* page_ = nullptr;
};

class DataReport1 : public ReportWindow {
    Q_OBJECT
  public:
    DataReport1();
    static void open();
};

class DataReport2 : public ReportWindow {
    Q_OBJECT
  public:
    DataReport2();
    static void open();
};

}  // namespace huji::output
