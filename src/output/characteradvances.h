#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <limits>

namespace huji::output {

// The width of a text as the sum of its characters' advances in one font, each advance measured once.
// The register's texts (names, numbers, dates, addresses) are neither kerned nor joined by the fonts
// here, so the sum stands for their width without shaping every text anew.
class CharacterAdvances {
  public:
    CharacterAdvances(const QFont& font, const QFontMetricsF& metrics) : font_(font), metrics_(metrics) {}

    const QFont& font() const { return font_; }
    // The sum; once it passes `limit`, some sum above it.
    qreal width(const QString& text, qreal limit = std::numeric_limits<qreal>::infinity());

  private:
    QFont font_;
    QFontMetricsF metrics_;
    QHash<char32_t, qreal> advances_;
};

}  // namespace huji::output
