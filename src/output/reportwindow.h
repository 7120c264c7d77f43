#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "output/reportlayout.h"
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

    const ReportRenderer& renderer() const { return *renderer_; }
    int currentPage() const;
    void goToPage(int page);

    // Reads the rows and the totals again when the register has changed since they were read, so
    // that the lines and totals shown, printed or exported always come from one reading.
    void refreshIfChanged();

  protected:
    using Command = std::function<std::unique_ptr<store::RegisterTableModel>()>;
    // Reads the rows and the totals; throws StoreError.
    ReportWindow(ReportLayout layout, Command command);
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
    // Reads the rows and their totals. Throws StoreError.
    void read();
    // Asks for a PDF file and writes every page to it; a failure is reported to the operator.
    void exportPdf();
    void showPageCount();
    void showCurrentPage();
    void present();

    std::unique_ptr<Ui::reportwindow> ui_;
    ReportLayout layout_;
    Command command_;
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

// Writes every page of a report to a PDF file; false when the file cannot be written. Throws StoreError.
bool writeReportPdf(const ReportRenderer& renderer, const QString& path);

}  // namespace huji::output
