#pragma once

#include <QWidget>
#include <optional>

#include "certificates/paper.h"

namespace huji::certificates {

// The certificate as it will print, scaled to the widget: the clerk reads it before it is made out.
class PaperView : public QWidget {
    Q_OBJECT

  public:
    explicit PaperView(QWidget* parent = nullptr);

    void showPaper(const PaperContent& content);
    void clear();
    bool showsPaper() const { return paper_.has_value(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<CertificatePaper> paper_;
};

}  // namespace huji::certificates
