#include "documents/pdfjoin.h"

#include <QHash>
#include <QPointF>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace huji {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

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
    QHash<int, qsizetype> indexOf;
    int info = -1;
    int pagesRoot = -1;
    int catalog = -1;
    QList<int> pages;

    const PdfObject* object(int number) const {
        const auto found = indexOf.constFind(number);
        return found == indexOf.cend() ? nullptr : &objects[found.value()];
    }
};

// Splits "n 0 obj ... endobj" into its head and its stream ("stream\n ... endstream", kept whole).
std::optional<PdfObject> splitObject(QByteArrayView text, int number) {
    const QByteArray opening = QByteArray::number(number) + " 0 obj";
    const qsizetype close = text.lastIndexOf(QByteArrayView("endobj"));
    if (!text.startsWith(opening) || close < 0) {
        return std::nullopt;
    }
    const QByteArrayView body = text.sliced(opening.size(), close - opening.size());
    // A stream follows the end of its dictionary; the stream's own bytes are never read.
    qsizetype stream = body.indexOf(QByteArrayView("stream"));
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
        if (entry.endsWith('n')) {
            offsets.append({numberAt(entry, 0), number});
        }
    }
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
    forEachReference(root->head.sliced(kids, kidsEnd - kids),
                     [&](qsizetype, qsizetype, int number) { part.pages << number; });
    return part;
}

// Writes objects one after another and remembers where each begins, for the cross-reference table.
class PdfOutput {
  public:
    explicit PdfOutput(QByteArrayView header) { bytes_.append(header); }

    void begin(int number) {
        offsets_.resize(std::max<qsizetype>(offsets_.size(), number + 1), -1);
        offsets_[number] = bytes_.size();
        bytes_.append(QByteArray::number(number) + " 0 obj");
    }
    QByteArray& bytes() { return bytes_; }
    void end() { bytes_.append("endobj\n"); }

