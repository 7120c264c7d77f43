/*
 * Reads a PDF file through its cross-reference table and writes one object by object. Reading
 * starts at the file's tail: the table gives each object its byte range, and the trailer leads to
 * the catalog, the page root and the page list. Every later read goes through one sliding window
 * over the device, so a view into it holds only until the next call that moves the window. The
 * writer mirrors this: it notes the offset at which each object begins and turns those offsets
 * into the closing table, so an object is begun before its bytes are written and finishing comes
 * last.
 */
#include "documents/pdfobjects.h"

#include <QIODevice>
#include <algorithm>
#include <cctype>

namespace huji::pdf {

namespace {

// Bytes read from a file at a time: a page's objects at once, and little memory.
constexpr qint64 kWindow = qint64{1} << 20;
// Bytes written to a device at a time.
constexpr qsizetype kPending = qsizetype{1} << 18;
// The bytes at an object's end that hold its "endobj".
constexpr qint64 kTail = 64;
// The first look for where an object's stream begins; doubled while its head goes on.
constexpr qint64 kHeadStep = 4096;
// "%%EOF" and the cross-reference table's offset after "startxref".
constexpr qint64 kTrailerTail = 1024;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A dot or sign counts as part of a number, so the 5 of "1.5" is not taken for the start of a
// reference.
bool isDelimiterOrSpace(char c) {
    return !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-';
}

// Where the stream begins in (the first bytes of) an object's body; empty when they hold none.
std::optional<qsizetype> streamIn(QByteArrayView body) {
    // A stream follows the end of its dictionary; the stream's own bytes are never read.
    qsizetype stream = body.indexOf(QByteArrayView("stream"));
    while (stream >= 0) {
        // The word may also occur inside the dictionary, in a name or a string; it counts only
        // right after a closing ">>".
        if (body.first(stream).trimmed().endsWith(">>")) {
            return stream;
        }
        stream = body.indexOf(QByteArrayView("stream"), stream + 1);
    }
    return std::nullopt;
}

}  // namespace

// Only blanks are skipped, not line breaks. `end` is set even when no digit is found, and then
// points past the blanks.
qint64 numberAt(QByteArrayView text, qsizetype at, qsizetype* end) {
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

// Only a number directly after the key is read: "/Contents 4 0 R" gives 4, while an array such as
// "/Contents [4 0 R]" gives -1.
int referenceOf(QByteArrayView dictionary, QByteArrayView key) {
    const qsizetype at = dictionary.indexOf(key);
    return at < 0 ? -1 : static_cast<int>(numberAt(dictionary, at + key.size()));
}

// In "[3 0 R 12 0 R]" this reports (1, 6, 3) and (7, 13, 12): the end is the position just past
// the "R".
void forEachReference(QByteArrayView text, const std::function<void(qsizetype, qsizetype, int)>& found) {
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
            // Goes on after the first number only, since the second may begin a reference itself:
            // in "[7 3 0 R]" the 7 is dropped and "3 0 R" is still found.
            i = afterNumber;
        }
    }
}

std::optional<File> File::read(QIODevice& device) {
    File file(device);
    if (!file.readTable() || !file.readPages()) {
        return std::nullopt;
    }
    return file;
}

