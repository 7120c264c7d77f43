#include "output/reportpdf.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "documents/pdffile.h"
#include "documents/pdfjoin.h"
#include "documents/pdfowntexts.h"
#include "output/reportrenderer.h"
#include "shell/seams.h"
#include "store/dataenvironment.h"

namespace huji::output {

namespace {

constexpr double kCmPerInch = 2.54;
// Pages a painter takes in turn: runs of pages keep each painter's queue short.
constexpr int kPagesInTurn = 4;
// Pages read ahead for one painter: enough to keep it busy, few enough to hold little memory.
constexpr size_t kPagesQueued = static_cast<size_t>(kPagesInTurn) * 2;
// Each painter embeds a font subset of its own; below this many pages one costs more than it saves.
constexpr int kPagesPerPainter = 32;
// Past a few painters the one thread reading the rows is what they wait for, and each painter holds
// some MiB of its own (its thread's font faces, its writer): more would cost memory and gain nothing.
constexpr int kMostPainters = 4;

void describe(QPdfWriter& writer, const ReportRenderer& renderer) {
    writer.setPageLayout(wholePaper());
    writer.setTitle(renderer.layout().caption);
    writer.setCreator(kApplicationTitle);
}

// Paints the pages it is given, on a thread of its own, into a PDF file of its own beside the
// target: a long report's pages never wait in memory to be joined. The file goes with the painter.
class PagePainter {
  public:
    PagePainter(const ReportRenderer& renderer, const QString& target)
        : painted_(target + QStringLiteral(".XXXXXX")), marked_(target + QStringLiteral(".XXXXXX")) {
        if (painted_.open()) {
            thread_ = std::thread([this, &renderer] { paint(renderer); });
        }
    }
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;
    ~PagePainter() { stop(); }

    // False when its file could not be made: it paints nothing then.
    bool started() const { return thread_.joinable(); }

    // Waits while the painter is behind.
    void give(QList<PlacedText> page) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < kPagesQueued || stopped_; });
        queue_.push_back(std::move(page));
        changed_.notify_all();
    }

    // The file of the pages given, read from its start; null when they could not be painted.
    QIODevice* finish() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            changed_.notify_all();
        }
        thread_.join();
        return document_;
    }

  private:
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // The next page to paint; empty when there is none and will be none.
    std::optional<QList<PlacedText>> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || closed_ || stopped_; });
        if (stopped_ || queue_.empty()) {
            return std::nullopt;
        }
        QList<PlacedText> page = std::move(queue_.front());
        queue_.pop_front();
        changed_.notify_all();
        return page;
    }

    void paint(const ReportRenderer& renderer) {
        bool painted = false;
        OwnTexts ownTexts;
        {
            QPdfWriter writer(&painted_);
            preparePdfWriter(writer);
            describe(writer, renderer);
            QPainter painter;
            painted = painter.begin(&writer);
            const double dotsPerCm = dotsPerCmOf(writer);
            bool first = true;
            while (std::optional<QList<PlacedText>> page = next()) {
                if (!first) {
                    writer.newPage();
                }
                first = false;
                ownTexts.beginPage();
                paintTexts(painter, *page, dotsPerCm, &ownTexts);
            }
            painted = painted && painter.end();
        }
        // The writer says nothing of a full disk: the file does.
        painted = painted && painted_.flush() && painted_.error() == QFileDevice::NoError && !stopping();
        if (painted && !ownTexts.isEmpty()) {
            // Each painter gives its own pages their own texts, while the others paint on.
            painted = painted_.seek(0) && marked_.open() && giveOwnTexts(painted_, ownTexts.pages(), marked_) &&
                      marked_.flush();
            painted_.remove();
            document_ = painted ? &marked_ : nullptr;
        } else {
            document_ = painted ? &painted_ : nullptr;
        }
    }

    bool stopping() {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QList<PlacedText>> queue_;
    bool closed_ = false;
    bool stopped_ = false;
    QTemporaryFile painted_;
    QTemporaryFile marked_;
    // Set by the painting thread, read once it has ended.
    QIODevice* document_ = nullptr;
    std::thread thread_;
};

