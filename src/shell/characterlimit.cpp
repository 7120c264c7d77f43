#include "shell/characterlimit.h"

#include <QLineEdit>
#include <QValidator>

namespace huji {

namespace {

// Qt's own limit when a box has none.
constexpr int kUnlimited = 32767;

// Removes every surrogate without its partner, keeping the cursor beside the same characters.
void dropHalfCharacters(QString& text, int& cursor) {
    // The index stays put after a removal, because the next unit has moved into its place.
    for (int i = 0; i < text.size();) {
        const bool pairStarts = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pairStarts) {
            i += 2;
        } else if (text.at(i).isSurrogate()) {
            text.remove(i, 1);
            cursor -= i < cursor ? 1 : 0;
        } else {
            ++i;
        }
    }
}

// No register text needs a control character, and the server's text cannot hold a NUL: pasted or
// typed, they go, the cursor staying beside the same characters.
void dropControlCharacters(QString& text, int& cursor) {
    for (int i = 0; i < text.size();) {
        if (text.at(i).category() == QChar::Other_Control) {
            text.remove(i, 1);
            cursor -= i < cursor ? 1 : 0;
        } else {
            ++i;
        }
    }
}

// The characters over the limit go: those just typed or pasted before the cursor first, then the last ones.
void keepWithinLimit(QString& text, int& cursor, int limit) {
    QList<uint> characters = text.toUcs4();
    qsizetype excess = characters.size() - limit;
    if (excess <= 0) {
        return;
    }
    // With limit 5, the text abcXYde and the cursor at 5, the excess is 2 and 5 characters stand
    // before the cursor. X and Y go, abcde stays and the cursor ends at 3.
    qsizetype before = QStringView(text).left(cursor).toUcs4().size();
    const qsizetype typed = std::min(excess, before);
    characters.remove(before - typed, typed);
    before -= typed;
    excess -= typed;
    characters.resize(characters.size() - excess);
    text = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
    // The cursor counts UTF-16 units, so the characters before it are turned back into text and
    // measured.
    cursor = static_cast<int>(QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                                std::min(before, characters.size()))
                                  .size());
}

class CharacterLimit : public QValidator {
  public:
    CharacterLimit(int characters, QObject* parent) : QValidator(parent), characters_(characters) {}
    int characters() const { return characters_; }

    State validate(QString& input, int& pos) const override {
        dropHalfCharacters(input, pos);
        dropControlCharacters(input, pos);
        keepWithinLimit(input, pos, characters_);
        return Acceptable;
    }

  private:
    int characters_;
};

}  // namespace

void limitCharacters(QLineEdit* box, int characters) {
    box->setMaxLength(kUnlimited);
    box->setValidator(new CharacterLimit(characters, box));
}

void limitCharactersOfBoxes(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        // Boxes already converted have maxLength at kUnlimited and are skipped, so a second run
        // leaves their limits alone.
        if (box->maxLength() < kUnlimited) {
            limitCharacters(box, box->maxLength());
        }
    }
}

int characterLimit(const QLineEdit* box) {
    const auto* limit = dynamic_cast<const CharacterLimit*>(box->validator());
    return limit == nullptr ? 0 : limit->characters();
}

int characterCount(const QString& text) {
    return static_cast<int>(text.toUcs4().size());
}

}  // namespace huji