bool File::readTable() {
    const qint64 size = device_->size();
    const qint64 tailAt = std::max<qint64>(0, size - kTrailerTail);
    // A copy rather than a view, because reading the file's opening next may move the window.
    const std::optional<QByteArray> tail = bytes(tailAt, size);
    const qsizetype startxrefInTail = tail ? tail->lastIndexOf("startxref") : -1;
    const std::optional<QByteArray> opening = bytes(0, std::min<qint64>(size, 5));
    if (startxrefInTail < 0 || opening != QByteArray("%PDF-")) {
        return false;
    }
    const qint64 startxref = tailAt + startxrefInTail;
    // Skips the nine letters of "startxref" and the line break after them.
    const qint64 xref = numberAt(*tail, startxrefInTail + 9 + 1);
    // "xref\n0 N\n", N entries "oooooooooo ggggg n \n", then the trailer.
    const std::optional<QByteArray> table = xref > 0 && xref < startxref ? bytes(xref, startxref) : std::nullopt;
    if (!table || !table->startsWith("xref\n")) {
        return false;
    }
    qsizetype line = table->indexOf('\n', 5) + 1;
    const qint64 count = numberAt(*table, 5 + 2);
    // The table must be a single section that starts at object 0; `line` is 0 when the section's
    // heading has no line break.
    if (numberAt(*table, 5) != 0 || count <= 0 || line <= 0) {
        return false;
    }
    QList<std::pair<qint64, int>> offsets;
    for (int number = 0; number < count; ++number) {
        const qsizetype next = table->indexOf('\n', line);
        if (next < 0) {
            return false;
        }
        const QByteArrayView entry = QByteArrayView(*table).sliced(line, next - line).trimmed();
        // Entry 0 heads the list of free numbers and is never an object; entries ending in "f" are
        // free and stay -1 in indexOf_.
        if (number > 0 && entry.endsWith('n')) {
            offsets.append({numberAt(entry, 0), number});
        }
        line = next + 1;
    }
    // The table gives no lengths, so an object is taken to end where the next one in the file
    // begins, and the last at the table. With offsets 15 and 200 and the table at 900, the ranges
    // are [15, 200) and [200, 900).
    std::sort(offsets.begin(), offsets.end());
    indexOf_.fill(-1, count);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const qint64 end = i + 1 < offsets.size() ? offsets[i + 1].first : xref;
        // Turns down unreadable offsets, two objects at the same offset, and an object at or past
        // the table.
        if (offsets[i].first <= 0 || end <= offsets[i].first) {
            return false;
        }
        indexOf_[offsets[i].second] = objects_.size();
        objects_.append({offsets[i].second, offsets[i].first, end});
    }
    const std::optional<QByteArray> header = bytes(0, objects_.isEmpty() ? 0 : objects_.first().begin);
    header_ = header.value_or(QByteArray());
    // After the loop `line` stands just past the last entry, where the trailer begins.
    const QByteArrayView trailer = QByteArrayView(*table).sliced(line);
    info_ = referenceOf(trailer, "/Info");
    catalog_ = referenceOf(trailer, "/Root");
    return header.has_value();
}

bool File::readPages() {
    const std::optional<ObjectHead> catalog = head(catalog_);
    // A missing key yields -1, for which head() is empty, so a broken link from trailer to catalog
    // to page root ends in the one check below.
    pagesRoot_ = catalog ? referenceOf(catalog->head, "/Pages") : -1;
    const std::optional<ObjectHead> root = head(pagesRoot_);
    if (!root) {
        return false;
    }
    const QByteArrayView tree(root->head);
    const qsizetype kids = tree.indexOf(QByteArrayView("/Kids"));
    const qsizetype kidsEnd = kids < 0 ? -1 : tree.indexOf(']', kids);
    if (kidsEnd < 0) {
        return false;
    }
    // The page tree is taken as flat: each reference in /Kids counts as a page, and none is
    // followed further down.
    forEachReference(tree.sliced(kids, kidsEnd - kids), [this](qsizetype, qsizetype, int number) { pages_ << number; });
    return true;
}

const ObjectPlace* File::place(int number) const {
    const qsizetype index = number >= 0 && number < indexOf_.size() ? indexOf_[number] : -1;
    return index < 0 ? nullptr : &objects_[index];
}

std::optional<ObjectHead> File::head(int number) {
    const ObjectPlace* found = place(number);
    return found == nullptr ? std::nullopt : head(*found);
}

