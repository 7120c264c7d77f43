#include "documents/pdfjoin.h"

#include <optional>

#include "documents/pdfobjects.h"

namespace huji {

namespace {

constexpr int kInfo = 1;
constexpr int kCatalog = 2;
constexpr int kPagesRoot = 3;

// The numbers a document's objects take in the joined file, by their own number (0: not taken),
// numbered on from `next`: all but its catalog, page tree and document information, which the
// joined file has once.
QList<int> renumber(const pdf::File& file, int& next) {
    QList<int> numbers(file.lastNumber() + 1, 0);
    numbers[file.pagesRoot()] = kPagesRoot;
    for (const pdf::ObjectPlace& place : file.objects()) {
        if (place.number != file.catalog() && place.number != file.pagesRoot() && place.number != file.info()) {
            numbers[place.number] = next++;
        }
    }
    return numbers;
}

// Writes the head with every reference renumbered; false when one refers to no object taken.
bool writeRenumbered(pdf::Output& out, QByteArrayView head, const QList<int>& numbers) {
    bool known = true;
    qsizetype copied = 0;
    pdf::forEachReference(head, [&](qsizetype start, qsizetype end, int number) {
        const int renumbered = number >= 0 && number < numbers.size() ? numbers[number] : 0;
        known = known && renumbered > 0;
        out.write(head.sliced(copied, start - copied));
        out.write(QByteArray::number(renumbered) + " 0 R");
        copied = end;
    });
    out.write(head.sliced(copied));
    return known;
}

// Every page of every document taken once, in the order asked.
bool takesEveryPage(const QList<pdf::File>& files, const QList<int>& documentOfPage) {
    QList<qsizetype> taken(files.size(), 0);
    for (const int document : documentOfPage) {
        if (document < 0 || document >= files.size() || taken[document] >= files[document].pages().size()) {
            return false;
        }
        ++taken[document];
    }
    for (qsizetype document = 0; document < files.size(); ++document) {
        if (taken[document] != files[document].pages().size()) {
            return false;
        }
    }
    return true;
}

// The objects of a document that pages need, renumbered.
bool writeObjects(pdf::File& file, const QList<int>& numbers, pdf::Output& out) {
    for (const pdf::ObjectPlace& place : file.objects()) {
        if (numbers[place.number] == 0 || place.number == file.pagesRoot()) {
            continue;
        }
        const std::optional<pdf::ObjectHead> head = file.head(place);
        if (!head) {
            return false;
        }
        out.begin(numbers[place.number]);
        if (!writeRenumbered(out, head->head, numbers) || !file.copy(head->streamBegin, head->streamEnd, out)) {
            return false;
        }
        out.end();
    }
    return true;
}

}  // namespace

bool joinPdfFiles(const QList<QIODevice*>& documents, const QList<int>& documentOfPage, QIODevice& joined) {
    QList<pdf::File> files;
    for (QIODevice* document : documents) {
        std::optional<pdf::File> file = pdf::File::read(*document);
        if (!file) {
            return false;
        }
        files.append(std::move(*file));
    }
    const std::optional<pdf::ObjectHead> info =
        files.isEmpty() ? std::nullopt : files.first().head(files.first().info());
    if (!info || !takesEveryPage(files, documentOfPage)) {
        return false;
    }
    pdf::Output out(joined, files.first().header());
    out.begin(kInfo);
    out.write(info->head);
    out.end();
    out.begin(kCatalog);
    out.write("\n<<\n/Type /Catalog\n/Pages " + QByteArray::number(kPagesRoot) + " 0 R\n>>\n");
    out.end();

    int next = kPagesRoot + 1;
    // The joined numbers of each document's pages, in its own order.
    QList<QList<int>> pages;
    for (pdf::File& file : files) {
        const QList<int> numbers = renumber(file, next);
        if (!writeObjects(file, numbers, out)) {
            return false;
        }
        QList<int>& own = pages.emplace_back();
        for (const int page : file.pages()) {
            own << (page >= 0 && page < numbers.size() ? numbers[page] : 0);
            if (own.last() == 0) {
                return false;
            }
        }
    }

    out.begin(kPagesRoot);
    out.write("\n<<\n/Type /Pages\n/Kids \n[\n");
    QList<qsizetype> taken(files.size(), 0);
    for (const int document : documentOfPage) {
        out.write(QByteArray::number(pages[document][taken[document]++]) + " 0 R\n");
    }
    out.write("]\n/Count " + QByteArray::number(documentOfPage.size()) +
              "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\n");
    out.end();
    return out.finish(kInfo, kCatalog);
}

}  // namespace huji
