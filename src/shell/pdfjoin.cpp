/*
 * Merges PDF documents by copying their objects into one file under new numbers, without decoding
 * page content. readPart finds each part's objects through its cross-reference table, renumber
 * gives them numbers that do not clash, and appendRenumbered rewrites the references in their
 * heads while streams are copied byte for byte. PdfOutput notes where each object begins so that
 * it can write a fresh table at the end. The parts are held as views into the input bytes, which
 * must therefore outlive the join. Any mismatch abandons the whole result.
 */
#include "shell/pdfjoin.h"

#include <QHash>
#include <algorithm>
#include <cctype>

namespace huji {

namespace {

// The cast matters: std::isdigit is undefined for negative values, which a plain char above 127
// can be.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A sign or a decimal point counts as part of a number, so the 5 in "0.5" does not start a
// reference.
bool isDelimiterOrSpace(char c) {
    return !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-';
}

// The decimal number at `at`, its end in `end`; -1 when there is none.
qint64 numberAt(QByteArrayView text, qsizetype at, qsizetype* end = nullptr) {
    qsizetype i = at;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const qsizetype first = i;
    qint64 value = 0;
    while (i < text.size() && isDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (end != nullptr) {
        *end = i;
    }
    return i == first ? -1 : value;
}

// The object number a key refers to ("/Pages 3 0 R"); -1 when the key is missing.
int referenceOf(QByteArrayView dictionary, QByteArrayView key) {
    const qsizetype at = dictionary.indexOf(key);
    return at < 0 ? -1 : static_cast<int>(numberAt(dictionary, at + key.size()));
}

// Calls `found` for every "n g R" in `text` with the reference's start, end and object number.
template <typename Found>
void forEachReference(QByteArrayView text, Found found) {
    qsizetype i = 0;
    while (i < text.size()) {
        // A number starts only after a delimiter, a blank or the start of the text, so the digits
        // in a name such as "/F1" are passed over.
        if (!isDigit(text[i]) || (i > 0 && !isDelimiterOrSpace(text[i - 1]))) {
            ++i;
            continue;
        }
        qsizetype afterNumber = 0;
        const qint64 number = numberAt(text, i, &afterNumber);
        qsizetype afterGeneration = afterNumber;
        const bool spaced = afterNumber < text.size() && text[afterNumber] == ' ';
        if (spaced && numberAt(text, afterNumber + 1, &afterGeneration) >= 0 && afterGeneration + 1 < text.size() &&
            text[afterGeneration] == ' ' && text[afterGeneration + 1] == 'R' &&
            (afterGeneration + 2 == text.size() || isDelimiterOrSpace(text[afterGeneration + 2]))) {
            found(i, afterGeneration + 2, static_cast<int>(number));
            i = afterGeneration + 2;
        } else {
            // Resumes after the first number only, because the second may itself begin a
            // reference: in "1 5 0 R" the try at 1 fails and the next one finds "5 0 R".
            i = afterNumber;
        }
    }
}

// One object of a part: its dictionary or value, then its stream as written (empty when none).
struct PdfObject {
    int number = 0;
    QByteArrayView head;
    QByteArrayView stream;
};

// A part as its cross-reference table describes it.
struct PdfPart {
    QByteArrayView header;  // "%PDF-1.4" and the binary marker line
    QList<PdfObject> objects;
    // Holds positions in objects by object number; positions stay right while the list grows,
    // where pointers would not.
    QHash<int, qsizetype> indexOf;
    int info = -1;
    int pagesRoot = -1;
    int catalog = -1;
    QList<int> pages;

    // Gives null for an unknown number, including the -1 of a missing key, so callers can chain
    // lookups and test once. The pointer holds only while the list is unchanged.
    const PdfObject* object(int number) const {
        const auto found = indexOf.constFind(number);
        return found == indexOf.cend() ? nullptr : &objects[found.value()];
    }
};

// Splits "n 0 obj ... endobj" into its head and its stream ("stream\n ... endstream", kept whole).
std::optional<PdfObject> splitObject(QByteArrayView text, int number) {
    const QByteArray opening = QByteArray::number(number) + " 0 obj";
    // The last "endobj" is taken, since a stream's bytes may contain the same word.
    const qsizetype close = text.lastIndexOf(QByteArrayView("endobj"));
    if (!text.startsWith(opening) || close < 0) {
        return std::nullopt;
    }
    const QByteArrayView body = text.sliced(opening.size(), close - opening.size());
    // A stream follows the end of its dictionary; the stream's own bytes are never read.
    qsizetype stream = body.indexOf(QByteArrayView("stream"));
    // The word may also occur inside the dictionary, so a match counts only when ">>" stands
    // before it, blanks aside.
    while (stream >= 0) {
        const QByteArrayView before = body.first(stream).trimmed();
        if (before.endsWith(">>")) {
            break;
        }
        stream = body.indexOf(QByteArrayView("stream"), stream + 1);
    }
    if (stream < 0) {
        return PdfObject{number, body, {}};
    }
    return PdfObject{number, body.first(stream), body.sliced(stream)};
}

std::optional<PdfPart> readPart(const QByteArray& bytes) {
    const qsizetype startxref = bytes.lastIndexOf("startxref");
    if (!bytes.startsWith("%PDF-") || startxref < 0) {
        return std::nullopt;
    }
    // The offset follows "startxref", nine characters long, and one line break.
    const qint64 xref = numberAt(bytes, startxref + 9 + 1);
    if (xref <= 0 || xref >= startxref || !QByteArrayView(bytes).sliced(xref).startsWith("xref")) {
        return std::nullopt;
    }
    // "xref\n0 N\n" and N entries "oooooooooo ggggg n \n".
    const QList<QByteArray> lines = bytes.sliced(xref, startxref - xref).split('\n');
    const qint64 count = numberAt(lines.value(1), 2);
    if (lines.size() < count + 3 || numberAt(lines.value(1), 0) != 0) {
        return std::nullopt;
    }
    QList<std::pair<qint64, int>> offsets;
    for (int number = 1; number < count; ++number) {
        const QByteArray entry = lines[number + 2].trimmed();
        // Entries ending in "f" are free and have no object to read.
        if (entry.endsWith('n')) {
            offsets.append({numberAt(entry, 0), number});
        }
    }
    // The table is in number order, not file order. Sorted by offset, each object ends where the
    // next begins and the last one ends at the table.
    std::sort(offsets.begin(), offsets.end());
    PdfPart part;
    part.header = QByteArrayView(bytes).first(offsets.isEmpty() ? 0 : offsets.first().first);
    for (int i = 0; i < offsets.size(); ++i) {
        const qint64 end = i + 1 < offsets.size() ? offsets[i + 1].first : xref;
        const auto object =
            splitObject(QByteArrayView(bytes).sliced(offsets[i].first, end - offsets[i].first), offsets[i].second);
        if (!object) {
            return std::nullopt;
        }
        part.indexOf.insert(object->number, part.objects.size());
        part.objects.append(*object);
    }
    const QByteArrayView trailer = QByteArrayView(bytes).sliced(xref, startxref - xref);
    part.info = referenceOf(trailer, "/Info");
    part.catalog = referenceOf(trailer, "/Root");
    // A missing /Root or /Pages shows up as a null root below, so neither needs a check of its
    // own.
    const PdfObject* catalog = part.object(part.catalog);
    part.pagesRoot = catalog != nullptr ? referenceOf(catalog->head, "/Pages") : -1;
    const PdfObject* root = part.object(part.pagesRoot);
    if (root == nullptr) {
        return std::nullopt;
    }
    const qsizetype kids = root->head.indexOf(QByteArrayView("/Kids"));
    const qsizetype kidsEnd = root->head.indexOf(']', kids);
    if (kids < 0 || kidsEnd < 0) {
        return std::nullopt;
    }
    // The order of the references in /Kids is the page order from which the join later takes
    // pages.
    forEachReference(root->head.sliced(kids, kidsEnd - kids),
                     [&](qsizetype, qsizetype, int number) { part.pages << number; });
    return part;
}

// Writes objects one after another and remembers where each begins, for the cross-reference table.
class PdfOutput {
  public:
    explicit PdfOutput(QByteArrayView header) { bytes_.append(header); }

    // Writes no line break after "obj": a copied head still carries its own, and a head built here
    // must begin with one.
    void begin(int number) {
        // Numbers may be begun in any order, as the list grows to fit; slot 0 is never used
        // because entry 0 heads the free list.
        offsets_.resize(std::max<qsizetype>(offsets_.size(), number + 1));
        offsets_[number] = bytes_.size();
        bytes_.append(QByteArray::number(number) + " 0 obj");
    }
    QByteArray& bytes() { return bytes_; }
    void end() { bytes_.append("endobj\n"); }

    // Must be the last call, as it moves the buffer out. Every number up to the highest must have
    // been begun, or its entry would point at offset 0.
    QByteArray finish(int info, int catalog) {
        const qsizetype xref = bytes_.size();
        bytes_.append("xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n");
        for (qsizetype i = 1; i < offsets_.size(); ++i) {
            // Entries have a fixed length of 20 bytes, so the offset is padded: 1234 becomes
            // "0000001234".
            bytes_.append(QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n");
        }
        bytes_.append("trailer\n<<\n/Size " + QByteArray::number(offsets_.size()) + "\n/Info " +
                      QByteArray::number(info) + " 0 R\n/Root " + QByteArray::number(catalog) +
                      " 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
        return std::move(bytes_);
    }

  private:
    QByteArray bytes_;
    QList<qsizetype> offsets_;
};

constexpr int kInfo = 1;
constexpr int kCatalog = 2;
constexpr int kPagesRoot = 3;

// The part's objects that pages need, numbered on from `next`: all but its catalog, page tree and
// document information, which the joined file has once.
QHash<int, int> renumber(const PdfPart& part, int& next) {
    QHash<int, int> numbers;
    // Mapping the old page tree to the shared one makes each page's /Parent point at the joined
    // tree.
    numbers.insert(part.pagesRoot, kPagesRoot);
    for (const PdfObject& object : part.objects) {
        if (object.number != part.catalog && object.number != part.pagesRoot && object.number != part.info) {
            // The counter runs on across parts. If two parts each have objects 1 to 6, of which 1
            // to 3 are catalog, information and page tree, the first part's rest become 4 to 6 and
            // the second's 7 to 9.
            numbers.insert(object.number, next++);
        }
    }
    return numbers;
}

// Appends the head with every reference renumbered; false when one refers to no kept object.
bool appendRenumbered(QByteArray& out, QByteArrayView head, const QHash<int, int>& numbers) {
    bool known = true;
    qsizetype copied = 0;
    forEachReference(head, [&](qsizetype start, qsizetype end, int number) {
        const auto found = numbers.constFind(number);
        known = known && found != numbers.cend();
        out.append(head.sliced(copied, start - copied));
        // The 0 is only a filler for an unknown number; the caller drops the output when this
        // returns false.
        out.append(QByteArray::number(found == numbers.cend() ? 0 : found.value()) + " 0 R");
        copied = end;
    });
    out.append(head.sliced(copied));
    return known;
}

}  // namespace

std::optional<QByteArray> joinPdfParts(const QList<QByteArray>& parts, const QList<int>& partOfPage) {
    QList<PdfPart> read;
    for (const QByteArray& bytes : parts) {
        std::optional<PdfPart> part = readPart(bytes);
        if (!part) {
            return std::nullopt;
        }
        read.append(std::move(*part));
    }
    const PdfObject* info = read.isEmpty() ? nullptr : read.first().object(read.first().info);
    // This also catches an empty list of parts.
    if (info == nullptr) {
        return std::nullopt;
    }
    PdfOutput out(read.first().header);
    out.begin(kInfo);
    // The head is copied without renumbering, which is right as long as it holds direct values and
    // no references.
    out.bytes().append(info->head);
    out.end();
    out.begin(kCatalog);
    out.bytes().append("\n<<\n/Type /Catalog\n/Pages " + QByteArray::number(kPagesRoot) + " 0 R\n>>\n");
    out.end();

    int next = kPagesRoot + 1;
    QList<QHash<int, int>> numbers;
    for (const PdfPart& part : read) {
        numbers.append(renumber(part, next));
        for (const PdfObject& object : part.objects) {
            if (!numbers.last().contains(object.number) || object.number == part.pagesRoot) {
                continue;
            }
            out.begin(numbers.last().value(object.number));
            if (!appendRenumbered(out.bytes(), object.head, numbers.last())) {
                return std::nullopt;
            }
            out.bytes().append(object.stream);
            out.end();
        }
    }

    QByteArray kids;
    QList<int> taken(read.size(), 0);
    for (const int part : partOfPage) {
        if (part < 0 || part >= read.size() || taken[part] >= read[part].pages.size()) {
            return std::nullopt;
        }
        // Each part has its own counter of pages taken: with {0, 1, 0} the result is the first
        // page of part 0, the first of part 1, then the second of part 0.
        kids.append(QByteArray::number(numbers[part].value(read[part].pages[taken[part]++])) + " 0 R\n");
    }
    // Pages left over are refused too, so the plan must use each part's pages exactly.
    for (int part = 0; part < read.size(); ++part) {
        if (taken[part] != read[part].pages.size()) {
            return std::nullopt;
        }
    }
    // The tree is written last under its fixed number 3, which the pages already refer to; the
    // table makes file order irrelevant.
    out.begin(kPagesRoot);
    out.bytes().append("\n<<\n/Type /Pages\n/Kids \n[\n" + kids + "]\n/Count " + QByteArray::number(partOfPage.size()) +
                       "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\n");
    out.end();
    return out.finish(kInfo, kCatalog);
}

}  // namespace huji