std::optional<ObjectHead> File::head(const ObjectPlace& place) {
    const QByteArray opening = QByteArray::number(place.number) + " 0 obj";
    const qint64 bodyBegin = place.begin + opening.size();
    // Its opening first: the window then holds a small object whole, its end too.
    const std::optional<QByteArrayView> start = view(place.begin, std::min(place.end, bodyBegin));
    const bool opened = start && *start == QByteArrayView(opening);
    const qint64 tailAt = std::max(place.begin, place.end - kTail);
    const std::optional<QByteArrayView> tail = view(tailAt, place.end);
    const qsizetype close = tail ? tail->lastIndexOf(QByteArrayView("endobj")) : -1;
    const qint64 bodyEnd = tailAt + close;
    if (!opened || close < 0 || bodyEnd < bodyBegin) {
        return std::nullopt;
    }
    // The head is looked for in growing prefixes of the body, each searched from its start, so a
    // "stream" cut by one prefix is whole in a later one. A body of 10000 bytes without a stream
    // is tried at 4096, 8192 and 10000.
    qint64 length = std::min(kHeadStep, bodyEnd - bodyBegin);
    while (true) {
        const std::optional<QByteArrayView> body = view(bodyBegin, bodyBegin + length);
        if (!body) {
            return std::nullopt;
        }
        const std::optional<qsizetype> stream = streamIn(*body);
        if (stream) {
            return ObjectHead{body->first(*stream).toByteArray(), bodyBegin + *stream, bodyEnd};
        }
        if (bodyBegin + length == bodyEnd) {
            return ObjectHead{body->toByteArray(), bodyEnd, bodyEnd};
        }
        length = std::min(length * 2, bodyEnd - bodyBegin);
    }
}

std::optional<QByteArray> File::bytes(qint64 from, qint64 to) {
    const std::optional<QByteArrayView> found = view(from, to);
    return found ? std::optional<QByteArray>(found->toByteArray()) : std::nullopt;
}

// Pieces already handed to `out` stay there when a later one can't be read, so on false the output
// is incomplete.
bool File::copy(qint64 from, qint64 to, Output& out) {
    for (qint64 at = from; at < to; at += kWindow) {
        const std::optional<QByteArrayView> piece = view(at, std::min(to, at + kWindow));
        if (!piece) {
            return false;
        }
        out.write(*piece);
    }
    return true;
}

std::optional<QByteArrayView> File::view(qint64 from, qint64 to) {
    if (from < 0 || to < from) {
        return std::nullopt;
    }
    if (from < windowAt_ || to > windowAt_ + window_.size()) {
        // Emptied before the seek, so that after a failure no old bytes are taken for those at the
        // new position.
        window_.clear();
        windowAt_ = from;
        if (!device_->seek(from)) {
            return std::nullopt;
        }
        window_ = device_->read(std::max(kWindow, to - from));
    }
    // A read may come back shorter than the window near the end of the file; only missing bytes of
    // the range asked for are a failure.
    if (to > windowAt_ + window_.size()) {
        return std::nullopt;
    }
    return QByteArrayView(window_).sliced(from - windowAt_, to - from);
}

// The header goes through write() so that it counts in the offsets of the objects after it.
Output::Output(QIODevice& device, QByteArrayView header) : device_(device) {
    write(header);
}

// The offset is what has been flushed plus what is still pending. Numbers may come in any order;
// those skipped hold -1 until they are begun.
void Output::begin(int number) {
    offsets_.resize(std::max<qsizetype>(offsets_.size(), number + 1), -1);
    offsets_[number] = written_ + pending_.size();
    write(QByteArray::number(number) + " 0 obj");
}

void Output::write(QByteArrayView bytes) {
    pending_.append(bytes);
    if (pending_.size() >= kPending) {
        flush();
    }
}

// No line break is added before "endobj", so the body written must bring its own.
void Output::end() {
    write("endobj\n");
}

bool Output::finish(int info, int catalog) {
    // Taken before the table's first byte is written, as "startxref" must point at the word
    // "xref".
    const qint64 xref = written_ + pending_.size();
    write("xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n");
    for (qsizetype i = 1; i < offsets_.size(); ++i) {
        // A number the document never used stays free.
        write(offsets_[i] < 0 ? QByteArray("0000000000 65535 f \n")
                              : QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n");
    }
    write("trailer\n<<\n/Size " + QByteArray::number(offsets_.size()) + "\n/Info " + QByteArray::number(info) +
          " 0 R\n/Root " + QByteArray::number(catalog) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xref) +
          "\n%%EOF\n");
    flush();
    return !failed_;
}

// A short write counts as a failure, and a failure sticks: later blocks are dropped without
// reaching the device, and finish() reports it.
void Output::flush() {
    failed_ = failed_ || device_.write(pending_) != pending_.size();
    written_ += pending_.size();
    pending_.clear();
}

}  // namespace huji::pdf
