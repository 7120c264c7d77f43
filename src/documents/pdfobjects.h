#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>
#include <optional>

class QIODevice;

// Reading and writing PDF files as QPdfWriter writes them, an object at a time: documents of many
// thousand pages are joined and marked without ever being held whole.
namespace huji::pdf {

// The decimal number at `at` (after spaces), its end in `end`; -1 when there is none.
qint64 numberAt(QByteArrayView text, qsizetype at, qsizetype* end = nullptr);
// The object number a key refers to ("/Pages 3 0 R"); -1 when the key is missing.
int referenceOf(QByteArrayView dictionary, QByteArrayView key);
// Calls `found` for every "n g R" in `text` with the reference's start, end and object number.
void forEachReference(QByteArrayView text, const std::function<void(qsizetype, qsizetype, int)>& found);

// Where one object lies in its file: from its "n 0 obj" to the next object or the cross-reference
// table.
struct ObjectPlace {
    int number = 0;
    qint64 begin = 0;
    qint64 end = 0;
};

// An object's dictionary or value (what follows "n 0 obj"), and where its stream ("stream\n ...
// endstream\n", as written) lies in the file: an empty range when it has none. Its "endobj" begins
// at streamEnd.
struct ObjectHead {
    QByteArray head;
    qint64 streamBegin = 0;
    qint64 streamEnd = 0;
};

class Output;

// A PDF file on a device, as its cross-reference table describes it. Only that table, the page list
// and a window of the file's bytes are held; the device stays the caller's and outlives the file.
class File {
  public:
    // Empty when the device does not hold a PDF of QPdfWriter's shape.
    static std::optional<File> read(QIODevice& device);

    // "%PDF-1.4" and the binary marker line.
    const QByteArray& header() const { return header_; }
    // In the order of the file.
    const QList<ObjectPlace>& objects() const { return objects_; }
    int info() const { return info_; }
    int catalog() const { return catalog_; }
    int pagesRoot() const { return pagesRoot_; }
    // The page objects, in the order of the document.
    const QList<int>& pages() const { return pages_; }
    // The highest object number in use.
    int lastNumber() const { return static_cast<int>(indexOf_.size()) - 1; }
    const ObjectPlace* place(int number) const;

    // Reads the head of an object; empty when it is not where the table says.
    std::optional<ObjectHead> head(const ObjectPlace& place);
    std::optional<ObjectHead> head(int number);
    // The bytes [from, to) of the file, for the stream of one page or less.
    std::optional<QByteArray> bytes(qint64 from, qint64 to);
    // Copies the bytes [from, to) of the file to `out` a piece at a time.
    bool copy(qint64 from, qint64 to, Output& out);

  private:
    explicit File(QIODevice& device) : device_(&device) {}
    bool readTable();
    bool readPages();
    // The bytes [from, to) from the window, which is moved to `from` when it does not hold them.
    std::optional<QByteArrayView> view(qint64 from, qint64 to);

    QIODevice* device_;
    QByteArray window_;
    qint64 windowAt_ = 0;
    QByteArray header_;
    QList<ObjectPlace> objects_;
    // Position in objects_ by object number; -1 for a number not in use.
    QList<qsizetype> indexOf_;
    int info_ = -1;
    int catalog_ = -1;
    int pagesRoot_ = -1;
    QList<int> pages_;
};

// Writes a PDF file object by object to a device, and remembers where each begins for the
// cross-reference table.
class Output {
  public:
    Output(QIODevice& device, QByteArrayView header);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void begin(int number);
    void write(QByteArrayView bytes);
    void end();
    // Writes the cross-reference table and the trailer; false when anything could not be written.
    bool finish(int info, int catalog);

  private:
    void flush();

    QIODevice& device_;
    QByteArray pending_;
    qint64 written_ = 0;
    bool failed_ = false;
    QList<qint64> offsets_;
};

}  // namespace huji::pdf