    QByteArray finish(int info, int catalog) {
        const qsizetype xref = bytes_.size();
        bytes_.append("xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n");
        for (qsizetype i = 1; i < offsets_.size(); ++i) {
            // A number the document never used stays free.
            bytes_.append(offsets_[i] < 0 ? QByteArray("0000000000 65535 f \n")
                                          : QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n");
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
    numbers.insert(part.pagesRoot, kPagesRoot);
    for (const PdfObject& object : part.objects) {
        if (object.number != part.catalog && object.number != part.pagesRoot && object.number != part.info) {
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
    if (info == nullptr) {
        return std::nullopt;
    }
    PdfOutput out(read.first().header);
    out.begin(kInfo);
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
        kids.append(QByteArray::number(numbers[part].value(read[part].pages[taken[part]++])) + " 0 R\n");
    }
    for (int part = 0; part < read.size(); ++part) {
        if (taken[part] != read[part].pages.size()) {
            return std::nullopt;
        }
    }
    out.begin(kPagesRoot);
    out.bytes().append("\n<<\n/Type /Pages\n/Kids \n[\n" + kids + "]\n/Count " + QByteArray::number(partOfPage.size()) +
                       "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\n");
    out.end();
    return out.finish(kInfo, kCatalog);
}

namespace {

// An affine map as PDF writes one ("a b c d e f cm"): a point (x, y) goes to
// (a x + c y + e, b x + d y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    QPointF map(QPointF p) const { return {a * p.x() + c * p.y() + e, b * p.x() + d * p.y() + f}; }
    // This map applied first, then `outer`.
    Affine then(const Affine& outer) const {
        return {a * outer.a + b * outer.c, a * outer.b + b * outer.d,           c * outer.a + d * outer.c,
                c * outer.b + d * outer.d, e * outer.a + f * outer.c + outer.e, e * outer.b + f * outer.d + outer.f};
    }
};

bool isPdfSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The next token of a content stream from `at`: a number, a name, a string, an operator. Its end is
// left in `end`; empty at the end of the stream.
QByteArrayView nextToken(QByteArrayView content, qsizetype at, qsizetype& begin, qsizetype& end) {
    while (at < content.size() && isPdfSpace(content[at])) {
        ++at;
    }
    begin = at;
    if (at >= content.size()) {
        end = at;
        return {};
    }
    const char first = content[at];
    if (first == '(') {
        int depth = 0;
        for (; at < content.size(); ++at) {
            if (content[at] == '\\') {
                ++at;
            } else if (content[at] == '(') {
                ++depth;
            } else if (content[at] == ')' && --depth == 0) {
                ++at;
                break;
            }
        }
    } else if (first == '<' && at + 1 < content.size() && content[at + 1] != '<') {
        const qsizetype close = content.indexOf('>', at);
        at = close < 0 ? content.size() : close + 1;
    } else if (first == '[' || first == ']' || first == '{' || first == '}') {
        ++at;
    } else {
        ++at;
        while (at < content.size() && !isPdfSpace(content[at]) &&
               QByteArrayView("()<>[]{}/%").indexOf(content[at]) < 0) {
            ++at;
        }
    }
    end = at;
    return content.sliced(begin, end - begin);
}

// A text object "BT ... ET" as Qt's PDF writer draws each run of glyphs: where its glyphs begin (past
// the font and text matrix it sets) and end, and where its first glyph lies in the painter's device
// units.
struct TextGroup {
    qsizetype begin = -1;
    qsizetype end = 0;
    QPointF start;
};

// The text objects of a page's content stream, in the order drawn. The map at the stream's outermost
// level takes the painter's device units to the page's: points are kept in device units.
QList<TextGroup> textGroups(QByteArrayView content) {
    QList<Affine> levels;
    Affine map;
    Affine textMatrix;
    std::optional<TextGroup> open;
    QList<double> operands;
    QList<TextGroup> groups;
    qsizetype operandsBegin = 0;
    qsizetype at = 0;
    while (true) {
        qsizetype begin = 0;
        qsizetype end = 0;
        const QByteArrayView token = nextToken(content, at, begin, end);
        if (token.isEmpty()) {
            break;
        }
        at = end;
        bool isNumber = false;
        const double value = QByteArray(token.data(), token.size()).toDouble(&isNumber);
        if (isNumber) {
            operandsBegin = operands.isEmpty() ? begin : operandsBegin;
            operands << value;
            continue;
        }
        const QList<double> last6 = operands.size() >= 6 ? operands.mid(operands.size() - 6) : QList<double>();
        if (token == "q") {
            levels.append(map);
        } else if (token == "Q" && !levels.isEmpty()) {
            map = levels.takeLast();
        } else if (token == "cm" && !levels.isEmpty() && !last6.isEmpty()) {
            map = Affine{last6[0], last6[1], last6[2], last6[3], last6[4], last6[5]}.then(map);
        } else if (token == "BT") {
            textMatrix = Affine{};
            open = TextGroup{};
        } else if (token == "Tm" && open && !last6.isEmpty()) {
            textMatrix = Affine{last6[0], last6[1], last6[2], last6[3], last6[4], last6[5]};
        } else if (token == "Td" && open && open->begin < 0 && operands.size() >= 2) {
            // Marked from its first glyph on, where the font is set: a reader places the text it is
            // given with that font.
            open->begin = operandsBegin;
            open->start = map.map(textMatrix.map(QPointF(operands[operands.size() - 2], operands.last())));
        } else if (token == "ET" && open) {
            if (open->begin >= 0) {
                open->end = begin;
                groups.append(*open);
            }
            open.reset();
        }
        operands.clear();
    }
    return groups;
}

// Whether a run of glyphs starting at `start` (the first glyph's origin, on its baseline) belongs to
// the text drawn in `box`. Boxes of a row touch, and a bold caption's baseline may sit a little below
// its own box, on the top of the box under it: so a run starts left of the right edge, and its
// baseline lies well below the top.
bool startsIn(const QRectF& box, QPointF start) {
    constexpr double kSlack = 2.0;
    return start.x() >= box.left() - kSlack && start.x() < box.right() - kSlack &&
           start.y() >= box.top() + box.height() * 0.3 && start.y() <= box.bottom() + box.height() * 0.5;
}

// The text `group` belongs to: the one it follows when that one holds it, else the first after it
// that does, else any; -1 when none does.
qsizetype textOf(const TextGroup& group, const QList<OwnText>& texts, qsizetype current) {
    if (current >= 0 && startsIn(texts[current].box, group.start)) {
        return current;
    }
    for (qsizetype step = 1; step <= texts.size(); ++step) {
        const qsizetype candidate = (std::max<qsizetype>(current, -1) + step) % texts.size();
        if (startsIn(texts[candidate].box, group.start)) {
            return candidate;
        }
    }
    return -1;
}

QByteArray actualTextSpan(const QString& text) {
    QByteArray utf16;
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return "/Span <</ActualText <FEFF" + utf16.toHex().toUpper() + ">>> BDC\n";
}

// The content stream with the glyphs drawn for each of `texts` marked with its text. A text drawn in
// several runs (its characters in several faces) says itself at its first run; the others are marked
// to say nothing.
QByteArray markedContent(QByteArrayView content, const QList<OwnText>& texts) {
    QByteArray marked;
    QList<bool> said(texts.size(), false);
    qsizetype current = -1;
    qsizetype copied = 0;
    for (const TextGroup& group : textGroups(content)) {
        const qsizetype owner = textOf(group, texts, current);
        if (owner < 0) {
            continue;
        }
        current = owner;
        marked.append(content.sliced(copied, group.begin - copied));
        marked.append(actualTextSpan(said[owner] ? QString() : texts[owner].text));
        said[owner] = true;
        marked.append(content.sliced(group.begin, group.end - group.begin));
        marked.append("EMC\n");
        copied = group.end;
    }
    marked.append(content.sliced(copied));
    return marked;
}

constexpr QByteArrayView kStreamStart("stream\n");
constexpr QByteArrayView kStreamEnd("\nendstream");

std::optional<QByteArray> streamData(const PdfObject& object) {
    const qsizetype end = object.stream.lastIndexOf(kStreamEnd);
    if (!object.stream.startsWith(kStreamStart) || end < kStreamStart.size()) {
        return std::nullopt;
    }
    const QByteArrayView data = object.stream.sliced(kStreamStart.size(), end - kStreamStart.size());
    if (object.head.indexOf(QByteArrayView("/FlateDecode")) < 0) {
        return data.toByteArray();
    }
    // qUncompress takes zlib's data behind its expected size, which is only where it starts.
    QByteArray prefixed(4, '\0');
    prefixed.append(data);
    QByteArray inflated = qUncompress(prefixed);
    return inflated.isEmpty() && !data.isEmpty() ? std::nullopt : std::optional<QByteArray>(inflated);
}

}  // namespace

std::optional<QByteArray> giveOwnTexts(const QByteArray& document, const QList<QList<OwnText>>& pages) {
    const bool any =
        std::any_of(pages.cbegin(), pages.cend(), [](const QList<OwnText>& texts) { return !texts.isEmpty(); });
    if (!any) {
        return document;
    }
    const std::optional<PdfPart> part = readPart(document);
    if (!part) {
        return std::nullopt;
    }
    QHash<int, QByteArray> rewritten;
    for (qsizetype page = 0; page < pages.size() && page < part->pages.size(); ++page) {
        if (pages[page].isEmpty()) {
            continue;
        }
        const PdfObject* pageObject = part->object(part->pages[page]);
        const int contents = pageObject != nullptr ? referenceOf(pageObject->head, "/Contents") : -1;
        const PdfObject* content = part->object(contents);
        const std::optional<QByteArray> data = content != nullptr ? streamData(*content) : std::nullopt;
        if (!data) {
            return std::nullopt;
        }
        const QByteArray deflated = qCompress(markedContent(*data, pages[page])).mid(4);
        rewritten.insert(contents, "\n<<\n/Length " + QByteArray::number(deflated.size()) +
                                       "\n/Filter /FlateDecode\n>>\nstream\n" + deflated + "\nendstream\n");
    }
    PdfOutput out(part->header);
    for (const PdfObject& object : part->objects) {
        out.begin(object.number);
        const auto replaced = rewritten.constFind(object.number);
        if (replaced != rewritten.cend()) {
            out.bytes().append(replaced.value());
        } else {
            out.bytes().append(object.head);
            out.bytes().append(object.stream);
        }
        out.end();
    }
    return out.finish(part->info, part->catalog);
}

}  // namespace huji