// The pages read here in order, handed out in turns to painters on threads of their own, and their
// files joined into `file`: the painters paint and deflate pages while one connection reads the rows.
PaintOutcome writeByPainters(const ReportRenderer& renderer, const QString& path, QIODevice& file, int painterCount,
                             const PagesReached& reached) {
    const int pages = renderer.pageCount();
    std::vector<std::unique_ptr<PagePainter>> painters;
    for (int i = 0; i < painterCount; ++i) {
        painters.push_back(std::make_unique<PagePainter>(renderer, path));
        if (!painters.back()->started()) {
            return PaintOutcome::Failed;
        }
    }
    QList<int> painterOfPage;
    {
        const store::RegisterTableModel::ReadingSpan reading(renderer.rows());
        for (int page = 0; page < pages; ++page) {
            if (reached && !reached(page + 1, pages)) {
                return PaintOutcome::Stopped;
            }
            const int painter = (page / kPagesInTurn) % painterCount;
            painters[painter]->give(renderer.pageContents(page));
            painterOfPage << painter;
        }
    }
    QList<QIODevice*> documents;
    for (const std::unique_ptr<PagePainter>& painter : painters) {
        QIODevice* document = painter->finish();
        if (document == nullptr) {
            return PaintOutcome::Failed;
        }
        documents << document;
    }
    return joinPdfFiles(documents, painterOfPage, file) ? PaintOutcome::Painted : PaintOutcome::Failed;
}

// Every painter is given pages: a PDF writer never painted on still writes an empty page.
int paintersFor(int pages, int asked) {
    const int turns = (pages + kPagesInTurn - 1) / kPagesInTurn;
    if (asked > 0) {
        return std::clamp(asked, 1, std::max(1, turns));
    }
    return std::clamp(pages / kPagesPerPainter, 1, std::clamp(QThread::idealThreadCount(), 1, kMostPainters));
}

}  // namespace

QPageLayout wholePaper() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

double dotsPerCmOf(const QPaintDevice& device) {
    return device.logicalDpiX() / kCmPerInch;
}

PaintOutcome paintPages(const ReportRenderer& renderer, QPagedPaintDevice& device, int first, int last,
                        const PagesReached& reached) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return PaintOutcome::Failed;
    }
    OwnTexts printed;
    OwnTexts* ownTexts = ownTextsFor(device, printed);
    // Pages follow each other in the table's order: one connection reads them all.
    const store::RegisterTableModel::ReadingSpan reading(renderer.rows());
    for (int page = first; page <= last; ++page) {
        if (reached && !reached(page - first + 1, last - first + 1)) {
            painter.end();
            return PaintOutcome::Stopped;
        }
        if (page > first) {
            device.newPage();
        }
        if (ownTexts != nullptr) {
            ownTexts->beginPage();
        }
        renderer.paintPage(painter, page, dotsPerCmOf(device), ownTexts);
    }
    return painter.end() && finishPrintedPdf(device, printed) ? PaintOutcome::Painted : PaintOutcome::Failed;
}

PaintOutcome writeReportPdf(const ReportRenderer& renderer, const QString& path, const PagesReached& reached,
                            int painters) {
    const int painterCount = paintersFor(renderer.pageCount(), painters);
    PaintOutcome outcome = PaintOutcome::Failed;
    const bool written = painterCount == 1 ? writePdfFile(path,
                                                          [&](QPdfWriter& writer) {
                                                              describe(writer, renderer);
                                                              outcome = paintPages(renderer, writer, 0,
                                                                                   renderer.pageCount() - 1, reached);
                                                              return outcome == PaintOutcome::Painted;
                                                          })
                                           : writeFileAside(path, [&](QIODevice& file) {
                                                 outcome = writeByPainters(renderer, path, file, painterCount, reached);
                                                 return outcome == PaintOutcome::Painted;
                                             });
    return written ? PaintOutcome::Painted : outcome == PaintOutcome::Stopped ? outcome : PaintOutcome::Failed;
}

}  // namespace huji::output
