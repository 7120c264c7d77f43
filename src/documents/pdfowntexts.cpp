#include "documents/pdfowntexts.h"

#include <QHash>
#include <QIODevice>
#include <QPointF>
#include <optional>

#include "documents/pdfobjects.h"

namespace huji {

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
// The content of a page from its stream ("stream\n ... \nendstream\n" as written), inflated when
// its head says it is deflated.
std::optional<QByteArray> streamData(QByteArrayView head, QByteArrayView stream) {
    const qsizetype end = stream.lastIndexOf(kStreamEnd);
    if (!stream.startsWith(kStreamStart) || end < kStreamStart.size()) {
        return std::nullopt;
    }
    const QByteArrayView data = stream.sliced(kStreamStart.size(), end - kStreamStart.size());
    if (head.indexOf(QByteArrayView("/FlateDecode")) < 0) {
        return data.toByteArray();
    }
    // qUncompress takes zlib's data behind its expected size, which is only where it starts.
    QByteArray prefixed(4, '\0');
    prefixed.append(data);
    QByteArray inflated = qUncompress(prefixed);
    return inflated.isEmpty() && !data.isEmpty() ? std::nullopt : std::optional<QByteArray>(inflated);
}

// The content stream objects of the pages that have texts of their own, with their page.
std::optional<QHash<int, qsizetype>> contentsToMark(pdf::File& file, const QList<QList<OwnText>>& pages) {
    QHash<int, qsizetype> pageOf;
    for (qsizetype page = 0; page < pages.size() && page < file.pages().size(); ++page) {
        if (pages[page].isEmpty()) {
            continue;
        }
        const std::optional<pdf::ObjectHead> pageObject = file.head(file.pages()[page]);
        const int contents = pageObject ? pdf::referenceOf(pageObject->head, "/Contents") : -1;
        if (contents < 0) {
            return std::nullopt;
        }
        pageOf.insert(contents, page);
    }
    return pageOf;
}

// The content stream object of a page, its texts marked, deflated again.
std::optional<QByteArray> markedObject(pdf::File& file, const pdf::ObjectHead& head, const QList<OwnText>& texts) {
    const std::optional<QByteArray> stream = file.bytes(head.streamBegin, head.streamEnd);
    const std::optional<QByteArray> data = stream ? streamData(head.head, *stream) : std::nullopt;
    if (!data) {
        return std::nullopt;
    }
    const QByteArray deflated = qCompress(markedContent(*data, texts)).mid(4);
    return "\n<<\n/Length " + QByteArray::number(deflated.size()) + "\n/Filter /FlateDecode\n>>\nstream\n" + deflated +
           "\nendstream\n";
}

}  // namespace

bool giveOwnTexts(QIODevice& document, const QList<QList<OwnText>>& pages, QIODevice& marked) {
    std::optional<pdf::File> file = pdf::File::read(document);
    const std::optional<QHash<int, qsizetype>> pageOf = file ? contentsToMark(*file, pages) : std::nullopt;
    if (!pageOf) {
        return false;
    }
    pdf::Output out(marked, file->header());
    for (const pdf::ObjectPlace& place : file->objects()) {
        const std::optional<pdf::ObjectHead> head = file->head(place);
        if (!head) {
            return false;
        }
        out.begin(place.number);
        const auto page = pageOf->constFind(place.number);
        if (page == pageOf->cend()) {
            out.write(head->head);
            if (!file->copy(head->streamBegin, head->streamEnd, out)) {
                return false;
            }
        } else {
            const std::optional<QByteArray> object = markedObject(*file, *head, pages[page.value()]);
            if (!object) {
                return false;
            }
            out.write(*object);
        }
        out.end();
    }
    return out.finish(file->info(), file->catalog());
}

}  // namespace huji
